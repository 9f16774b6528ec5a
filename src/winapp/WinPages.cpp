/*
 * Builds the pages' panels, one FormPanel per page over the main window, from each page's form.
 * Controls of kind Command become WinCommand buttons, Monitor becomes a CPU diagram fed by the
 * platform, and every other kind becomes a window of a private class that paints its piece of the
 * artwork. Such a picture keeps its piece and DPI in its window's user data, which SetDpi rewrites
 * when the window's DPI changes; Show hides every panel but one.
 */
#include "winapp/WinPages.h"

#include <string_view>

#include "app/ArtworkPieces.h"
#include "button/WinCommand.h"
#include "forms/Forms.h"
#include "monitor/ModuleCpuMonitorSupport.h"
#include "monitor/WinCpuMonitor.h"
#include "platform/Platform.h"
#include "winapp/WinArtwork.h"
#include "winui/WinUi.h"

namespace tarvelo::winapp {

namespace {

constexpr wchar_t kPictureClass[] = L"TarveloPicture";

// A page's picture keeps its piece and its DPI in its user data: the piece
// number above the low 16 bits, which hold the DPI.
LONG_PTR PictureData(pieces::Piece piece, UINT dpi) {
  // The DPI must fit in 16 bits. Example: piece 3 at 144 DPI gives (3 << 16) | 144 = 196752.
  return (static_cast<LONG_PTR>(piece) << 16) | static_cast<LONG_PTR>(dpi & 0xFFFF);
}

void PaintPicture(HWND window, HDC dc) {
  const LONG_PTR data = ::GetWindowLongPtrW(window, GWLP_USERDATA);
  const auto piece = static_cast<pieces::Piece>(data >> 16);
  const auto dpi = static_cast<UINT>(data & 0xFFFF);
  // When the piece cannot be drawn, the picture is filled white instead.
  if (artwork::Draw(dc, piece, dpi, 0, 0)) return;
  RECT r;
  ::GetClientRect(window, &r);
  ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

// A page's picture: its piece of the artwork, drawn over the page's ground.
LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      PaintPicture(window, dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintPicture(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the piece covers it
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND MakePicture(HWND panel, const form::Control& control, int id, UINT dpi) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PictureProcedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kPictureClass;
    return ::RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  const RECT r = winui::RectOf(control, dpi);
  // The window is named by the control, created without WS_VISIBLE at the control's rectangle, and
  // carries its id.
  HWND picture = ::CreateWindowExW(0, kPictureClass, winui::Wide(control.name).c_str(), WS_CHILD, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, panel,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
  // A name with no picture falls back to kPieceCount as its piece.
  const pieces::Piece piece = pieces::PictureOf(control.name).value_or(pieces::kPieceCount);
  if (picture != nullptr) ::SetWindowLongPtrW(picture, GWLP_USERDATA, PictureData(piece, dpi));
  return picture;
}

// A page's picture at a new DPI.
void SetPictureDpi(HWND picture, UINT dpi) {
  // The piece is kept and only the DPI replaced; the picture is then repainted without erasing.
  const auto piece = static_cast<pieces::Piece>(::GetWindowLongPtrW(picture, GWLP_USERDATA) >> 16);
  ::SetWindowLongPtrW(picture, GWLP_USERDATA, PictureData(piece, dpi));
  ::InvalidateRect(picture, nullptr, FALSE);
}

bool IsPicture(HWND window) {
  // The buffer of 32 holds the class name; a longer name is cut and cannot match.
  wchar_t name[32] = {};
  ::GetClassNameW(window, name, 32);
  return std::wstring_view(name) == kPictureClass;
}

}  // namespace

WinPages::WinPages(HWND mainWindow, platform::Platform& platform) {
  const UINT dpi = winui::DpiOf(mainWindow);
  // Every panel sits at the same origin, the form's page offset converted from twips at the
  // window's DPI.
  const POINT at{winui::TwipsToPixels(form::kPageLeft, dpi), winui::TwipsToPixels(form::kPageTop, dpi)};
  for (const PageInfo& info : kPages) {
    auto custom = [&platform](HWND panel, const form::Control& control, int id, UINT controlDpi) -> HWND {
      switch (control.kind) {
        case form::Kind::Command: {
          button::WinCommand* command = button::WinCommand::Place(panel, control, id, controlDpi);
          return command != nullptr ? command->Handle() : nullptr;
        }
        case form::Kind::Monitor: {
          monitor::WinCpuMonitor* diagram = monitor::WinCpuMonitor::Create(
              panel, winui::RectOf(control, controlDpi), id, monitor::MonitorPlatform::From(platform));
          if (diagram == nullptr) return nullptr;
          diagram->ReadProperties(form::StatusDiagramProperties());
          return diagram->Handle();
        }
        default:
          return MakePicture(panel, control, id, controlDpi);
      }
    };
    // The page's ground: its piece of the artwork, at the panel's DPI.
    auto ground = [this, page = info.id](HDC dc, const RECT& client) {
      // The panel is looked up at paint time, since it does not exist yet when the lambda is made;
      // while it is still null the ground is white.
      const winui::FormPanel* panel = pages_[IndexOf(page)].get();
      if (panel != nullptr && artwork::Draw(dc, pieces::PagePiece(page), panel->Dpi(), 0, 0)) return;
      ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    };
    pages_[IndexOf(info.id)] =
        std::make_unique<winui::FormPanel>(mainWindow, form::PageForm(info.id), at, custom, ground);
  }
}

void WinPages::SetDpi(UINT dpi) {
  const POINT at{winui::TwipsToPixels(form::kPageLeft, dpi), winui::TwipsToPixels(form::kPageTop, dpi)};
  for (auto& page : pages_) {
    page->SetDpi(dpi, at, [](HWND control, UINT controlDpi) {
      // Each control of the panel is visited; only command buttons and pictures are told their new
      // DPI here.
      if (button::WinCommand* command = button::WinCommand::Of(control)) command->SetDpi(controlDpi);
      if (IsPicture(control)) SetPictureDpi(control, controlDpi);
    });
  }
}

void WinPages::Show(PageId page) {
  // SW_SHOWNA shows the chosen panel without activating it; all other panels are hidden.
  for (const PageInfo& info : kPages) {
    ::ShowWindow(pages_[IndexOf(info.id)]->Handle(), info.id == page ? SW_SHOWNA : SW_HIDE);
  }
}

}  // namespace tarvelo::winapp
