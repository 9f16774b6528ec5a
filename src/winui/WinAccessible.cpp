/*
 * Gives a window an IAccessible object that hands each query to the system's standard accessible
 * object for the window's client area. StandardObject creates that standard object; the
 * constructor takes it over and releases it on destruction. The object is reference counted
 * through QueryInterface, AddRef and Release, and deletes itself when the count reaches zero.
 * Disconnect cuts it off from the window: afterwards every forwarded call and GetWindow answers
 * CO_E_OBJNOTCONNECTED, and proxies in other processes are dropped. Check and Answer help a method
 * answer directly: Check accepts only the object itself as child, and Answer fills a BSTR or VT_I4
 * result.
 */
#include "winui/WinAccessible.h"

#include <utility>

namespace tarvelo::winui {

// Takes over the caller's reference to standard, which the destructor or Disconnect releases.
WindowAccessible::WindowAccessible(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}

WindowAccessible::~WindowAccessible() {
  // Null after Disconnect, so the reference is released only once.
  if (standard_ != nullptr) standard_->Release();
}

IAccessible* WindowAccessible::StandardObject(HWND window) {
  IAccessible* standard = nullptr;
  // OBJID_CLIENT asks for the object of the window's client area; the caller owns the returned
  // reference, which is null on failure.
  if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard)))) {
    return nullptr;
  }
  return standard;
}

void WindowAccessible::Disconnect() {
  // Cleared first, so any call arriving from now on fails with CO_E_OBJNOTCONNECTED instead of
  // reaching the window.
  window_ = nullptr;
  // std::exchange nulls the member before Release, so neither a second Disconnect nor the
  // destructor releases it again.
  if (standard_ != nullptr) std::exchange(standard_, nullptr)->Release();
  // Clients in other processes lose their proxies now, not when they let go.
  ::CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

HRESULT WindowAccessible::Check(const VARIANT& child) const {
  if (window_ == nullptr) return CO_E_OBJNOTCONNECTED;
  // Only a VT_I4 child equal to CHILDID_SELF passes; any child element or other variant type gets
  // E_INVALIDARG.
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF ? S_OK : E_INVALIDARG;
}

HRESULT WindowAccessible::Answer(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Empty text answers S_FALSE with *out left null rather than an empty BSTR.
  if (text.empty()) return S_FALSE;
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT WindowAccessible::Answer(LONG value, VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  ::VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

// --- IUnknown

HRESULT WindowAccessible::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // IUnknown, IDispatch and IAccessible all yield the IAccessible pointer, so asking for IUnknown
  // always gives the same pointer; IOleWindow is another base, with a pointer of its own.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
  } else if (iid == __uuidof(IOleWindow)) {
    *object = static_cast<IOleWindow*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Each interface handed out carries a reference the caller must release.
  AddRef();
  return S_OK;
}

ULONG WindowAccessible::AddRef() { return ++references_; }

ULONG WindowAccessible::Release() {
  // The count is saved before any delete, so nothing is read from a deleted object.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// --- IDispatch

HRESULT WindowAccessible::GetTypeInfoCount(UINT* count) {
  // With zero type infos, clients call the IAccessible methods directly rather than through
  // Invoke.
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT WindowAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT WindowAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT WindowAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// --- IAccessible, the system's

template <typename Method, typename... Arguments>
HRESULT WindowAccessible::Forward(Method method, Arguments... arguments) const {
  // window_ acts as the connected flag: after Disconnect no call reaches standard_, which is then
  // null.
  if (window_ == nullptr) return CO_E_OBJNOTCONNECTED;
  // Calls the same method on the standard object through the member-function pointer and returns
  // its result unchanged.
  return (standard_->*method)(arguments...);
}

// Each IAccessible method from here on passes straight through, so the window behaves exactly as
// its standard object does until it is disconnected.
HRESULT WindowAccessible::get_accParent(IDispatch** parent) { return Forward(&IAccessible::get_accParent, parent); }
HRESULT WindowAccessible::get_accChildCount(LONG* count) { return Forward(&IAccessible::get_accChildCount, count); }
HRESULT WindowAccessible::get_accChild(VARIANT child, IDispatch** object) {
  return Forward(&IAccessible::get_accChild, child, object);
}
HRESULT WindowAccessible::get_accName(VARIANT child, BSTR* name) {
  return Forward(&IAccessible::get_accName, child, name);
}
HRESULT WindowAccessible::get_accValue(VARIANT child, BSTR* value) {
  return Forward(&IAccessible::get_accValue, child, value);
}
HRESULT WindowAccessible::get_accDescription(VARIANT child, BSTR* description) {
  return Forward(&IAccessible::get_accDescription, child, description);
}
HRESULT WindowAccessible::get_accRole(VARIANT child, VARIANT* role) {
  return Forward(&IAccessible::get_accRole, child, role);
}
HRESULT WindowAccessible::get_accState(VARIANT child, VARIANT* state) {
  return Forward(&IAccessible::get_accState, child, state);
}
HRESULT WindowAccessible::get_accHelp(VARIANT child, BSTR* help) {
  return Forward(&IAccessible::get_accHelp, child, help);
}
HRESULT WindowAccessible::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
  return Forward(&IAccessible::get_accHelpTopic, file, child, topic);
}
HRESULT WindowAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return Forward(&IAccessible::get_accKeyboardShortcut, child, shortcut);
}
HRESULT WindowAccessible::get_accFocus(VARIANT* focus) { return Forward(&IAccessible::get_accFocus, focus); }
HRESULT WindowAccessible::get_accSelection(VARIANT* selection) {
  return Forward(&IAccessible::get_accSelection, selection);
}
HRESULT WindowAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  return Forward(&IAccessible::get_accDefaultAction, child, action);
}
HRESULT WindowAccessible::accSelect(LONG flags, VARIANT child) {
  return Forward(&IAccessible::accSelect, flags, child);
}
HRESULT WindowAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  return Forward(&IAccessible::accLocation, left, top, width, height, child);
}
HRESULT WindowAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  return Forward(&IAccessible::accNavigate, direction, start, end);
}
HRESULT WindowAccessible::accHitTest(LONG left, LONG top, VARIANT* child) {
  return Forward(&IAccessible::accHitTest, left, top, child);
}
HRESULT WindowAccessible::accDoDefaultAction(VARIANT child) {
  return Forward(&IAccessible::accDoDefaultAction, child);
}
HRESULT WindowAccessible::put_accName(VARIANT child, BSTR name) {
  return Forward(&IAccessible::put_accName, child, name);
}
HRESULT WindowAccessible::put_accValue(VARIANT child, BSTR value) {
  return Forward(&IAccessible::put_accValue, child, value);
}

// --- IOleWindow

HRESULT WindowAccessible::GetWindow(HWND* window) {
  // The handle is written even when disconnected; it is then null and the result is
  // CO_E_OBJNOTCONNECTED.
  if (window == nullptr) return E_POINTER;
  *window = window_;
  return window_ != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT WindowAccessible::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

}  // namespace tarvelo::winui
