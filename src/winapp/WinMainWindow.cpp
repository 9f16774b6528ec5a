/*
 * Runs the frameless main window. It paints its own artwork: ground, caption strip, navigation
 * column and the minimise and close buttons, falling back to flat colours where a piece has no
 * picture. It also hosts the chrome labels, one tab window per page, the pages, the tray icon and
 * the advertisement banner. Create must run before AddTrayIcon, Show and PreTranslate. It binds
 * the object to the window through GWLP_USERDATA, sizes everything from dpi_ and builds the tabs
 * before the pages. WindowProc routes every later message to HandleMessage. dpi_ is the one scale
 * that all layout and painting read, and WM_DPICHANGED changes it. The program ends only through
 * ExitProgram or a destroyed window, and both end the message loop.
 */
#include "winapp/WinMainWindow.h"

#include <shellapi.h>
#include <windowsx.h>

#include "app/ArtworkPieces.h"
#include "app/ModuleAd.h"
#include "forms/Forms.h"
#include "winapp/WinArtwork.h"
#include "winapp/resource.h"
#include "winui/WinUi.h"

#ifndef WM_DPICHANGED
// The message a window gets when it moves to a monitor of another DPI, defined here when the
// headers in use lack it.
#define WM_DPICHANGED 0x02E0
#endif

namespace tarvelo::winapp {

namespace {

// The banner's control id.
constexpr int kAdBannerId = 900;

// Posted when the window's visibility may have changed.
constexpr UINT kDisplayChanged = WM_APP + 20;

// The navigation entries' captions, as the Qt window letters them.
constexpr form::Font kNavigationFont{"Verdana", 8.25, true};

// Flat colours in place of a piece of artwork the program cannot show.
constexpr COLORREF kBackground = RGB(255, 255, 255);
// Also the colour of the chrome buttons' fallback frames in PaintTo.
constexpr COLORREF kCaptionStrip = RGB(0x1e, 0x3a, 0x5f);
constexpr COLORREF kNavigation = RGB(0x2b, 0x57, 0x8c);
constexpr COLORREF kNavigationSelected = RGB(0xf2, 0x7c, 0x00);

// The piece at r, or r filled with the colour when the program has no picture
// of it.
void DrawPiece(HDC dc, pieces::Piece piece, UINT dpi, const RECT& r, COLORREF instead) {
  // A false return means no picture was drawn, so the fallback covers the whole rectangle instead.
  if (artwork::Draw(dc, piece, dpi, r.left, r.top)) return;
  // A new solid brush for each fallback, deleted straight after the fill.
  const HBRUSH brush = ::CreateSolidBrush(instead);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

}  // namespace

// Nothing is created here; the window and everything in it come from Create.
WinMainWindow::WinMainWindow(HINSTANCE instance, WinAppContext context, std::string iconFile, std::string siteRoot)
    : instance_(instance), context_(context), iconFile_(std::move(iconFile)), siteRoot_(std::move(siteRoot)) {}

WinMainWindow::~WinMainWindow() {
  tray_.reset();
  // WM_DESTROY sets window_ to null, so a window already ended by ExitProgram is not destroyed a
  // second time.
  if (window_ != nullptr) ::DestroyWindow(window_);
}

// The order matters. The window must exist, with this object bound to it, before dpi_ can be read.
// dpi_ must be set before any layout. Tabs and pages must exist before ShowPage selects the first
// page.
bool WinMainWindow::Create() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &WinMainWindow::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = ::LoadIconA(instance_, MAKEINTRESOURCEA(IDI_TARVELO));
  windowClass.hIconSm = static_cast<HICON>(::LoadImageA(instance_, MAKEINTRESOURCEA(IDI_TARVELO), IMAGE_ICON,
                                                        ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  windowClass.lpszClassName = kClassName;
  // A class already registered in this process is reused rather than treated as a failure.
  if (::RegisterClassExA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // Without a frame; the system menu and the minimise box give the taskbar
  // button its "Minimize" and "Close". The window paints its artwork around
  // its labels and pages, which paint themselves.
  window_ = ::CreateWindowExA(WS_EX_APPWINDOW, kClassName, "Tarvelo",
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return false;
  ::SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowClass.hIcon));
  ::SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowClass.hIconSm));

