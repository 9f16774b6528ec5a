#pragma once

#include <string>

#include "winui/WinAccessible.h"

namespace tarvelo::button {

class WinCommand;

// What a screen reader is told of the button: its shown caption, and the
// MSAA states of a push button.
std::wstring AccessibleName(const WinCommand& command);
LONG AccessibleState(const WinCommand& command);

// The button as screen readers see it: a push button with the caption's
// name, states, access key and "Press"; the rest is the system's object for
// the window (winui::WindowAccessible).
class WinCommandAccessible final : public winui::WindowAccessible {
 public:
  // The object for the button, with one reference for the caller; none when
  // the system has no object for the window.
  static WinCommandAccessible* Create(const WinCommand& command);

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;

 private:
  WinCommandAccessible(const WinCommand& command, IAccessible* standard);

  const WinCommand& command_;  // read only while connected (Check)
};

}  // namespace tarvelo::button
