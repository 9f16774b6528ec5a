/*
 * Tests that WinPages builds each page and its controls in a hidden top-level window over a fake
 * platform. They check each control's place, size, visibility, text and kind against its form
 * description, both at the window's DPI and after SetDpi(144). Button and diagram pixels are read
 * back with Shot and compared with their models' surfaces. Further tests check that Show leaves
 * one page visible, that label text is set as plain text and resizes its label, and that
 * MemoryPageLogic drives the memory page's controls and settings. Each test builds its own
 * WinPages from the fixture's window and fake.platform.
 */
#include "winapp/WinPages.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "button/CommandModel.h"
#include "button/WinCommand.h"
#include "forms/Forms.h"
#include "memory/MemoryPageLogic.h"
#include "memory/ModuleGetMemoryState.h"
#include "settings/Settings.h"
#include "monitor/WinCpuMonitor.h"
#include "platform/fake/FakePlatform.h"
#include "winui/WinUi.h"
#include "WindowShot.h"

namespace tarvelo::winapp {
namespace {

// Shown within its parent, whether or not the parent shows.
bool Shown(HWND window) { return (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// A top-level window for the pages, never shown.
class WinPagesTest : public ::testing::Test {
 protected:
  // The parent exists before any test body runs; WS_POPUP without WS_VISIBLE keeps it off screen
  // until a test shows it.
  WinPagesTest() {
    window = ::CreateWindowExW(0, L"STATIC", L"Tarvelo test", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  }
  // Destroying the parent also destroys every page window created under it.
  ~WinPagesTest() override { ::DestroyWindow(window); }

  // Supplies the platform handed to WinPages and the settings file used by the memory page test.
  platform::fake::FakePlatform fake;
  HWND window;
};

// Each control's rectangle within its page, in pixels.
RECT PlaceIn(HWND control, HWND page) {
  // GetWindowRect gives screen coordinates; MapWindowPoints with a null source converts both
  // corners, read as two POINTs, into the page's client coordinates.
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring TextOf(HWND control) {
  // GetWindowTextW keeps one slot for the terminator, so at most 511 characters come back.
  wchar_t text[512] = {};
  ::GetWindowTextW(control, text, 512);
  return text;
}

TEST_F(WinPagesTest, EveryControlOfEveryPageStandsWhereItsFormPutsIt) {
  WinPages pages(window, fake.platform);
  const UINT dpi = winui::DpiOf(window);
  for (const PageInfo& info : kPages) {
    winui::FormPanel& page = pages.Page(info.id);
    EXPECT_EQ(TextOf(page.Handle()), winui::Wide(info.panel));
    // Only the page's left edge and width are checked against the form, not its top.
    const RECT place = PlaceIn(page.Handle(), window);
    EXPECT_EQ(place.left, winui::TwipsToPixels(form::kPageLeft, dpi));
    EXPECT_EQ(place.right - place.left, winui::TwipsToPixels(info.panelWidth, dpi));
    for (const form::Control& c : page.Description().controls) {
      SCOPED_TRACE(std::string(info.panel) + "." + c.name);
      HWND control = page.Control(c.name);
      ASSERT_NE(control, nullptr);
      const RECT want = winui::RectOf(c, dpi);
      const RECT got = PlaceIn(control, page.Handle());
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      // Controls of width zero and combo lists are compared only at their top-left corner.
      if (c.width > 0 && c.kind != form::Kind::ComboList) {
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
      }
      // Shown reads the WS_VISIBLE style bit, so this holds even though the parent window is never
      // shown.
      EXPECT_EQ(Shown(control), !c.hidden);
      switch (c.kind) {
        case form::Kind::Label:
        case form::Kind::CheckBox:
          EXPECT_EQ(TextOf(control), winui::Wide(c.text));
          break;
        case form::Kind::Command:
          // ASSERT ends the test before Of(control) could be dereferenced as null on the next
          // line.
          ASSERT_NE(button::WinCommand::Of(control), nullptr);
          EXPECT_EQ(button::WinCommand::Of(control)->Caption(), c.text);
          break;
        case form::Kind::ListView: {
          HWND header = ListView_GetHeader(control);
          EXPECT_EQ(static_cast<std::size_t>(Header_GetItemCount(header)), c.columns.size());
          // Only the first column's width is compared, converted from twips at the same DPI.
          EXPECT_EQ(ListView_GetColumnWidth(control, 0), winui::TwipsToPixels(c.columns[0].width, dpi));
          break;
        }
        case form::Kind::Monitor:
          EXPECT_NE(monitor::WinCpuMonitor::Of(control), nullptr);
          break;
        default:
          break;
      }
    }
  }
}

// Moved to a monitor of another DPI, every page is laid out again at it.
TEST_F(WinPagesTest, ANewDpiLaysEveryPageOutAgain) {
  WinPages pages(window, fake.platform);
  // 144 is 150% of the usual 96 DPI, so every pixel size changes.
  pages.SetDpi(144);
  for (const PageInfo& info : kPages) {
    winui::FormPanel& page = pages.Page(info.id);
    EXPECT_EQ(PlaceIn(page.Handle(), window).left, winui::TwipsToPixels(form::kPageLeft, 144));
    for (const form::Control& c : page.Description().controls) {
      // Skipped for the same reason as in the test above.
      if (c.width == 0 || c.kind == form::Kind::ComboList) continue;
      SCOPED_TRACE(std::string(info.panel) + "." + c.name);
      const RECT want = winui::RectOf(c, 144);
      const RECT got = PlaceIn(page.Control(c.name), page.Handle());
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.bottom, want.bottom);
      if (auto* command = button::WinCommand::Of(page.Control(c.name))) {
        // The button's model surface must be repainted at the control's new pixel width.
        EXPECT_EQ(command->Model().Surface().Width(), want.right - want.left);
      }
    }
  }
}

// The program's buttons and the diagram show exactly what their recipes
// painted: the same pixels as the Qt program's, caption glyphs apart.
TEST_F(WinPagesTest, ButtonsAndTheDiagramShowTheirRecipesPixelForPixel) {
  WinPages pages(window, fake.platform);
  // Pairs each window handle with the surface its model painted, gathered across all pages.
  std::vector<std::pair<HWND, const raster::PixelSurface*>> painted;
  int border = 0;
  for (const PageInfo& info : kPages) {
    winui::FormPanel& page = pages.Page(info.id);
    for (const form::Control& c : page.Description().controls) {
      if (auto* command = button::WinCommand::Of(page.Control(c.name))) {
        painted.emplace_back(command->Handle(), &command->Model().Surface());
      }
      if (auto* diagram = monitor::WinCpuMonitor::Of(page.Control(c.name))) {
        painted.emplace_back(diagram->Handle(), &diagram->Model().Surface());
        border = diagram->Model().BorderWidth();
      }
    }
  }
  ASSERT_EQ(painted.size(), 5u);  // four buttons on the pages, one diagram
  for (const auto& [handle, surface] : painted) {
    const Shot shot(handle);
    // The diagram's surface sits inside a border of BorderWidth pixels, so its pixel (x, y) is
    // read at (x + border, y + border); buttons start at the origin.
    const int offset = monitor::WinCpuMonitor::Of(handle) != nullptr ? border : 0;
    ASSERT_GT(surface->Width(), 0);
    // Mismatches are counted rather than stopping at the first, so a failure reports how many
    // pixels differ.
    int differing = 0;
    for (int y = 0; y < surface->Height(); ++y) {
      for (int x = 0; x < surface->Width(); ++x) {
        const std::uint32_t shown = shot.At(x + offset, y + offset);
        differing += raster::MakeColor(int(shown >> 16), int(shown >> 8), int(shown)) != surface->Pixel(x, y);
      }
    }
    EXPECT_EQ(differing, 0) << "of " << surface->Width() << " x " << surface->Height();
  }
}

TEST_F(WinPagesTest, OnePageShowsAtATime) {
  WinPages pages(window, fake.platform);
  ::ShowWindow(window, SW_SHOWNA);
  for (const PageInfo& shown : kPages) {
    // After each Show, every page is checked, so exactly one is visible at a time.
    pages.Show(shown.id);
    for (const PageInfo& other : kPages) {
      EXPECT_EQ(Shown(pages.Page(other.id).Handle()), other.id == shown.id)
          << shown.panel << " / " << other.panel;
    }
  }
}

// A label sized by its text follows it; text from outside is never read as
// a prefix or markup.
TEST_F(WinPagesTest, ALabelTakesTheSizeOfItsNewTextAsPlainText) {
  WinPages pages(window, fake.platform);
  winui::FormPanel& status = pages.Page(PageId::State);
  HWND label = status.Control("LabelStateNowImproving");
  const RECT before = PlaceIn(label, status.Handle());
  // The text starts with & and carries tags, which a static control without SS_NOPREFIX would take
  // as a mnemonic prefix.
  status.SetText("LabelStateNowImproving", "&Editor <b>\u00e9t\u00e9</b> - a much longer title");
  const RECT after = PlaceIn(label, status.Handle());
  // The label was sized by its old, shorter text, so it must grow.
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_EQ(TextOf(label), L"&Editor <b>\u00e9t\u00e9</b> - a much longer title");
  EXPECT_NE(::GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX, 0);
}

// Reads one list view cell: the row goes in wParam, iSubItem selects the column, and the text
// comes back as UTF-8.
std::string Cell(HWND list, int row, int column) {
  wchar_t text[256] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 256;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return winui::Utf8(text);
}

// The page's logic drives the system's controls as it drives Qt's: settings
// onto the controls and back, figures into labels, rows into the log.
TEST_F(WinPagesTest, TheMemoryPagesLogicWorksTheSystemsControls) {
  WinPages pages(window, fake.platform);
  winui::FormPanel& page = pages.Page(PageId::Memory);
  Settings settings(*fake.platform.settingsFile);
  settings.WriteSetting(keys::EnableFreeMemory, "1");
  settings.WriteSetting(keys::AutoFreeMemoryInterval, "5 minute");
  // The clock lambda fixes the time stamp so log rows compare exactly.
  MemoryPageLogic logic(page, settings, [] { return std::string("12:00:01"); });
  logic.FillIntervalList();
  // Before the settings are loaded, the interval list shows its first entry.
  EXPECT_EQ(logic.Interval(), "1 minute");
  logic.LoadSettings();
  EXPECT_TRUE(logic.AutoReleaseEnabled());
  EXPECT_EQ(logic.Interval(), "5 minute");

  // An entry differing only in case is not the stored one.
  settings.WriteSetting(keys::AutoFreeMemoryInterval, "10 MINUTE");
  logic.LoadSettings();
  // The match is case-sensitive, and an unmatched stored value leaves the first entry, "1 minute".
  EXPECT_EQ(logic.Interval(), "1 minute");

  page.SetChecked("CheckEnableAutoFreeMemory", false);
  // With the box unchecked, the click handler writes "0" to the setting.
  logic.AutoReleaseClicked();
  EXPECT_EQ(settings.ReadSetting(keys::EnableFreeMemory), "0");

  // Only the total (4096 MB) and the used percentage (25) are checked here.
  logic.ShowMemoryFigures({4096, 1024, 3072, 25});
  EXPECT_EQ(page.Text("LabelMemoryAll"), "4096 MB");
  EXPECT_EQ(page.Text("LabelMemoryUsedPercent"), "25%");

  logic.AppendReleaseLog(37);
  logic.AppendReleaseLog(0);
  HWND log = page.Control("ListViewMemoryLog");
  ASSERT_EQ(page.RowCount("ListViewMemoryLog"), 2);
  // Rows are added in order: row 0 is the 37 MB release, and row 1 is the second entry, numbered
  // "2" and stamped by the fixed clock.
  EXPECT_EQ(Cell(log, 1, 0), "2");
  EXPECT_EQ(Cell(log, 1, 1), "12:00:01");
  EXPECT_EQ(Cell(log, 0, 2), "37 MB memory released.");
}

}  // namespace
}  // namespace tarvelo::winapp
