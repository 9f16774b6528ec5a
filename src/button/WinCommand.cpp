/*
 * Runs the push button as its own Win32 child window. Place creates the window, stores a
 * WinCommand in GWLP_USERDATA and swaps in Procedure, and the window deletes the object on
 * WM_NCDESTROY. Window messages go through Handle into the CommandModel, which keeps the button's
 * state and paints a pixel surface that WM_PAINT copies to the screen. The model calls back
 * through Site, which turns its requests into Win32 calls and measures and draws the caption with
 * GdiCaptionText. After each handled message, Announce compares the accessible name and state with
 * what screen readers were last told and raises events for the changes.
 */
#include "button/WinCommand.h"

#include <algorithm>
#include <string>
#include <vector>

#include "button/ButtonColors.h"
#include "button/CommandModel.h"
#include "button/WinCommandAccessible.h"
#include "winui/WinUi.h"

namespace tarvelo::button {

namespace {

using winui::Wide;

// Of checks this name too, so only windows of this class are ever read as a WinCommand.
constexpr wchar_t kClass[] = L"TarveloCommand";
// The id lets WM_TIMER tell the hover timer from others; while on, it fires about every 10 ms.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverInterval = 10;  // ms

// Splits text at each line feed and drops a carriage return just before one: "a\r\nb" gives {"a",
// "b"}. Empty text gives one empty line, so it still measures one line high.
std::vector<std::wstring> Lines(std::string_view text) {
  std::wstring s = Wide(text);
  std::vector<std::wstring> lines(1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') continue;
    if (s[i] == L'\n') lines.emplace_back();
    else lines.back() += s[i];
  }
  return lines;
}

// Held modifiers as bits: Shift 1, Control 2, Alt 4. GetKeyState is negative while the key is
// down, so Shift+Alt gives 5.
std::int16_t ShiftMask() {
  std::int16_t mask = 0;
  if (::GetKeyState(VK_SHIFT) < 0) mask |= 1;
  if (::GetKeyState(VK_CONTROL) < 0) mask |= 2;
  if (::GetKeyState(VK_MENU) < 0) mask |= 4;
  return mask;
}

// Mouse buttons held during a move, in the same bits as the press codes Handle uses: left 1, right
// 2, middle 4.
std::int16_t ButtonMask(WPARAM keys) {
  std::int16_t mask = 0;
  if (keys & MK_LBUTTON) mask |= 1;
  if (keys & MK_RBUTTON) mask |= 2;
  if (keys & MK_MBUTTON) mask |= 4;
  return mask;
}

// The current system colours, turned from COLORREF into raster colours for the model's painting.
SystemColors WindowsSystemColors() {
  auto color = [](int index) {
    const COLORREF c = ::GetSysColor(index);
    return raster::MakeColor(GetRValue(c), GetGValue(c), GetBValue(c));
  };
  SystemColors colors;
  colors.buttonFace = color(COLOR_BTNFACE);
  colors.buttonText = color(COLOR_BTNTEXT);
  colors.buttonShadow = color(COLOR_BTNSHADOW);
  colors.light3d = color(COLOR_3DLIGHT);
  colors.darkShadow3d = color(COLOR_3DDKSHADOW);
  colors.buttonHighlight = color(COLOR_BTNHIGHLIGHT);
  return colors;
}

// The caption in the button's font, drawn by GDI into the surface.
class GdiCaptionText : public CaptionText {
 public:
  // A memory DC compatible with the screen. The font is selected into it, so text can be measured
  // without a window, and DrawText selects its bitmap into it.
  explicit GdiCaptionText(UINT dpi) : dpi_(dpi), dc_(::CreateCompatibleDC(nullptr)) {}
  ~GdiCaptionText() override {
    ::DeleteDC(dc_);
    if (font_ != nullptr) ::DeleteObject(font_);
  }

  HFONT Font() const { return font_; }

  // The system's DPI for the window changed: the same font at the new size.
  void SetDpi(UINT dpi) {
    dpi_ = dpi;
    SetFont(ButtonFont(buttonFont_));
  }

  void SetFont(const ButtonFont& font) {
    buttonFont_ = font;
    LOGFONTW description{};
    // A negative height asks GDI for the character height in pixels: points × dpi / 72, plus 0.5,
    // then truncated. 7.5 pt at 96 dpi gives 10.5, cut to 10; at 144 dpi it gives 15.5, cut to 15.
    // A size of 0 or less falls back to 8 pt.
    description.lfHeight = -static_cast<LONG>((font.size > 0 ? font.size : 8.0) * dpi_ / 72.0 + 0.5);
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfItalic = font.italic ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = Wide(font.name);
    // Copies at most LF_FACESIZE - 1 characters, so the zero from value-initialisation always ends
    // the name; longer names are cut.
    face.copy(description.lfFaceName, LF_FACESIZE - 1);
    if (font_ != nullptr) ::DeleteObject(font_);
    font_ = ::CreateFontIndirectW(&description);
    ::SelectObject(dc_, font_);
  }

