/*
 * Builds the child window for one form and lets callers read and change its controls by name. The
 * constructor makes the panel, then one window per form control, so controls_ and colors_ line up
 * index for index with the form's controls, and each control's id is kFirstId plus that index.
 * Every named accessor goes through IndexOf, which aborts on an unknown name, then through
 * Control, which yields null for a control that was never made, so those calls do nothing. Handle
 * paints the ground, colors label and check box text, and maps each notification back to its form
 * control for notified_; SetDpi re-places everything through Place.
 */
#include "winui/FormPanel.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "winui/WinUi.h"

namespace tarvelo::winui {

namespace {

// The panel and each shape window are created by these class names, registered once in
// RegisterClasses.
constexpr wchar_t kPanelClass[] = L"TarveloPanel";
constexpr wchar_t kShapeClass[] = L"TarveloShape";

// A shape: its border and fill, painted from the control it was made from.
LRESULT CALLBACK ShapeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    // The form control Make stored; it is null if a paint comes before Make stores it, and then
    // the paint only validates the window.
    const auto* control = reinterpret_cast<const form::Control*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    RECT r;
    ::GetClientRect(window, &r);
    if (control != nullptr) {
      // Without a fill the shape is only its border: inside, the panel's
      // ground shows, as the panel paints it.
      if (!control->fill) PaintParentBehind(window, dc);
      // The brush is made and deleted within the paint, so no GDI object outlives it.
      if (control->fill) {
        HBRUSH fill = ::CreateSolidBrush(ColorOf(*control->fill));
        ::FillRect(dc, &r, fill);
        ::DeleteObject(fill);
      }
      // With no color the border is black; FrameRect draws a one-pixel line along the client edge,
      // over the fill.
      HBRUSH border = ::CreateSolidBrush(ColorOf(control->color.value_or(form::Rgb{0, 0, 0})));
      ::FrameRect(dc, &r, border);
      ::DeleteObject(border);
    }
    ::EndPaint(window, &paint);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
  // A function-local static runs its initializer once per process, so every panel after the first
  // skips registration and common-control setup.
  static const bool registered = [] {
    // List views, trackbars and tooltips are common controls; their classes are loaded here,
    // before Make or SetToolTip creates one.
    INITCOMMONCONTROLSEX common{sizeof(common), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&common);
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof(panel);
    // CS_DBLCLKS lets the panel receive double-click messages.
    panel.style = CS_DBLCLKS;
    panel.lpfnWndProc = ::DefWindowProcW;  // each panel gets its object's procedure
    panel.hInstance = ::GetModuleHandleW(nullptr);
    panel.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    panel.lpszClassName = kPanelClass;
    ::RegisterClassExW(&panel);
    WNDCLASSEXW shape{};
    shape.cbSize = sizeof(shape);
    shape.lpfnWndProc = ShapeProcedure;
    shape.hInstance = ::GetModuleHandleW(nullptr);
    shape.lpszClassName = kShapeClass;
    ::RegisterClassExW(&shape);
    return true;
  }();
  (void)registered;
}

}  // namespace

// form is held by reference and shapes keep pointers into its controls, so the form must outlive
// the panel.
FormPanel::FormPanel(HWND parent, const form::Form& form, POINT topLeft, Custom custom, Background background)
    : form_(form), white_(::CreateSolidBrush(RGB(255, 255, 255))), background_(std::move(background)) {
  RegisterClasses();
  // Set before any size is computed, since TwipsToPixels and RectOf below read dpi_.
  dpi_ = DpiOf(parent);
  // Made without WS_VISIBLE, so the panel stays hidden until its owner shows it.
  window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, Wide(form.name).c_str(),
                              WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, topLeft.x, topLeft.y,
                              TwipsToPixels(form.width, dpi_), TwipsToPixels(form.height, dpi_), parent, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormPanel::Procedure));
  // Ids follow form order: the control at index 2 gets 1002, which Handle turns back into index 2.
  int id = kFirstId;
  for (const form::Control& control : form.controls) {
    // Pushed before Make, so colors_ already has an entry for this control when it asks the panel
    // for its colors.
    colors_.push_back(control.color ? ColorOf(*control.color) : ::GetSysColor(COLOR_WINDOWTEXT));
    HWND made = Make(control, id++, custom);
    // A null handle is kept too, so controls_ stays indexed like form.controls; Control then
    // returns null for that name.
    controls_.push_back(made);
    // Controls are made without WS_VISIBLE; SW_SHOWNA shows each one not marked hidden, without
    // activating it.
    if (made != nullptr && !control.hidden) ::ShowWindow(made, SW_SHOWNA);
  }
}

