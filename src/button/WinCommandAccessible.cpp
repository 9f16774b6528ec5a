#include "button/WinCommandAccessible.h"

#include <utility>

#include "button/CommandModel.h"
#include "button/WinCommand.h"
#include "winui/WinUi.h"

namespace tarvelo::button {

namespace {

// A string for the client, or S_FALSE and none for an empty one.
HRESULT Answer(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT Answer(LONG value, VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  ::VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

}  // namespace

std::wstring AccessibleName(const WinCommand& command) { return winui::Wide(ShownCaption(command.Model().Caption())); }

LONG AccessibleState(const WinCommand& command) {
  const CommandData& data = command.Model().Data();
  LONG state = data.enabled ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_UNAVAILABLE;
  if (data.hasFocus) state |= STATE_SYSTEM_FOCUSED;
  if (data.displayAsDefault) state |= STATE_SYSTEM_DEFAULT;
  if (data.buttonState == kStateDown) state |= STATE_SYSTEM_PRESSED;
  if (!::IsWindowVisible(command.Handle())) state |= STATE_SYSTEM_INVISIBLE;
  return state;
}

WinCommandAccessible* WinCommandAccessible::Create(const WinCommand& command) {
  IAccessible* standard = nullptr;
  if (FAILED(::CreateStdAccessibleObject(command.Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard)))) {
    return nullptr;
  }
  return new WinCommandAccessible(command, standard);
}

WinCommandAccessible::WinCommandAccessible(const WinCommand& command, IAccessible* standard)
    : command_(&command), standard_(standard) {}

WinCommandAccessible::~WinCommandAccessible() {
  if (standard_ != nullptr) standard_->Release();
}

void WinCommandAccessible::Disconnect() {
  command_ = nullptr;
  if (standard_ != nullptr) std::exchange(standard_, nullptr)->Release();
  // Clients in other processes lose their proxies now, not when they let go.
  ::CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

HRESULT WinCommandAccessible::Check(const VARIANT& child) const {
  if (command_ == nullptr) return CO_E_OBJNOTCONNECTED;
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF ? S_OK : E_INVALIDARG;
}

// --- IUnknown

HRESULT WinCommandAccessible::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
  } else if (iid == __uuidof(IOleWindow)) {
    *object = static_cast<IOleWindow*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG WinCommandAccessible::AddRef() { return ++references_; }

ULONG WinCommandAccessible::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// --- IDispatch

HRESULT WinCommandAccessible::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT WinCommandAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT WinCommandAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT WinCommandAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// --- IAccessible, the button's own

HRESULT WinCommandAccessible::get_accName(VARIANT child, BSTR* name) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  return Answer(AccessibleName(*command_), name);
}

HRESULT WinCommandAccessible::get_accRole(VARIANT child, VARIANT* role) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  return Answer(ROLE_SYSTEM_PUSHBUTTON, role);
}

HRESULT WinCommandAccessible::get_accState(VARIANT child, VARIANT* state) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  return Answer(AccessibleState(*command_), state);
}

HRESULT WinCommandAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (const HRESULT error = Check(child); error != S_OK) return error;
  std::wstring key = winui::Wide(command_->Model().AccessKey());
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
  return ::PostMessageW(command_->Handle(), BM_CLICK, 0, 0) ? S_OK : HRESULT_FROM_WIN32(::GetLastError());
}

// --- IAccessible, the system's

template <typename Method, typename... Arguments>
HRESULT WinCommandAccessible::Forward(Method method, Arguments... arguments) const {
  if (command_ == nullptr) return CO_E_OBJNOTCONNECTED;
  return (standard_->*method)(arguments...);
}

HRESULT WinCommandAccessible::get_accParent(IDispatch** parent) { return Forward(&IAccessible::get_accParent, parent); }
HRESULT WinCommandAccessible::get_accChildCount(LONG* count) { return Forward(&IAccessible::get_accChildCount, count); }
HRESULT WinCommandAccessible::get_accChild(VARIANT child, IDispatch** object) {
  return Forward(&IAccessible::get_accChild, child, object);
}
HRESULT WinCommandAccessible::get_accValue(VARIANT child, BSTR* value) {
  return Forward(&IAccessible::get_accValue, child, value);
}
HRESULT WinCommandAccessible::get_accDescription(VARIANT child, BSTR* description) {
  return Forward(&IAccessible::get_accDescription, child, description);
}
HRESULT WinCommandAccessible::get_accHelp(VARIANT child, BSTR* help) {
  return Forward(&IAccessible::get_accHelp, child, help);
}
HRESULT WinCommandAccessible::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
  return Forward(&IAccessible::get_accHelpTopic, file, child, topic);
}
HRESULT WinCommandAccessible::get_accFocus(VARIANT* focus) { return Forward(&IAccessible::get_accFocus, focus); }
HRESULT WinCommandAccessible::get_accSelection(VARIANT* selection) {
  return Forward(&IAccessible::get_accSelection, selection);
}
HRESULT WinCommandAccessible::accSelect(LONG flags, VARIANT child) {
  return Forward(&IAccessible::accSelect, flags, child);
}
HRESULT WinCommandAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  return Forward(&IAccessible::accLocation, left, top, width, height, child);
}
HRESULT WinCommandAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  return Forward(&IAccessible::accNavigate, direction, start, end);
}
HRESULT WinCommandAccessible::accHitTest(LONG left, LONG top, VARIANT* child) {
  return Forward(&IAccessible::accHitTest, left, top, child);
}
HRESULT WinCommandAccessible::put_accName(VARIANT child, BSTR name) {
  return Forward(&IAccessible::put_accName, child, name);
}
HRESULT WinCommandAccessible::put_accValue(VARIANT child, BSTR value) {
  return Forward(&IAccessible::put_accValue, child, value);
}

// --- IOleWindow

HRESULT WinCommandAccessible::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = command_ != nullptr ? command_->Handle() : nullptr;
  return command_ != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT WinCommandAccessible::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

}  // namespace tarvelo::button