  // Sized at the DPI of the monitor it opens on, then centred on that monitor.
  dpi_ = static_cast<int>(winui::DpiOf(window_));
  const int width = winui::TwipsToPixels(form::MainForm().width, static_cast<UINT>(dpi_));
  const int height = winui::TwipsToPixels(form::MainForm().height, static_cast<UINT>(dpi_));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoA(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  // Centring example: on a monitor spanning 0 to 1920 with a width of 800, left is 0 + (1920 −
  // 800) / 2 = 560.
  const int left = screen.left + (screen.right - screen.left - width) / 2;
  const int top = screen.top + (screen.bottom - screen.top - height) / 2;
  ::SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  // Explorer broadcasts this message after it restarts; HandleMessage answers it by adding the
  // tray icon again.
  taskbarCreatedMessage_ = ::RegisterWindowMessageA("TaskbarCreated");
  tray_ = std::make_unique<WinTray>(instance_, window_, iconFile_);
  BuildNavigationTabs();
  BuildPages();
  ShowPage(PageId::State);
  return true;
}

void WinMainWindow::BuildPages() {
  // The chrome's labels; its pictures are painted by the window itself.
  for (const form::Control& control : form::MainForm().controls) {
    // Only labels become child windows; the form's pictures are drawn by PaintTo.
    if (control.kind != form::Kind::Label) continue;
    // The banner gets SS_NOTIFY and kAdBannerId so that clicking it arrives as WM_COMMAND with
    // STN_CLICKED, which HandleMessage passes to ad_.
    const bool banner = std::string_view(control.name) == "LabelAd";
    HWND label = ::CreateWindowExW(0, L"STATIC", winui::Wide(control.text).c_str(),
                                   WS_CHILD | SS_LEFT | SS_NOPREFIX | (control.wrap ? 0 : SS_LEFTNOWORDWRAP) |
                                       (banner ? SS_NOTIFY : 0),
                                   0, 0, 0, 0, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(banner ? kAdBannerId : 0)), instance_,
                                   nullptr);
    // The banner shows once an advertisement arrives.
    if (!banner) ::ShowWindow(label, SW_SHOWNA);
    if (banner) {
      ad_ = std::make_unique<WinAdBanner>(window_, label, ModuleAd::AdAddress(siteRoot_),
                                          ModuleAd::AdPageAddress(siteRoot_));
    }
    // Keeps a pointer to the form's control; LayOutChrome and WM_CTLCOLORSTATIC read its
    // rectangle, font and colour.
    chromeLabels_.push_back({label, &control});
  }
  LayOutChrome();
  pages_ = std::make_unique<WinPages>(window_, context_.platform);
  behaviour_ = std::make_unique<WinPageBehaviour>(window_, *pages_, context_.platform, context_.settings,
                                                  context_.startOptions);
  // Load returns whether the window starts hidden, which StartsHidden reports to the caller.
  startsHidden_ = behaviour_->Load();
  // The About page's link to the web site.
  winui::FormPanel& about = pages_->Page(PageId::About);
  about.SetText("LabelHomepage", siteRoot_);
  // Any notification from the About page reaches this callback; only a click on LabelHomepage
  // opens the site.
  about.OnNotified([this](const form::Control& control, UINT code) {
    if (std::string_view(control.name) == "LabelHomepage" && code == STN_CLICKED) {
      ::ShellExecuteA(window_, "open", siteRoot_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
  });
}

void WinMainWindow::BuildNavigationTabs() {
  for (const PageInfo& info : kPages) {
    // Each tab sits at its page's slot in tabs_, and clicking it shows that page.
    tabs_[IndexOf(info.id)] = std::make_unique<WinPageTab>(window_, info.id, [this](PageId page) { ShowPage(page); });
  }
  LayOutNavigationTabs();
}

void WinMainWindow::LayOutNavigationTabs() {
  for (const auto& tab : tabs_) {
    // Empty slots are skipped; this runs again after a DPI change.
    if (tab) tab->Place(NavigationEntry(tab->Page()));
  }
}

// Places and sizes every chrome label at dpi_, giving each its font at that DPI.
void WinMainWindow::LayOutChrome() {
  const UINT dpi = static_cast<UINT>(dpi_);
  for (const ChromeLabel& chrome : chromeLabels_) {
    const form::Control& control = *chrome.control;
    RECT r = winui::RectOf(control, dpi);
    HFONT font = winui::FontOf(control.font.value_or(form::kWindowFont), dpi);
    ::SendMessageW(chrome.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A width of 0 in the form means the label is sized to its text, for example 73 × 14 pixels if
    // that is what TextSize measures.
    if (control.width == 0) {
      // As large as its text.
      const SIZE size = winui::TextSize(chrome.window, font, winui::Wide(control.text));
      r.right = r.left + size.cx;
      r.bottom = r.top + size.cy;
    }
    ::SetWindowPos(chrome.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void WinMainWindow::ShowPage(PageId page) {
  // Set first so that the repaint at the end selects the new entry. pages_ and behaviour_ are
  // checked because they may not exist yet while the window is being built.
  visiblePage_ = page;
  if (pages_) pages_->Show(page);
  if (behaviour_) behaviour_->PageShown(page);
  if (window_ == nullptr) return;
  const HWND focus = ::GetFocus();
  bool tabFocused = false;
  for (const auto& tab : tabs_) {
    if (!tab) continue;
    // Focus follows the selection only when a tab had it; otherwise focus stays where it is, such
    // as in a page's control.
    tabFocused = tabFocused || (focus != nullptr && focus == tab->Handle());
    tab->SetSelected(tab->Page() == page);
  }
  if (tabFocused) ::SetFocus(tabs_[IndexOf(page)]->Handle());
  // The tabs over the column show its pixels too.
  const RECT column = NavigationRect();
  ::RedrawWindow(window_, &column, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool WinMainWindow::PreTranslate(MSG& message) {
  // Only messages for this window or its descendants; others go on to translation and dispatch.
  if (window_ == nullptr || (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) return false;
  if (message.message == WM_KEYDOWN) {
    // A key that navigation::InWindow maps to a page switches to it and is consumed.
    if (const std::optional<PageId> page = navigation::InWindow(visiblePage_, KeyPressOf(message.wParam))) {
      ShowPage(*page);
      return true;
    }
  }
  // IsDialogMessageW handles Tab and the arrow keys itself, and a true return keeps the loop from
  // dispatching the message again.
  return ::IsDialogMessageW(window_, &message) != FALSE;
}

void WinMainWindow::AddTrayIcon() {
  // The icon starts at frame 1; the timer set below drives TimerTrayIcon through WM_TIMER.
  tray_->Icon().TrayFrame = 1;
  tray_->Icon().AddTrayIcon();
  ::SetTimer(window_, kTimerTrayIconId, ModuleTrayIcon::kTimerTrayIconMs, nullptr);
}

void WinMainWindow::Show() {
  ::ShowWindow(window_, SW_SHOW);
  ::SetForegroundWindow(window_);
}

void WinMainWindow::HideToTray() {
  // The process, its timers and the tray icon go on.
  ::ShowWindow(window_, SW_HIDE);
}

void WinMainWindow::Minimize() { ::ShowWindow(window_, SW_MINIMIZE); }

void WinMainWindow::ExitProgram() {
  // Makes repeat calls do nothing, for example WM_ENDSESSION after "Exit". It also keeps WM_CLOSE
  // from hiding the window and TaskbarCreated from re-adding the icon while the program ends.
  if (exiting_) return;
  exiting_ = true;
  ::KillTimer(window_, kTimerTrayIconId);
  // Every priority, weight and limit the pages set is lifted now.
  behaviour_.reset();
  // The timer is stopped and the page behaviour and banner are released before the window goes, so
  // no tick reaches them halfway through.
  ad_.reset();
  tray_->Icon().DeleteTrayIcon();
  tray_->CloseFormMenu();
  ::DestroyWindow(window_);
}

RECT WinMainWindow::Place(const char* control) const {
  // A form control's rectangle at the current DPI; every chrome hit test and paint goes through
  // this.
  return winui::RectOf(form::MainForm()[control], static_cast<UINT>(dpi_));
}

// Entries share left, width and height; only the top differs, taken from the page's imageTop.
RECT WinMainWindow::NavigationEntry(PageId page) const {
  const UINT dpi = static_cast<UINT>(dpi_);
  const int left = winui::TwipsToPixels(kNavigationLeft, dpi);
  const int top = winui::TwipsToPixels(InfoOf(page).imageTop, dpi);
  return {left, top, left + winui::TwipsToPixels(kNavigationWidth, dpi),
          top + winui::TwipsToPixels(kNavigationHeight, dpi)};
}

RECT WinMainWindow::NavigationRect() const {
  // Seeded with the first entry, so the union starts from a real rectangle rather than from the
  // origin.
  RECT column = NavigationEntry(kPages.front().id);
  for (const PageInfo& info : kPages) {
    const RECT entry = NavigationEntry(info.id);
    ::UnionRect(&column, &column, &entry);
  }
  return column;
}

std::optional<PageId> WinMainWindow::NavigationAt(POINT point) const {
  for (const PageInfo& info : kPages) {
    const RECT entry = NavigationEntry(info.id);
    // The first entry holding the point wins; PtInRect leaves out the right and bottom edges, so
    // entries that touch never both match.
    if (::PtInRect(&entry, point)) return info.id;
  }
  return std::nullopt;
}

ChromeButton* WinMainWindow::ChromeAt(POINT point, RECT* rect) {
  const RECT min = Place("ImageMin");
  const RECT exit = Place("ImageExit");
  // The minimise button is tested before the close button; rect, when given, receives the
  // rectangle that was hit.
  if (::PtInRect(&min, point)) {
    if (rect != nullptr) *rect = min;
    return &imageMin_;
  }
  if (::PtInRect(&exit, point)) {
    if (rect != nullptr) *rect = exit;
    return &imageExit_;
  }
  return nullptr;
}

void WinMainWindow::InvalidateChrome() {
  for (const char* name : {"ImageMin", "ImageExit"}) {
    // FALSE: WM_ERASEBKGND does nothing here anyway, and Paint covers every pixel.
    const RECT r = Place(name);
    ::InvalidateRect(window_, &r, FALSE);
  }
}

void WinMainWindow::ChromeAction(ChromeButton::Action action) {
  // Only Minimize and HideToTray act; no chrome action ends the program.
  if (action == ChromeButton::Action::Minimize) Minimize();
  if (action == ChromeButton::Action::HideToTray) HideToTray();
}

void WinMainWindow::RunMenuItem(const TrayMenuItem& item) {
  switch (item.kind) {
    case TrayMenuItem::Kind::Page:
      // Shown as it was: a minimised window stays minimised.
      ::ShowWindow(window_, SW_SHOW);
      ::SetForegroundWindow(window_);
      ShowPage(item.page);
      break;
    case TrayMenuItem::Kind::HomePage:
      ::ShellExecuteA(window_, "open", siteRoot_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      break;
    case TrayMenuItem::Kind::Exit:
      ExitProgram();
      break;
    case TrayMenuItem::Kind::Separator:
      // Separators are not commands.
      break;
  }
}

void WinMainWindow::OnTrayCallback(LPARAM mouseMessage) {
  // A minimised window counts as visible: only a hidden one comes back.
  const TrayWindows windows{::IsWindowVisible(window_) != FALSE, false};
  switch (WinTray::CommandFor(mouseMessage, windows)) {
    case TrayCommand::ShowMainWindow:
      ::ShowWindow(window_, SW_SHOW);
      ::SendMessageA(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
      ::SetForegroundWindow(window_);
      break;
    case TrayCommand::PopUpMenu:
      // A null result means the menu closed with nothing chosen.
      if (const TrayMenuItem* item = tray_->PopUpMenu()) RunMenuItem(*item);
      break;
    case TrayCommand::None:
      break;
  }
}

void WinMainWindow::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  // Painted off screen, then shown at once: the pieces overlap.
  const RECT& area = paint.rcPaint;
  // Only the update rectangle is buffered. For rcPaint {100, 50, 300, 150}, the bitmap is 200 ×
  // 100 and the viewport origin is (−100, −50). PaintTo then draws in client coordinates, and
  // client point (100, 50) lands at the bitmap's (0, 0).
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // An empty update rectangle skips the drawing, but EndPaint still validates the window.
  if (width > 0 && height > 0) {
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
    PaintTo(memory);
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    ::BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
  }
  ::EndPaint(window_, &paint);
}

// Draws in client coordinates, in layers: ground, caption, navigation entries, their captions and
// the chrome buttons, each over the ones before. WM_PRINTCLIENT uses it directly on another DC.
void WinMainWindow::PaintTo(HDC dc) {
  const UINT dpi = static_cast<UINT>(dpi_);
  // The window's ground: caption bar, header band, navigation column, footer.
  RECT client;
  ::GetClientRect(window_, &client);
  // The ground piece is drawn at the client's top-left, and the fallback fills the whole client
  // area.
  DrawPiece(dc, pieces::kWindow, dpi, client, kBackground);
  DrawPiece(dc, pieces::kCaption, dpi, Place("ImageCaption"), kCaptionStrip);
  // The navigation column: one entry per page, the shown one selected, each
  // with its caption where the Qt window puts its label.
  for (const PageInfo& info : kPages) {
    const bool selected = info.id == visiblePage_;
    DrawPiece(dc, pieces::NavigationPiece(info.id, selected), dpi, NavigationEntry(info.id),
              selected ? kNavigationSelected : kNavigation);
  }
  // The previous font is put back after the captions, since the DC belongs to the caller.
  HGDIOBJ oldFont = ::SelectObject(dc, winui::FontOf(kNavigationFont, dpi));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  for (const PageInfo& info : kPages) {
    // Only the top-left is given; with DT_NOCLIP the zero right and bottom do not clip the text.
    RECT text{winui::TwipsToPixels(kNavigationLabelLeft, dpi), winui::TwipsToPixels(info.labelTop, dpi), 0, 0};
    const std::wstring entryCaption = winui::Wide(info.caption);
    ::DrawTextW(dc, entryCaption.c_str(), static_cast<int>(entryCaption.size()), &text,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
  ::SelectObject(dc, oldFont);
  // The chrome buttons, each its picture for the state it is in.
  for (ChromeButton* button : {&imageMin_, &imageExit_}) {
    const bool min = button == &imageMin_;
    const pieces::Piece piece = pieces::ChromePiece(min ? ChromeButton::Kind::Minimize : ChromeButton::Kind::Close,
                                                    button->VisiblePicture());
    const RECT rect = Place(min ? "ImageMin" : "ImageExit");
    // Without a picture, a pressed button is filled with the strip colour and any other state is
    // only framed in it.
    if (artwork::Draw(dc, piece, dpi, rect.left, rect.top)) continue;
    const HBRUSH strip = ::CreateSolidBrush(kCaptionStrip);
    if (button->VisiblePicture() == ChromeButton::kPressed) ::FillRect(dc, &rect, strip);
    ::FrameRect(dc, &rect, strip);
    ::DeleteObject(strip);
  }
}

LRESULT CALLBACK WinMainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Binds the object before anything else can use it. window_ is set here so that messages sent
  // during CreateWindowExA already reach HandleMessage. Messages before WM_NCCREATE find no user
  // data and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<WinMainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Read before WM_NCDESTROY clears it. By then WM_DESTROY has set window_ to null, so that last
  // message also goes to DefWindowProcA.
  auto* self = reinterpret_cast<WinMainWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  if (self == nullptr || self->window_ == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT WinMainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WinTray::kTrayCallbackMessage) {
    OnTrayCallback(lParam);
    return 0;
  }
  // RegisterWindowMessageA returns 0 on failure, and the guard keeps that value from matching
  // anything.
  if (taskbarCreatedMessage_ != 0 && message == taskbarCreatedMessage_) {
    // The shell came back without the icon.
    if (!exiting_) tray_->Icon().AddTrayIcon();
    return 0;
  }
  switch (message) {
    case WM_TIMER:
      // The tray timer is matched first; ad_ claims its own ids by returning true; every other id
      // goes to the page behaviour.
      if (wParam == kTimerTrayIconId) tray_->Icon().TimerTrayIcon();
      else if (ad_ && ad_->OnTimer(wParam)) return 0;
      else if (behaviour_) behaviour_->OnTimer(wParam);
      return 0;
    case WinAdBanner::kDownloaded:
      if (ad_) ad_->OnDownloaded(lParam);
      else delete reinterpret_cast<std::string*>(lParam);
      return 0;
    case WM_COMMAND:
      if (ad_ && LOWORD(wParam) == kAdBannerId && HIWORD(wParam) == STN_CLICKED) {
        ad_->Clicked();
        return 0;
      }
      return ::DefWindowProcA(window_, message, wParam, lParam);
    case WM_CTLCOLORSTATIC:
      // Only the chrome labels are coloured here; any other static gets the default handling.
      for (const ChromeLabel& chrome : chromeLabels_) {
        if (reinterpret_cast<HWND>(lParam) != chrome.window) continue;
        const COLORREF color = winui::ColorOf(chrome.control->color.value_or(form::Rgb{0, 0, 0}));
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, color);
        ::SetBkMode(dc, TRANSPARENT);
        // Each stands on the window's ground: the brush is that picture, laid
        // so that its pixels meet the window's under the label.
        if (HBRUSH ground = artwork::GroundBrush(static_cast<UINT>(dpi_))) {
          RECT place;
          ::GetWindowRect(chrome.window, &place);
          ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
          ::SetBrushOrgEx(dc, -place.left, -place.top, nullptr);
          return reinterpret_cast<LRESULT>(ground);
        }
        // Without a ground picture, white text gets a null brush and any other colour gets a white
        // background.
        return reinterpret_cast<LRESULT>(::GetStockObject(color == RGB(255, 255, 255) ? NULL_BRUSH : WHITE_BRUSH));
      }
      return ::DefWindowProcA(window_, message, wParam, lParam);
    case WM_NCHITTEST: {
      // The caption strip drags the window, as a title bar would.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ScreenToClient(window_, &point);
      const RECT caption = Place("ImageCaption");
      // HTCAPTION lets the system drag the window by the strip; over a chrome button the click
      // stays in the client area.
      if (::PtInRect(&caption, point) && ChromeAt(point) == nullptr) return HTCAPTION;
      return HTCLIENT;
    }
    case WM_MOUSEMOVE: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ChromeButton* over = ChromeAt(point);
      for (ChromeButton* button : {&imageMin_, &imageExit_}) {
        const int before = button->VisiblePicture();
        if (button == over) {
          // Only a button in its normal state changes on hover, so one held pressed keeps its
          // pressed picture.
          if (before == ChromeButton::kNormal) button->MouseMove();
        } else {
          button->PointerOverBackground();
        }
        // Repaints only when the button's picture changed, not on every mouse move.
        if (button->VisiblePicture() != before) InvalidateChrome();
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A click on a navigation entry shows that page, even where no tab window covers it.
      if (const std::optional<PageId> page = NavigationAt(point)) {
        ShowPage(*page);
        return 0;
      }
      if (ChromeButton* button = ChromeAt(point)) {
        button->MouseDown();
        ::SetCapture(window_);
        InvalidateChrome();
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      ::ReleaseCapture();
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ChromeButton* button = ChromeAt(point);
      // The action is decided by the button under the pointer at release; releasing outside both
      // buttons does nothing.
      ChromeButton::Action action = button != nullptr ? button->MouseUp() : ChromeButton::Action::None;
      imageMin_.PointerOverBackground();
      imageExit_.PointerOverBackground();
      InvalidateChrome();
      // Run last, after both buttons are reset and the repaint is queued, since minimising or
      // hiding changes the window's state.
      ChromeAction(action);
      return 0;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT:
      PaintTo(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased; Paint covers every pixel, so erasing first
      // would only flicker.
      return 1;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the size the system suggests.
      dpi_ = HIWORD(wParam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      LayOutChrome();
      LayOutNavigationTabs();
      if (pages_) pages_->SetDpi(static_cast<UINT>(dpi_));
      // The artwork at the new DPI, under the labels too.
      ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      return 0;
    }
    case WM_SHOWWINDOW:
      // The user is back: the banner asks at the next tick.
      if (wParam != FALSE && ad_) ad_->WindowShown();
      // Posted rather than called, so that UpdateDisplayTimers sees the state after the change.
      if (behaviour_) ::PostMessageA(window_, kDisplayChanged, 0, 0);
      return ::DefWindowProcA(window_, message, wParam, lParam);
    case WM_SIZE:
      // Shown, hidden, minimised or restored: after the change has been made.
      if (behaviour_) ::PostMessageA(window_, kDisplayChanged, 0, 0);
      return ::DefWindowProcA(window_, message, wParam, lParam);
    case kDisplayChanged:
      if (behaviour_) behaviour_->UpdateDisplayTimers();
      return 0;
    case WM_CLOSE:
      // Closing hides to the tray; only "Exit" in the tray menu ends the program.
      if (!exiting_) HideToTray();
      return 0;
    case WM_ENDSESSION:
      // A true wParam means the session really is ending; a cancelled end is ignored.
      if (wParam != FALSE) ExitProgram();
      return 0;
    case WM_DESTROY:
      // Also runs when the window is destroyed other than by ExitProgram. Setting window_ to null
      // makes WindowProc pass later messages to DefWindowProcA and keeps the destructor from
      // destroying the window again.
      behaviour_.reset();
      ad_.reset();
      tray_->Icon().DeleteTrayIcon();
      window_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcA(window_, message, wParam, lParam);
  }
}

}  // namespace tarvelo::winapp
