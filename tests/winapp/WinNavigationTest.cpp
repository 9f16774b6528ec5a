// The main window's navigation column by keyboard and for screen readers.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "AccessibleClient.h"
#include "WindowShot.h"
#include "app/ModuleAutorun.h"
#include "platform/fake/FakePlatform.h"
#include "settings/Settings.h"
#include "winapp/WinMainWindow.h"
#include "winapp/WinPageTab.h"
#include "winui/WinUi.h"

namespace tarvelo::winapp {
namespace {

// The events screen readers were told of, for the tabs' client areas.
std::vector<std::pair<HWND, DWORD>> told;
void CALLBACK Told(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT && child == CHILDID_SELF) told.emplace_back(window, event);
}

// The main window over the fake platform, shown, on a COM apartment as the
// program's thread.
class WinNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(window.Create());
    window.Show();
    // The keys go where the focus is, which needs the window active.
    ::SetForegroundWindow(window.Handle());
    ::SetActiveWindow(window.Handle());
    ::GetKeyboardState(keys.data());
  }
  void TearDown() override {
    ::SetKeyboardState(keys.data());
    ::CoUninitialize();
  }

  HWND Tab(PageId page) const {
    return ::FindWindowExW(window.Handle(), nullptr, WinPageTab::kClassName, winui::Wide(InfoOf(page).caption).c_str());
  }
  // A key pressed where the focus is, with Control and Shift as given, through
  // the program's message loop.
  void Press(WPARAM key, bool control = false, bool shift = false) {
    std::array<BYTE, 256> held = keys;
    held[VK_CONTROL] = control ? 0x80 : 0;
    held[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(held.data());
    const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
      MSG msg{::GetFocus(), message, key, static_cast<LPARAM>(1 | (scan << 16) | (message == WM_KEYUP ? 0xC0000000u : 0)),
              0, {}};
      if (!window.PreTranslate(msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      RunQueue();  // the characters TranslateMessage posted
    }
    ::SetKeyboardState(keys.data());
  }

  platform::fake::FakePlatform fake;
  Settings settings{*fake.platform.settingsFile};
  ModuleAutorun autorun{*fake.platform.autostart, "C:\\Tarvelo\\Tarvelo.exe"};
  StartOptions startOptions{settings, autorun};
  // The banner points at a loopback port where nothing answers.
  WinMainWindow window{::GetModuleHandleW(nullptr), {fake.platform, settings, startOptions}, "", "http://127.0.0.1:9/"};
  std::array<BYTE, 256> keys{};
};

// Tab reaches the entries first and in page order; on an entry the keys
// choose and step (no wrap), Ctrl+Tab cycles (with wrap), and the focus goes
// along with the page.
TEST_F(WinNavigationTest, KeysOnTheEntriesSwitchPagesAndTheFocusFollows) {
  for (const PageInfo& info : kPages) ASSERT_NE(Tab(info.id), nullptr) << info.caption;
  ::SetFocus(window.Handle());
  Press(VK_TAB);
  ASSERT_EQ(::GetFocus(), Tab(PageId::State)) << "the first stop of Tab";

  const struct {
    const char* what;
    WPARAM key;
    bool control, shift;
    PageId shown, focused;
  } steps[] = {
      {"Down", VK_DOWN, false, false, PageId::Process, PageId::Process},
      {"Up", VK_UP, false, false, PageId::State, PageId::State},
      {"Up at the first", VK_UP, false, false, PageId::State, PageId::State},
      {"Tab moves the focus only", VK_TAB, false, false, PageId::State, PageId::Process},
      {"Return", VK_RETURN, false, false, PageId::Process, PageId::Process},
      {"Right", VK_RIGHT, false, false, PageId::CPU, PageId::CPU},
      {"Tab", VK_TAB, false, false, PageId::CPU, PageId::Memory},
      {"Space", VK_SPACE, false, false, PageId::Memory, PageId::Memory},
      {"Ctrl+Down is not the entry's", VK_DOWN, true, false, PageId::Memory, PageId::Memory},
      {"Ctrl+Tab", VK_TAB, true, false, PageId::Setting, PageId::Setting},
      {"Ctrl+Tab", VK_TAB, true, false, PageId::About, PageId::About},
      {"Down at the last", VK_DOWN, false, false, PageId::About, PageId::About},
      {"Ctrl+Tab wraps", VK_TAB, true, false, PageId::State, PageId::State},
      {"Ctrl+Shift+Tab wraps back", VK_TAB, true, true, PageId::About, PageId::About},
      {"Left", VK_LEFT, false, false, PageId::Setting, PageId::Setting},
  };
  for (const auto& step : steps) {
    Press(step.key, step.control, step.shift);
    EXPECT_STREQ(InfoOf(window.VisiblePage()).caption, InfoOf(step.shown).caption) << step.what;
    EXPECT_EQ(::GetFocus(), Tab(step.focused)) << step.what << ": the focus on " << InfoOf(step.focused).caption;
  }

  // From elsewhere in the window Ctrl+Tab switches too, and leaves the focus.
  ::SetFocus(window.Handle());
  Press(VK_TAB, true);
  EXPECT_EQ(window.VisiblePage(), PageId::About);
  EXPECT_EQ(::GetFocus(), window.Handle());

  // The mouse goes through the tabs to the entries beneath.
  RECT entry;
  ::GetWindowRect(Tab(PageId::CPU), &entry);
  EXPECT_EQ(::WindowFromPoint({(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2}), window.Handle());
}

// A focused entry shows a dotted white frame over the window's artwork; every
// other pixel of the column stays as the window paints it.
TEST_F(WinNavigationTest, TheFocusedEntryShowsAFocusFrameOverTheArtwork) {
  ::SetFocus(Tab(PageId::CPU));
  const Shot ground(window.Handle());
  for (const PageInfo& info : kPages) {
    SCOPED_TRACE(info.caption);
    const HWND tab = Tab(info.id);
    RECT place;
    ::GetWindowRect(tab, &place);
    ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&place), 2);
    const Shot shot(tab);
    ASSERT_EQ(shot.width, place.right - place.left);
    const bool focused = info.id == PageId::CPU;
    // The frame: two pixels in from each side at 96 dpi.
    const RECT frame{2, 2, shot.width - 3, shot.height - 3};
    int dots = 0;
    int otherwise = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const std::uint32_t under = ground.At(place.left + x, place.top + y);
        const bool onFrame = x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom &&
                             (x == frame.left || x == frame.right || y == frame.top || y == frame.bottom);
        if (focused && onFrame && shot.At(x, y) == 0xFFFFFF && under != 0xFFFFFF) ++dots;
        else if (shot.At(x, y) != under) ++otherwise;
      }
    }
    EXPECT_EQ(otherwise, 0);
    if (focused) {
      const int frameLength = 2 * (frame.right - frame.left + frame.bottom - frame.top);
      EXPECT_GT(dots, frameLength / 4) << "a dotted frame";
    }
  }
  // Gone with the focus.
  ::SetFocus(window.Handle());
  RECT place;
  ::GetWindowRect(Tab(PageId::CPU), &place);
  ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&place), 2);
  const Shot unfocused(Tab(PageId::CPU));
  int differing = 0;
  for (int y = 0; y < unfocused.height; ++y) {
    for (int x = 0; x < unfocused.width; ++x) differing += unfocused.At(x, y) != ground.At(place.left + x, place.top + y);
  }
  EXPECT_EQ(differing, 0);
}