  // Returns the width in pixels of the widest line in the current font.
  float TextWidth(std::string_view text) override {
    LONG width = 0;
    for (const std::wstring& line : Lines(text)) {
      SIZE size{};
      ::GetTextExtentPoint32W(dc_, line.c_str(), static_cast<int>(line.size()), &size);
      width = std::max(width, size.cx);
    }
    return static_cast<float>(width);
  }

  float TextHeight(std::string_view text) override {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc_, &metrics);
    // Every line is tmHeight tall: with a tmHeight of 13, "OK\nCancel" measures 26.
    return static_cast<float>(metrics.tmHeight * static_cast<LONG>(Lines(text).size()));
  }

  void DrawText(PixelSurface& surface, std::string_view text, const Rect& rect, Color color, TextForm form) override {
    // Clips rect to the surface. Nothing is drawn for empty text or for a rect lying wholly off
    // the surface.
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, surface.Width());
    const int bottom = std::min(rect.bottom, surface.Height());
    if (text.empty() || right <= left || bottom <= top) return;
    const int width = right - left;
    const int height = bottom - top;
    // The pixels under the text in a DIB, the text drawn over them, and back.
    const BITMAPINFO info = winui::TopDownBitmap(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // Reads a surface pixel; the surface is row-major, with Width() pixels per row.
    const auto at = [&](int x, int y) {
      return surface.Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.Width()) +
                              static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < height; ++y) {
      // Seeds the DIB with the surface, so text drawn in transparent mode lands on the real
      // background.
      for (int x = 0; x < width; ++x) pixels[y * width + x] = winui::DibPixel(at(left + x, top + y));
    }
    HGDIOBJ old = ::SelectObject(dc_, bitmap);
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, RGB(raster::Red(color), raster::Green(color), raster::Blue(color)));
    // Gives the text rect relative to the clipped DIB. Its edges may fall below zero or past the
    // DIB, so the text sits where the unclipped rect puts it.
    RECT target{rect.left - left, rect.top - top, rect.right - left, rect.bottom - top};
    const std::wstring wide = Wide(text);
    const UINT format = form == TextForm::kSingleLine ? DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS
                                                      : DT_CENTER | DT_TOP | DT_WORDBREAK;
    ::DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &target, format);
    ::GdiFlush();
    // Only pixels the text changed are written back through DrawDot; the other pixels are left as
    // they were.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Color c = winui::SurfaceColor(pixels[y * width + x]);
        if (c != at(left + x, top + y)) surface.DrawDot(left + x, top + y, c);
      }
    }
    ::SelectObject(dc_, old);
    ::DeleteObject(bitmap);
  }

 private:
  UINT dpi_;
  HDC dc_;
  HFONT font_ = nullptr;
  ButtonFont buttonFont_;  // the button's, as last set
};

// Registers the class once per process: the static local runs the lambda only on the first call,
// and a failed registration is not tried again.
void RegisterClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // With CS_DBLCLKS, a quick second left press arrives as WM_LBUTTONDBLCLK, which Handle treats
    // apart from WM_LBUTTONDOWN.
    wc.style = CS_DBLCLKS;
    // Each window gets the button's procedure once its object exists.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kClass;
    return ::RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

// The model is given this one object both as its CommandSite and as its CommandEvents. The model's
// requests and events arrive here and become Win32 calls on the owner's window.
class WinCommand::Site : public CommandSite, public CommandEvents {
 public:
  Site(WinCommand& owner, UINT dpi) : owner_(owner), text(dpi) {}

