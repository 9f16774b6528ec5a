#pragma once

#include <windows.h>

#include <functional>

#include "common/Navigation.h"
#include "common/Pages.h"

namespace tarvelo::winapp {

class WinPageTabAccessible;

// A key of a WM_KEYDOWN as the navigation reads it, with the modifiers held
// now (GetKeyState).
navigation::KeyPress KeyPressOf(WPARAM virtualKey);

// One navigation entry of the main window as the keyboard and screen readers
// see it: a child window over the entry's picture and caption. The mouse goes
// through it to the main window; it takes the focus, shows a dotted focus
// frame over the main window's artwork and turns keys into choices
// (navigation::OnTab). Screen readers see a page tab named by the page's
// caption, selected while its page shows, with the default action "Switch".
class WinPageTab {
 public:
  static constexpr wchar_t kClassName[] = L"TarveloPageTab";

  // chosen: the page a key on the tab, or a screen reader, chose.
  WinPageTab(HWND parent, PageId page, std::function<void(PageId)> chosen);
  ~WinPageTab();
  WinPageTab(const WinPageTab&) = delete;
  WinPageTab& operator=(const WinPageTab&) = delete;

  HWND Handle() const { return window_; }
  PageId Page() const { return page_; }
  bool Selected() const { return selected_; }
  // Its page shows, or no longer: screen readers are told.
  void SetSelected(bool selected);
  void Place(const RECT& rect);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // The main window's pixels under the tab, and the focus frame while it has
  // the focus.
  void PaintTo(HDC dc);

  HWND window_ = nullptr;
  PageId page_;
  std::function<void(PageId)> chosen_;
  bool selected_ = false;
  WinPageTabAccessible* accessible_ = nullptr;  // made when first asked for
};

}  // namespace tarvelo::winapp
