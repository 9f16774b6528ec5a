#pragma once

#include <windows.h>
// oleacc.h needs windows.h before it.
#include <oleacc.h>

#include <atomic>
#include <string>

namespace tarvelo::winui {

// Interfaces are named by __uuidof: MinGW's oleacc import library links
// IID_IAccessible to a stub of code, not to the identifier.

// A window's own object for MSAA (and UI Automation through its MSAA proxy):
// what a subclass answers itself (name, role, state, action...) it overrides;
// everything else the system's object for the window's client area answers.
// The window holds one reference and disconnects the object when it is
// destroyed; from then on every call fails with CO_E_OBJNOTCONNECTED, however
// long a client keeps its reference. The object deletes itself in Release.
//
// COM's interfaces have no virtual destructor; this class has one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class WindowAccessible : public IAccessible, public IOleWindow {
 public:
  // The window is going: forget it and drop the system's object.
  void Disconnect();
  // The answer to WM_GETOBJECT for OBJID_CLIENT, made on the first call into
  // *object (which the window keeps and disconnects); 0 when there is none,
  // and the caller lets DefWindowProc answer.
  template <typename Object, typename Owner>
  static LRESULT Reply(Object*& object, const Owner& owner, WPARAM wParam, LPARAM lParam) {
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return 0;
    if (object == nullptr) object = Object::Create(owner);
    if (object == nullptr) return 0;
    const LRESULT reference = ::LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    return reference > 0 ? reference : 0;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: clients call IAccessible's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IAccessible: the system's answers for the window, unless a subclass has
  // its own.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

  // IOleWindow: the window, for WindowFromAccessibleObject.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;

 protected:
  // Over standard, the system's object for window's client area, whose
  // reference it takes.
  WindowAccessible(HWND window, IAccessible* standard);
  virtual ~WindowAccessible();
  WindowAccessible(const WindowAccessible&) = delete;
  WindowAccessible& operator=(const WindowAccessible&) = delete;

  // The system's object for the window's client area, or none.
  static IAccessible* StandardObject(HWND window);
  // The window, none once it is gone.
  HWND Window() const { return window_; }
  // The error for a call about child: disconnected, or a child the window
  // does not have; S_OK for the window itself.
  HRESULT Check(const VARIANT& child) const;
  // A string for the client, or S_FALSE and none for an empty one.
  static HRESULT Answer(const std::wstring& text, BSTR* out);
  static HRESULT Answer(LONG value, VARIANT* out);

 private:
  // A call the system's object answers, while the window is there.
  template <typename Method, typename... Arguments>
  HRESULT Forward(Method method, Arguments... arguments) const;

  std::atomic<ULONG> references_{1};
  HWND window_;            // none once the window is gone
  IAccessible* standard_;  // the system's object for the client area
};
#pragma GCC diagnostic pop

}  // namespace tarvelo::winui