  CaptionText& Text() override { return text; }
  void ImageChanged() override { ::InvalidateRect(owner_.window_, nullptr, FALSE); }
  // UpdateWindow sends WM_PAINT at once for the area just invalidated.
  void RefreshNow() override {
    ::InvalidateRect(owner_.window_, nullptr, FALSE);
    ::UpdateWindow(owner_.window_);
  }
  // An empty shape removes the window region, so the whole rectangle shows. Otherwise the region
  // is the union of the shape's rectangles.
  void SetWindowShape(const Region& shape) override {
    if (shape.IsEmpty()) {
      ::SetWindowRgn(owner_.window_, nullptr, TRUE);
      return;
    }
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    for (const Rect& r : shape.Rects()) {
      HRGN part = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
      ::CombineRgn(region, region, part, RGN_OR);
      ::DeleteObject(part);
    }
    ::SetWindowRgn(owner_.window_, region, TRUE);  // the window owns it now
  }
  void SetWindowEnabled(bool enabled) override { ::EnableWindow(owner_.window_, enabled ? TRUE : FALSE); }
  void SetWindowFont(const ButtonFont& font) override { text.SetFont(font); }
  void SetAccessKey(std::string_view) override {}
  void SetHoverTimer(bool enabled) override {
    if (enabled) ::SetTimer(owner_.window_, kHoverTimer, kHoverInterval, nullptr);
    else ::KillTimer(owner_.window_, kHoverTimer);
  }
  Point CursorPosition() override {
    // A hidden window reports (-1, -1), a point just outside the client area.
    if (!::IsWindowVisible(owner_.window_)) return {-1, -1};
    POINT p;
    ::GetCursorPos(&p);
    ::ScreenToClient(owner_.window_, &p);
    return {p.x, p.y};
  }
  // Moves focus to the next or previous tab stop of the top-level window that holds the button;
  // nothing happens when there is none.
  void MoveFocus(FocusMove move) override {
    HWND dialog = ::GetAncestor(owner_.window_, GA_ROOT);
    if (HWND next = ::GetNextDlgTabItem(dialog, owner_.window_, move == FocusMove::kNext ? FALSE : TRUE)) {
      ::SetFocus(next);
    }
  }
  std::int32_t WindowHandle() override {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(owner_.window_));
  }
  void PropertyChanged(std::string_view) override {}
  void Click() override {
    // Calls the OnClick handler only when one has been set.
    if (owner_.click_) owner_.click_();
  }

  WinCommand& owner_;
  GdiCaptionText text;
};

// model_ is made in the body, after site_ exists, because the model is given the site. It is
// declared after site_, so it is also destroyed first.
WinCommand::WinCommand(HWND window, UINT dpi) : window_(window), site_(std::make_unique<Site>(*this, dpi)) {
  model_ = std::make_unique<CommandModel>(*site_, *site_, WindowsSystemColors());
}

WinCommand::~WinCommand() {
  // Disconnects the accessible object before dropping this reference. Clients still holding it
  // then no longer reach this command, since each query checks the connection first.
  if (accessible_ != nullptr) {
    accessible_->Disconnect();
    accessible_->Release();
  }
}

WinCommand* WinCommand::Place(HWND parent, const form::Control& control, int id, UINT dpi) {
  RegisterClass();
  const RECT r = winui::RectOf(control, dpi);
  // Created without WS_VISIBLE, with id as the child id. Messages sent during creation go to
  // DefWindowProcW, because the object does not exist yet.
  HWND window = ::CreateWindowExW(0, kClass, Wide(control.text).c_str(), WS_CHILD | WS_TABSTOP, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                  nullptr);
  if (window == nullptr) return nullptr;
  // The object goes into GWLP_USERDATA before the procedure is swapped, so Procedure finds it on
  // the very first message.
  auto* command = new WinCommand(window, dpi);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(command));
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WinCommand::Procedure));
  // The saved properties of the program's own buttons: XP style, Verdana 7.5 pt.
  const form::Font font = control.font.value_or(form::kWindowFont);
  // The form's font, or the window font when the form gives none, serves both as the ambient font
  // and as the saved Font property.
  command->model_->SetAmbientFont({font.face, font.points, font.bold, false});
  command->model_->ReadProperties({
      {"Caption", std::string(control.text)},
      {"XpType", std::int64_t{2}},
      {"Font", ButtonFont{font.face, font.points, font.bold, false}},
  });
  RECT client;
  ::GetClientRect(window, &client);
  // The WM_SIZE sent during creation went to DefWindowProcW, so the model is sized to the client
  // area here.
  command->model_->Resize(client.right, client.bottom);
  // Records what screen readers start with, so the first Announce raises no events for the initial
  // caption and state.
  command->announcedName_ = AccessibleName(*command);
  command->announcedState_ = AccessibleState(*command);
  return command;
}