FormPanel::~FormPanel() {
  // Clearing the user data first makes Procedure hand the destroy messages to DefWindowProcW
  // rather than to a panel being torn down. DestroyWindow also destroys the child controls and the
  // tooltip window, which the panel owns.
  if (window_ != nullptr && ::IsWindow(window_)) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  ::DeleteObject(white_);
}

HWND FormPanel::Make(const form::Control& control, int id, const Custom& custom) {
  // RectOf gives the control's place in pixels at dpi_; width and height come from it.
  const RECT r = RectOf(control, dpi_);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  const std::wstring text = Wide(control.text);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // h is separate from height so a drop-down list can ask for a window taller than its box.
  auto make = [&](DWORD exStyle, const wchar_t* className, DWORD style, int h) {
    return ::CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | style, r.left, r.top, width, h, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  HWND made = nullptr;
  switch (control.kind) {
    case form::Kind::Label:
      made = make(0, L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY | (control.wrap ? 0 : SS_LEFTNOWORDWRAP), height);
      break;
    case form::Kind::CheckBox:
      made = make(0, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, height);
      break;
    case form::Kind::ComboList:
      // The list drops below the box: room for eight entries.
      made = make(0, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, height * 8);
      break;
    case form::Kind::ListView: {
      // LVS_SHOWSELALWAYS keeps the selected row highlighted when focus leaves the list.
      made = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, height);
      // Full-row selection lets a click anywhere on a row select it; double buffering keeps rows
      // from flickering as they change.
      ListView_SetExtendedListViewStyle(made, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
      int index = 0;
      for (const form::Column& column : control.columns) {
        std::wstring caption = Wide(column.caption);
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT | LVCF_WIDTH;
        lvc.pszText = caption.data();
        // Column widths are in twips like the form, converted at the panel's DPI; Place repeats
        // this on a DPI change.
        lvc.cx = TwipsToPixels(column.width, dpi_);
        ListView_InsertColumn(made, index++, &lvc);
      }
      break;
    }
    case form::Kind::Slider:
      made = make(0, TRACKBAR_CLASSW, TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM | WS_TABSTOP, height);
      break;
    case form::Kind::Shape:
      // Beneath the controls it frames, and never painting over them.
      made = make(0, kShapeClass, WS_CLIPSIBLINGS, height);
      ::SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
      ::SetWindowPos(made, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    case form::Kind::Command:
    case form::Kind::Picture:
    case form::Kind::Monitor:
      // Buttons, pictures and the diagram come only from the owner; with no custom, made stays
      // null and the control is absent.
      if (custom) made = custom(window_, control, id, dpi_);
      break;
  }
  // No window means no font to set; the constructor still records the null handle.
  if (made == nullptr) return nullptr;
  ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control.font.value_or(form::kWindowFont), dpi_)),
                 FALSE);
  // A label of width 0 is sized to its text after the font is set, since its size is measured in
  // that font; controls_.size() equals this label's index here.
  if (control.kind == form::Kind::Label && control.width == 0) FitToText(controls_.size());
  return made;
}

// Linear search in form order; with duplicate names the first wins. An unknown name is a
// programming error: a message goes to stderr and the process aborts.
std::size_t FormPanel::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < form_.controls.size(); ++i) {
    if (name == form_.controls[i].name) return i;
  }
  std::fprintf(stderr, "form %s has no control %.*s\n", form_.name, static_cast<int>(name.size()), name.data());
  std::abort();
}

