#pragma once
// A window's accessible object as a screen reader reads it, for the suites.
#include <windows.h>
#include <oleacc.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvelo::winapp {

struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
using Accessible = std::unique_ptr<IAccessible, Releaser>;

inline const VARIANT kSelf = [] {
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}();

// The window's object as a screen reader gets it: through WM_GETOBJECT.
inline Accessible ObjectOf(HWND window) {
  IAccessible* object = nullptr;
  const HRESULT result =
      ::AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object));
  EXPECT_EQ(result, S_OK);
  return Accessible(object);
}

// A string property: the text, or "(none)" for S_FALSE, or the error.
using Getter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
inline std::wstring Read(IAccessible& object, Getter getter) {
  BSTR text = nullptr;
  const HRESULT result = (object.*getter)(kSelf, &text);
  if (result == S_FALSE && text == nullptr) return L"(none)";
  if (result != S_OK) return L"error " + std::to_wstring(result);
  std::wstring read(text, ::SysStringLen(text));
  ::SysFreeString(text);
  return read;
}

inline LONG Role(IAccessible& object) {
  VARIANT role;
  ::VariantInit(&role);
  EXPECT_EQ(object.get_accRole(kSelf, &role), S_OK);
  return role.vt == VT_I4 ? role.lVal : -1;
}

inline LONG State(IAccessible& object) {
  VARIANT state;
  ::VariantInit(&state);
  EXPECT_EQ(object.get_accState(kSelf, &state), S_OK);
  return state.vt == VT_I4 ? state.lVal : -1;
}

// Runs what the thread's queue holds, posted actions among it.
inline void RunQueue() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace tarvelo::winapp