WinCommand* WinCommand::Of(HWND window) {
  wchar_t name[32] = {};
  // Checks the class first, so another window's GWLP_USERDATA is never taken for a WinCommand.
  if (window == nullptr || ::GetClassNameW(window, name, 32) == 0 || std::wstring_view(name) != kClass) {
    return nullptr;
  }
  return reinterpret_cast<WinCommand*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::string WinCommand::Caption() const { return model_->Caption(); }

void WinCommand::SetCaption(std::string_view caption) {
  model_->SetCaption(std::string(caption));
  ::SetWindowTextW(window_, Wide(caption).c_str());
  Announce();
}

void WinCommand::SetDefaultButton(bool isDefault) {
  model_->SetDisplayAsDefault(isDefault);
  Announce();
}

void WinCommand::Announce() {
  // Events go out only on a change since the last values that were told.
  if (std::wstring name = AccessibleName(*this); name != announcedName_) {
    announcedName_ = std::move(name);
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
  }
  if (const LONG state = AccessibleState(*this); state != announcedState_) {
    announcedState_ = state;
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
  }
}

void WinCommand::SetDpi(UINT dpi) {
  site_->text.SetDpi(dpi);
  RECT client;
  ::GetClientRect(window_, &client);
  // The font is remade at the new DPI before the model lays out again at the current client size.
  model_->Resize(client.right, client.bottom);  // painted again with the caption at its new size
}

LRESULT CALLBACK WinCommand::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer is null before Place stores it and after WM_NCDESTROY clears it; those messages
  // get default handling.
  auto* command = reinterpret_cast<WinCommand*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (command == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  // WM_NCDESTROY is the last message. The pointer is cleared and the timer stopped before the
  // delete, and Announce is never reached for the deleted object.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::KillTimer(window, kHoverTimer);
    delete command;
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  const LRESULT result = command->Handle(message, wParam, lParam);
  // Input, focus and enabling change the state a screen reader shows.
  command->Announce();
  return result;
}

LRESULT WinCommand::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Reads the coordinates as signed 16-bit values, which go negative left of or above the window
  // while the mouse is captured. They mean something only for mouse messages.
  const float x = static_cast<float>(static_cast<short>(LOWORD(lParam)));
  const float y = static_cast<float>(static_cast<short>(HIWORD(lParam)));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window_, &paint);
      winui::PaintSurface(dc, 0, 0, model_->Surface());
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // Into a device context of the caller's: animations, magnifiers, tests.
      winui::PaintSurface(reinterpret_cast<HDC>(wParam), 0, 0, model_->Surface());
      return 0;
    // Reports the background as erased; WM_PAINT copies the model's surface over the client area
    // instead.
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      model_->Resize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // Only the left button takes focus. Capture keeps the release coming here even when it
      // happens off the window.
      if (message == WM_LBUTTONDOWN) ::SetFocus(window_);
      ::SetCapture(window_);
      const std::int16_t button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
      model_->MouseDown(button, ShiftMask(), x, y);
      return 0;
    }
    // Under CS_DBLCLKS the second press of a double click comes as this message instead of
    // WM_LBUTTONDOWN, so capture is taken again for its release.
    case WM_LBUTTONDBLCLK:
      ::SetCapture(window_);
      model_->DoubleClick();
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      ::ReleaseCapture();
      const std::int16_t button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4;
      model_->MouseUp(button, ShiftMask(), x, y);
      RECT client;
      ::GetClientRect(window_, &client);
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // A click counts only for the left button released inside the client area. Releasing at (-3,
      // 10) after dragging off calls MouseUp but not Click.
      if (message == WM_LBUTTONUP && ::PtInRect(&client, at)) model_->Click();
      return 0;
    }
    case WM_MOUSEMOVE:
      model_->MouseMove(ButtonMask(wParam), ShiftMask(), x, y);
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) model_->Timer1Tick();
      return 0;
    case WM_GETDLGCODE:
      // Tells the dialog manager this is a push button that wants arrow keys, and whether it is
      // the default push button.
      return DLGC_BUTTON | DLGC_WANTARROWS | (model_->Data().displayAsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_KEYDOWN:
      model_->KeyDown(static_cast<std::int16_t>(wParam), ShiftMask());
      // Bit 30 of lParam is set when the key was already down, as in auto-repeat, so holding
      // Return clicks only once.
      if (wParam == VK_RETURN && (lParam & (1 << 30)) == 0) model_->AccessKeyPress();
      return 0;
    case WM_KEYUP:
      model_->KeyUp(static_cast<std::int16_t>(wParam), ShiftMask());
      return 0;
    case WM_CHAR:
      // Characters at 0x8000 or above are dropped, since the cast to int16 would make them
      // negative.
      if (wParam < 0x8000) model_->KeyPress(static_cast<std::int16_t>(wParam));
      return 0;
    case WM_SETFOCUS:
      model_->GotFocus();
      ::NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, CHILDID_SELF);
      return 0;
    case WM_KILLFOCUS:
      model_->LostFocus();
      return 0;
    case BM_CLICK:
      // From the dialog manager for the access key, and from a screen reader.
      model_->AccessKeyPress();
      return 0;
    case WM_GETOBJECT:
      // A nonzero reference answers the request with the button's object; zero leaves the answer
      // to DefWindowProcW.
      if (const LRESULT reference = winui::WindowAccessible::Reply(accessible_, *this, wParam, lParam)) {
        return reference;
      }
      return ::DefWindowProcW(window_, message, wParam, lParam);
    case WM_ENABLE:
      // Acts only when the window's enabled state differs from the model's.
      if ((wParam != 0) != model_->Enabled()) model_->SetEnabled(wParam != 0);
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace tarvelo::button
