/*
 * Answers screen readers' MSAA questions about a WinCommand from its model. The name comes from
 * the shown caption, the role is push button, and the states come from the model's data and the
 * window's visibility. The access key is reported as Alt plus the upper-cased key, and the default
 * action is "Press". Each query first passes Check on the child and returns its error when that
 * fails.
 */
#include "button/WinCommandAccessible.h"

#include "button/CommandModel.h"
#include "button/WinCommand.h"
#include "winui/WinUi.h"

namespace tarvelo::button {

std::wstring AccessibleName(const WinCommand& command) { return winui::Wide(ShownCaption(command.Model().Caption())); }

LONG AccessibleState(const WinCommand& command) {
  const CommandData& data = command.Model().Data();
  // Enabled gives focusable and disabled gives unavailable. Focus, default, pressed (model state
  // down) and invisible add their bits: a focused, enabled default button reports FOCUSABLE |
  // FOCUSED | DEFAULT.
  LONG state = data.enabled ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_UNAVAILABLE;
  if (data.hasFocus) state |= STATE_SYSTEM_FOCUSED;
  if (data.displayAsDefault) state |= STATE_SYSTEM_DEFAULT;
  if (data.buttonState == kStateDown) state |= STATE_SYSTEM_PRESSED;
  if (!::IsWindowVisible(command.Handle())) state |= STATE_SYSTEM_INVISIBLE;
  return state;
}

WinCommandAccessible* WinCommandAccessible::Create(const WinCommand& command) {
  IAccessible* standard = StandardObject(command.Handle());
  // When the window has no standard object, this returns null instead of an object.
  return standard != nullptr ? new WinCommandAccessible(command, standard) : nullptr;
}

WinCommandAccessible::WinCommandAccessible(const WinCommand& command, IAccessible* standard)
    : WindowAccessible(command.Handle(), standard), command_(command) {}

HRESULT WinCommandAccessible::get_accName(VARIANT child, BSTR* name) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  return Answer(AccessibleName(command_), name);
}

HRESULT WinCommandAccessible::get_accRole(VARIANT child, VARIANT* role) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  return Answer(ROLE_SYSTEM_PUSHBUTTON, role);
}

HRESULT WinCommandAccessible::get_accState(VARIANT child, VARIANT* state) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  return Answer(AccessibleState(command_), state);
}

HRESULT WinCommandAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  std::wstring key = winui::Wide(command_.Model().AccessKey());
  // No access key gives an empty shortcut; otherwise an "s" is reported as "Alt+S".
  if (key.empty()) return Answer(key, shortcut);
  ::CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return Answer(L"Alt+" + key, shortcut);
}

HRESULT WinCommandAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  return Answer(L"Press", action);
}

HRESULT WinCommandAccessible::accDoDefaultAction(VARIANT child) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  // Clicked on the window's own thread once the client's call has returned,
  // as the access key clicks it.
  return ::PostMessageW(Window(), BM_CLICK, 0, 0) ? S_OK : HRESULT_FROM_WIN32(::GetLastError());
}

}  // namespace tarvelo::button