HWND FormPanel::Control(std::string_view name) const {
  const std::size_t index = IndexOf(name);
  // During construction, controls not yet made lie past the end of controls_ and give null, as do
  // controls Make could not make.
  return index < controls_.size() ? controls_[index] : nullptr;
}

void FormPanel::FitToText(std::size_t index) {
  // Called while the control is being made, before it is in controls_.
  const form::Control& control = form_.controls[index];
  // Once made, the handle comes from controls_; while being made, from its id, kFirstId plus
  // index.
  HWND label = index < controls_.size() ? controls_[index] : ::GetDlgItem(window_, kFirstId + static_cast<int>(index));
  if (label == nullptr) return;
  const int length = ::GetWindowTextLengthW(label);
  // Reads back the window's current text, not the form's, since SetText may have changed it; the
  // extra slot holds the terminator and is trimmed off after.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(label, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  // Only the size changes: the label keeps its top-left corner and grows or shrinks to the right
  // and down.
  const SIZE size = TextSize(label, FontOf(control.font.value_or(form::kWindowFont), dpi_), text);
  ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPanel::SetText(std::string_view name, std::string_view utf8) {
  const std::size_t index = IndexOf(name);
  HWND control = Control(name);
  if (control == nullptr) return;
  ::SetWindowTextW(control, Wide(utf8).c_str());
  const form::Control& description = form_.controls[index];
  // A label of width 0 is refitted to its new text.
  if (description.kind == form::Kind::Label && description.width == 0) FitToText(index);
  ::InvalidateRect(control, nullptr, TRUE);
}

std::string FormPanel::Text(std::string_view name) const {
  HWND control = Control(name);
  if (control == nullptr) return {};
  // A drop-down list's window text is not its selection, so the chosen entry's text is read
  // instead; with nothing chosen the answer is empty.
  if (form_.controls[IndexOf(name)].kind == form::Kind::ComboList) {
    const LRESULT chosen = ::SendMessageW(control, CB_GETCURSEL, 0, 0);
    if (chosen == CB_ERR) return {};
    // CB_GETLBTEXTLEN counts no terminator, hence the extra slot; the string is then cut to the
    // length CB_GETLBTEXT reports.
    std::wstring item(static_cast<std::size_t>(::SendMessageW(control, CB_GETLBTEXTLEN, chosen, 0)) + 1, L'\0');
    const LRESULT n = ::SendMessageW(control, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(item.data()));
    item.resize(n == CB_ERR ? 0 : static_cast<std::size_t>(n));
    return Utf8(item);
  }
  const int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // Trimmed to the count GetWindowTextW actually copied.
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), length + 1)));
  return Utf8(text);
}