// Screen readers see six page tabs named by the pages' captions, the shown
// one selected; "Switch" shows a tab's page, and they are told of the change.
TEST_F(WinNavigationTest, AScreenReaderSeesPageTabsThatItCanSwitch) {
  ::SetFocus(Tab(PageId::Process));
  for (const PageInfo& info : kPages) {
    SCOPED_TRACE(info.caption);
    const Accessible object = ObjectOf(Tab(info.id));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Read(*object, &IAccessible::get_accName), winui::Wide(info.caption));
    EXPECT_EQ(Role(*object), ROLE_SYSTEM_PAGETAB);
    LONG state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (info.id == PageId::State) state |= STATE_SYSTEM_SELECTED;
    if (info.id == PageId::Process) state |= STATE_SYSTEM_FOCUSED;
    EXPECT_EQ(State(*object), state);
    EXPECT_EQ(Read(*object, &IAccessible::get_accDefaultAction), L"Switch");
  }

  const HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &Told, ::GetCurrentProcessId(),
                                               ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  told.clear();
  const Accessible memory = ObjectOf(Tab(PageId::Memory));
  // Switched on the window's thread, once the call has returned.
  EXPECT_EQ(memory->accDoDefaultAction(kSelf), S_OK);
  EXPECT_EQ(window.VisiblePage(), PageId::State);
  RunQueue();
  ::UnhookWinEvent(hook);
  EXPECT_EQ(window.VisiblePage(), PageId::Memory);
  EXPECT_EQ(State(*memory), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSED |
                                STATE_SYSTEM_SELECTED);
  EXPECT_EQ(State(*ObjectOf(Tab(PageId::State))), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE);
  const auto toldOf = [](HWND tab, DWORD event) {
    for (const auto& [w, e] : told) {
      if (w == tab && e == event) return true;
    }
    return false;
  };
  EXPECT_TRUE(toldOf(Tab(PageId::Memory), EVENT_OBJECT_SELECTION));
  EXPECT_TRUE(toldOf(Tab(PageId::Memory), EVENT_OBJECT_STATECHANGE));
  EXPECT_TRUE(toldOf(Tab(PageId::State), EVENT_OBJECT_STATECHANGE));
  EXPECT_TRUE(toldOf(Tab(PageId::Memory), EVENT_OBJECT_FOCUS)) << "the focus followed the page";

  // Gone with the window, a kept object fails cleanly.
  ::DestroyWindow(window.Handle());
  BSTR name = nullptr;
  EXPECT_EQ(memory->get_accName(kSelf, &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(memory->accDoDefaultAction(kSelf), CO_E_OBJNOTCONNECTED);
}

}  // namespace
}  // namespace tarvelo::winapp
