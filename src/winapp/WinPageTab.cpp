/*
 * Gives each navigation entry of the main window a child window that the keyboard and screen
 * readers can reach. The constructor registers the window class once and creates the window with
 * the tab as its creation data; Procedure binds that pointer on WM_NCCREATE and unbinds it on
 * WM_NCDESTROY, where the accessible object is also cut loose. Handle paints the parent's artwork
 * with a focus frame, turns key presses into page choices through navigation::OnTab and chosen_,
 * and answers WM_GETOBJECT with WinPageTabAccessible, whose default action posts kChoose back to
 * the same window.
 */
#include "winapp/WinPageTab.h"

#include <optional>
#include <string>
#include <utility>

#include "winui/WinAccessible.h"
#include "winui/WinUi.h"

namespace tarvelo::winapp {

namespace {

// Posted to the tab by its accessible object: choose the tab's page once the
// screen reader's call has returned.
constexpr UINT kChoose = WM_APP + 1;

// The high bit of GetKeyState is set while the key was down as of the message being handled, not
// the live keyboard.
bool Held(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// The dotted white frame of a focused tab, inset as far as a dot and a half
// at 96 DPI: one pixel on, two off, round the rectangle.
void DrawFocusFrame(HDC dc, const RECT& client, UINT dpi) {
  // The inset scales with the DPI: 5 × 96 / 192 = 2 pixels at 96 DPI, 5 at 192 DPI.
  const int inset = static_cast<int>(5 * dpi / 192);
  const int left = client.left + inset;
  const int top = client.top + inset;
  const int right = client.right - 1 - inset;
  const int bottom = client.bottom - 1 - inset;
  // A tab too small for the inset on both sides draws no frame.
  if (right <= left || bottom <= top) return;
  int step = 0;
  const auto dot = [&](int x, int y) {
    // Every third step lights a pixel; the counter runs on round the corners, so the pattern
    // carries across them.
    if (step++ % 3 == 0) ::SetPixelV(dc, x, y, RGB(255, 255, 255));
  };
  // Each side stops one short of its end, where the next side starts, so no corner is drawn twice.
  for (int x = left; x < right; ++x) dot(x, top);
  for (int y = top; y < bottom; ++y) dot(right, y);
  for (int x = right; x > left; --x) dot(x, bottom);
  for (int y = bottom; y > top; --y) dot(left, y);
}

}  // namespace

navigation::KeyPress KeyPressOf(WPARAM virtualKey) {
  navigation::Key key = navigation::Key::Other;
  switch (virtualKey) {
    case VK_RETURN: key = navigation::Key::Return; break;
    case VK_SPACE: key = navigation::Key::Space; break;
    case VK_UP: key = navigation::Key::Up; break;
    case VK_DOWN: key = navigation::Key::Down; break;
    case VK_LEFT: key = navigation::Key::Left; break;
    case VK_RIGHT: key = navigation::Key::Right; break;
    case VK_TAB: key = navigation::Key::Tab; break;
    default: break;
  }
  // Alt and both Windows keys fold into one modifier; any key not listed reads as Other.
  return {key, Held(VK_CONTROL), Held(VK_SHIFT), Held(VK_MENU) || Held(VK_LWIN) || Held(VK_RWIN)};
}

// The tab as screen readers see it; the rest is the system's object for the
// window.
class WinPageTabAccessible final : public winui::WindowAccessible {
 public:
  static WinPageTabAccessible* Create(const WinPageTab& tab) {
    IAccessible* standard = StandardObject(tab.Handle());
    // Without the system's own object for the window no tab object is made, and the caller gets
    // null.
    return standard != nullptr ? new WinPageTabAccessible(tab, standard) : nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // Each method answers only after Check passes, and returns Check's error as it is.
    if (const HRESULT error = Check(child); error != S_OK) return error;
    return Answer(winui::Wide(InfoOf(tab_.Page()).caption), name);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (const HRESULT error = Check(child); error != S_OK) return error;
    return Answer(ROLE_SYSTEM_PAGETAB, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (const HRESULT error = Check(child); error != S_OK) return error;
    LONG value = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    // Focus and selection are read at each call, so the state follows the window without being
    // stored.
    if (::GetFocus() == Window()) value |= STATE_SYSTEM_FOCUSED;
    if (tab_.Selected()) value |= STATE_SYSTEM_SELECTED;
    // IsWindowVisible is false also while the main window is hidden in the tray.
    if (!::IsWindowVisible(Window())) value |= STATE_SYSTEM_INVISIBLE;
    return Answer(value, state);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (const HRESULT error = Check(child); error != S_OK) return error;
    return Answer(L"Switch", action);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (const HRESULT error = Check(child); error != S_OK) return error;
    // The choice itself runs later through kChoose; a failed post reports the system's last error
    // as an HRESULT.
    return ::PostMessageW(Window(), kChoose, 0, 0) ? S_OK : HRESULT_FROM_WIN32(::GetLastError());
  }

 private:
  WinPageTabAccessible(const WinPageTab& tab, IAccessible* standard)
      : WindowAccessible(tab.Handle(), standard), tab_(tab) {}

  const WinPageTab& tab_;  // read only while connected (Check)
};

WinPageTab::WinPageTab(HWND parent, PageId page, std::function<void(PageId)> chosen)
    : page_(page), chosen_(std::move(chosen)) {
  // A function-local static: the class is registered once per process, and a class already
  // registered counts as success.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WinPageTab::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  // With no class, window_ stays null and every method that checks it does nothing.
  if (!registered) return;
  // Named by the page's caption, as the system's object reads it too.
  window_ = ::CreateWindowExW(0, kClassName, winui::Wide(InfoOf(page).caption).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr,
                              ::GetModuleHandleW(nullptr), this);
}

WinPageTab::~WinPageTab() {
  // DestroyWindow sends WM_NCDESTROY, which releases the accessible object and nulls window_
  // through Procedure.
  if (window_ != nullptr) ::DestroyWindow(window_);
}

void WinPageTab::SetSelected(bool selected) {
  // An unchanged selection raises no events; a tab becoming selected also raises a selection
  // event, and a change either way raises a state change.
  if (selected == selected_) return;
  selected_ = selected;
  if (window_ == nullptr) return;
  if (selected) ::NotifyWinEvent(EVENT_OBJECT_SELECTION, window_, OBJID_CLIENT, CHILDID_SELF);
  ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
}

void WinPageTab::Place(const RECT& rect) {
  if (window_ == nullptr) return;
  ::SetWindowPos(window_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinPageTab::PaintTo(HDC dc) {
  // The main window clips its children: the tab shows the artwork beneath it
  // itself, painted by the main window into the tab's place.
  winui::PaintParentBehind(window_, dc);
  // The frame is drawn only while this window holds the keyboard focus.
  if (::GetFocus() == window_) {
    RECT client;
    ::GetClientRect(window_, &client);
    DrawFocusFrame(dc, client, winui::DpiOf(window_));
  }
}

LRESULT CALLBACK WinPageTab::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The this pointer passed to CreateWindowExW arrives here; window_ is set before
    // CreateWindowExW returns, so messages sent during creation find it.
    auto* self = static_cast<WinPageTab*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WinPageTab*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, and after the user data is cleared, get the default handling.
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // The user data is cleared first so no later message reaches the tab; the accessible object is
    // disconnected before its reference is dropped, so screen readers that still hold it no longer
    // read tab_.
    if (self->accessible_ != nullptr) {
      self->accessible_->Disconnect();
      std::exchange(self->accessible_, nullptr)->Release();
    }
    self->window_ = nullptr;
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT WinPageTab::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      // Clicks land on the main window's entry beneath.
      return HTTRANSPARENT;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(window_, &paint);
      RECT client;
      ::GetClientRect(window_, &client);
      // Off screen first, then at once: the frame lies over the artwork.
      if (client.right > 0 && client.bottom > 0) {
        // The bitmap is made compatible with the window's DC, not the fresh memory DC, which would
        // give a one-bit bitmap; a tab not yet placed has zero size and is skipped above.
        const HDC memory = ::CreateCompatibleDC(dc);
        const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        PaintTo(memory);
        ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
      }
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // WM_PRINTCLIENT draws straight into the given DC, without the buffer.
      PaintTo(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // PaintTo covers every pixel, so erasing is skipped to avoid a flash.
      return 1;
    // The frame comes and goes with the focus, so both focus messages repaint; gaining it also
    // tells screen readers.
    case WM_SETFOCUS:
      ::InvalidateRect(window_, nullptr, FALSE);
      ::NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, CHILDID_SELF);
      return 0;
    case WM_KILLFOCUS:
      ::InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: {
      // The arrows and characters are the tab's; so is Return, which would
      // otherwise press the window's default button.
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      // Only a Return key-down claims the message; other keys, Tab among them, stay with the
      // dialog manager.
      if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      // OnTab gives the page a key chooses, or nothing; keys that choose nothing go on to the
      // default handling.
      if (const std::optional<PageId> page = navigation::OnTab(page_, KeyPressOf(wParam))) {
        if (chosen_) chosen_(*page);
        return 0;
      }
      return ::DefWindowProcW(window_, message, wParam, lParam);
    case kChoose:
      // Posted by accDoDefaultAction: the tab's own page is chosen.
      if (chosen_) chosen_(page_);
      return 0;
    case WM_GETOBJECT:
      // A zero reply lets the system's default object answer.
      if (const LRESULT reference = winui::WindowAccessible::Reply(accessible_, *this, wParam, lParam)) {
        return reference;
      }
      return ::DefWindowProcW(window_, message, wParam, lParam);
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace tarvelo::winapp