bool FormPanel::Checked(std::string_view name) const {
  HWND control = Control(name);
  // Only BST_CHECKED counts; a control that was not made reads as unchecked.
  return control != nullptr && ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FormPanel::SetChecked(std::string_view name, bool checked) {
  if (HWND control = Control(name)) ::SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void FormPanel::SetItems(std::string_view name, const std::vector<std::string>& items) {
  HWND control = Control(name);
  if (control == nullptr) return;
  ::SendMessageW(control, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    const std::wstring wide = Wide(item);
    ::SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

// Returns whether an entry matched; with no match the selection stays as it was, and among
// duplicate entries the first is chosen.
bool FormPanel::Choose(std::string_view name, std::string_view item) {
  HWND control = Control(name);
  if (control == nullptr) return false;
  // Exactly that text: the system's own search ignores case.
  const std::wstring wanted = Wide(item);
  const LRESULT count = ::SendMessageW(control, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring entry(static_cast<std::size_t>(::SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    const LRESULT n = ::SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(n == CB_ERR ? 0 : static_cast<std::size_t>(n));
    if (entry == wanted) {
      ::SendMessageW(control, CB_SETCURSEL, i, 0);
      return true;
    }
  }
  return false;
}

void FormPanel::ChooseIndex(std::string_view name, int index) {
  // An index of -1 clears the selection.
  if (HWND control = Control(name)) ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void FormPanel::AddRow(std::string_view name, const std::vector<std::string>& cells) {
  HWND list = Control(name);
  if (list == nullptr) return;
  // New rows go at the end: the current count is the new row's index, e.g. 3 rows make the new one
  // row 3.
  const int row = ListView_GetItemCount(list);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    std::wstring text = Wide(cells[column]);
    // Column 0 creates the row with its text, and the other cells become sub-items of that row; an
    // empty cells vector adds no row.
    if (column == 0) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = text.data();
      ListView_InsertItem(list, &item);
    } else {
      ListView_SetItemText(list, row, static_cast<int>(column), text.data());
    }
  }
}

void FormPanel::ScrollToRow(std::string_view name, int row) {
  // FALSE asks for the whole row to be visible, scrolling as needed.
  if (HWND list = Control(name)) ListView_EnsureVisible(list, row, FALSE);
}

int FormPanel::RowCount(std::string_view name) const {
  HWND list = Control(name);
  return list != nullptr ? ListView_GetItemCount(list) : 0;
}

void FormPanel::ClearRows(std::string_view name) {
  if (HWND list = Control(name)) ListView_DeleteAllItems(list);
}

std::string FormPanel::CellText(std::string_view name, int row, int column) const {
  HWND list = Control(name);
  // A row outside the list gives an empty string.
  if (list == nullptr || row < 0 || row >= ListView_GetItemCount(list)) return {};
  // Text longer than 1023 characters comes back cut to that length.
  wchar_t text[1024] = {};
  ListView_GetItemText(list, row, column, text, 1024);
  return Utf8(text);
}

void FormPanel::SetCellText(std::string_view name, int row, int column, std::string_view text) {
  HWND list = Control(name);
  if (list == nullptr || row < 0 || row >= ListView_GetItemCount(list)) return;
  std::wstring wide = Wide(text);
  ListView_SetItemText(list, row, column, wide.data());
}

int FormPanel::SelectedRow(std::string_view name) const {
  HWND list = Control(name);
  // Searches from the start (-1) for the first selected row; -1 when none is selected or the list
  // was not made.
  return list != nullptr ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
}

void FormPanel::SetToolTip(std::string_view name, std::string_view text) {
  HWND control = Control(name);
  if (control == nullptr) return;
  // One tooltip window per panel, made on first use and owned by the panel window; its 600-pixel
  // maximum width makes long tips wrap onto several lines.
  if (toolTips_ == nullptr) {
    toolTips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 600);
  }
  std::wstring wide = Wide(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // TTF_IDISHWND makes uId the control's handle, so the tip covers the whole control; TTF_SUBCLASS
  // lets the tooltip watch that control's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = wide.data();
  // Added once, its text replaced afterwards.
  if (std::find(tipped_.begin(), tipped_.end(), control) == tipped_.end()) {
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tipped_.push_back(control);
  } else {
    ::SendMessageW(toolTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void FormPanel::Place(std::size_t index) {
  // Moves and sizes the control to its form rect at dpi_ and gives it the font for that DPI; a
  // control that was not made is skipped.
  const form::Control& control = form_.controls[index];
  HWND window = controls_[index];
  if (window == nullptr) return;
  const RECT r = RectOf(control, dpi_);
  // A drop-down list gets eight times its box height, as in Make: a 21-pixel box becomes a
  // 168-pixel window.
  const int height = (r.bottom - r.top) * (control.kind == form::Kind::ComboList ? 8 : 1);
  ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control.font.value_or(form::kWindowFont), dpi_)),
                 TRUE);
  // Refitting comes after the new font, since the text is measured in it.
  if (control.kind == form::Kind::Label && control.width == 0) FitToText(index);
  // Column widths are in twips, so they change with the DPI too.
  if (control.kind == form::Kind::ListView) {
    int column = 0;
    for (const form::Column& c : control.columns) ListView_SetColumnWidth(window, column++, TwipsToPixels(c.width, dpi_));
  }
}

void FormPanel::SetDpi(UINT dpi, POINT topLeft, const std::function<void(HWND, UINT)>& relaid) {
  // Stored first, because Place and RectOf read dpi_.
  dpi_ = dpi;
  ::SetWindowPos(window_, nullptr, topLeft.x, topLeft.y, TwipsToPixels(form_.width, dpi), TwipsToPixels(form_.height, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    Place(i);
    const form::Kind kind = form_.controls[i].kind;
    const bool owners = kind == form::Kind::Command || kind == form::Kind::Picture || kind == form::Kind::Monitor;
    // Place has already moved and sized an owner-made control; relaid is how the owner updates the
    // rest for the new DPI.
    if (owners && relaid && controls_[i] != nullptr) relaid(controls_[i], dpi);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

void FormPanel::SetColor(std::string_view name, form::Rgb color) {
  // Handle reads colors_ for labels and check boxes; a shape's border comes from the form, so this
  // leaves it alone. Invalidating makes the control ask for its colors again.
  colors_[IndexOf(name)] = ColorOf(color);
  if (HWND control = Control(name)) ::InvalidateRect(control, nullptr, TRUE);
}

void FormPanel::Show(std::string_view name, bool shown) {
  // SW_SHOWNA shows without activating; a control that was not made is ignored.
  if (HWND control = Control(name)) ::ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
}

void FormPanel::PaintBackground(HDC dc) {
  RECT client;
  ::GetClientRect(window_, &client);
  // The owner's painter if one was given, otherwise plain white with the panel's own brush.
  if (background_) background_(dc, client);
  else ::FillRect(dc, &client, white_);
}

LRESULT CALLBACK FormPanel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* panel = reinterpret_cast<FormPanel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // There is no panel while the user data is unset, right after creation or once the destructor
  // has cleared it.
  if (panel == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return panel->Handle(message, wParam, lParam);
}

LRESULT FormPanel::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Nonzero reports the background as erased; WM_PAINT covers all of it, so erasing first
      // would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window_, &paint);
      PaintBackground(dc);
      ::EndPaint(window_, &paint);
      return 0;
    }
    // The same ground is drawn when another window asks the panel to paint its client area into a
    // given DC.
    case WM_PRINTCLIENT:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // An id below kFirstId wraps to a huge index and fails the bound check, so that control
      // keeps its default text color; id 1003 gives index 3.
      const std::size_t index = static_cast<std::size_t>(id - kFirstId);
      if (index < colors_.size()) ::SetTextColor(dc, colors_[index]);
      ::SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(white_);
    }
    case WM_COMMAND: {
      const std::size_t index = static_cast<std::size_t>(LOWORD(wParam) - kFirstId);
      // lParam is zero for menu and accelerator commands, which have no control and are skipped;
      // HIWORD is the notification code.
      if (notified_ && lParam != 0 && index < form_.controls.size()) notified_(form_.controls[index], HIWORD(wParam));
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // idFrom is unsigned, so ids below kFirstId wrap past the bound and are ignored.
      const std::size_t index = static_cast<std::size_t>(header->idFrom - kFirstId);
      if (notified_ && index < form_.controls.size()) notified_(form_.controls[index], header->code);
      return 0;
    }
    case WM_HSCROLL: {
      const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      const std::size_t index = static_cast<std::size_t>(id - kFirstId);
      // A trackbar reports through WM_HSCROLL with its handle in lParam; LOWORD(wParam) is the
      // scroll code, passed on as code.
      if (notified_ && index < form_.controls.size()) notified_(form_.controls[index], LOWORD(wParam));
      return 0;
    }
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace tarvelo::winui
