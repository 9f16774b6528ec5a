#pragma once

#include <windows.h>
// oleacc.h needs windows.h before it.
#include <oleacc.h>

#include <atomic>
#include <string>

namespace tarvelo::button {

class WinCommand;

// Interfaces are named by __uuidof: MinGW's oleacc import library links
// IID_IAccessible to a stub of code, not to the identifier.

// What a screen reader is told of the button: its shown caption, and the
// MSAA states of a push button.
std::wstring AccessibleName(const WinCommand& command);
LONG AccessibleState(const WinCommand& command);

// The button as MSAA (and UI Automation through its MSAA proxy) sees it: a
// push button with the caption's name, states, access key and "Press". What
// it does not answer itself, the system's object for the window's client
// area answers. The button's window holds one reference and disconnects the
// object when it is destroyed; from then on every call fails with
// CO_E_OBJNOTCONNECTED, however long a client keeps its reference.
//
// COM's interfaces have no virtual destructor; the object deletes itself, as
// what it is, only in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class WinCommandAccessible final : public IAccessible, public IOleWindow {
 public:
  // The object for the button, with one reference for the caller; none when
  // the system has no object for the window.
  static WinCommandAccessible* Create(const WinCommand& command);
  // The window is going: forget it and drop the system's object.
  void Disconnect();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: clients call IAccessible's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IAccessible, the button's own answers.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;

  // IAccessible, the system's answers for the window.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

  // IOleWindow: the window, for WindowFromAccessibleObject.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;

 private:
  WinCommandAccessible(const WinCommand& command, IAccessible* standard);
  ~WinCommandAccessible();
  // The error for a call: disconnected, or a child the button does not have.
  HRESULT Check(const VARIANT& child) const;
  // A call the system's object answers, while the window is there.
  template <typename Method, typename... Arguments>
  HRESULT Forward(Method method, Arguments... arguments) const;

  std::atomic<ULONG> references_{1};
  const WinCommand* command_;  // none once the window is gone
  IAccessible* standard_;      // the system's object for the client area
};
#pragma GCC diagnostic pop

}  // namespace tarvelo::button
