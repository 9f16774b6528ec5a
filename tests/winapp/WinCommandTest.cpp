/*
 * Tests how a WinCommand button shows itself to screen readers through Active Accessibility, read
 * with the AccessibleClient helpers. The fixture opens an apartment-threaded COM apartment and a
 * visible popup parent, and Place adds a shown button whose clicks it counts. The first test runs
 * a table of captions through name, role, state, shortcut and default action. The second hooks
 * WinEvents for one button, makes changes in order and checks each raised its event and altered
 * the state. It then checks that an object kept past the window's destruction returns
 * CO_E_OBJNOTCONNECTED.
 */
#include "button/WinCommand.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccessibleClient.h"
#include "forms/Form.h"

namespace tarvelo::button {
namespace {

using winapp::Accessible;
using winapp::kSelf;
using winapp::ObjectOf;
using winapp::Read;
using winapp::RunQueue;
using winapp::State;

// The events screen readers were told of, for the button's client area.
std::vector<DWORD> told;
// The button whose events Told records; it stays nullptr until the second test sets it, so nothing
// is recorded before then.
HWND watched = nullptr;
// Keeps only events about the watched button's client object itself, not its children or other
// objects.
void CALLBACK Told(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (window == watched && object == OBJID_CLIENT && child == CHILDID_SELF) told.push_back(event);
}

// A shown window of one button, on a COM apartment as the program's thread.
class WinCommandAccessibleTest : public ::testing::Test {
 protected:
  // COM is set up before any accessible object is asked for. The parent is visible so that its
  // buttons can be shown and take the focus.
  WinCommandAccessibleTest() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    parent = ::CreateWindowExW(0, L"STATIC", L"Tarvelo test", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  }
  ~WinCommandAccessibleTest() override {
    ::DestroyWindow(parent);
    ::CoUninitialize();
  }

  // Each call makes a new button under the same parent with id 1001 at 96 dpi; the caller destroys
  // it.
  WinCommand& Place(const char* caption) {
    const form::Control control{"CommandTest", form::Kind::Command, caption, 120, 120, 1500, 450};
    WinCommand* command = WinCommand::Place(parent, control, 1001, 96);
    ::ShowWindow(command->Handle(), SW_SHOWNA);
    // Counting on the fixture lets a test tell whether a click happened, and when.
    command->OnClick([this] { ++clicks; });
    return *command;
  }

  HWND parent;
  int clicks = 0;
};

TEST_F(WinCommandAccessibleTest, AScreenReaderSeesAPushButtonThatItCanPress) {
  // In a caption a single & marks the access key and && stands for a literal ampersand. The name
  // drops the markers, and the shortcut is Alt with the key upper-cased, as the last case shows
  // for a caption given in UTF-8.
  const struct {
    const char* caption;
    bool isDefault;
    bool enabled;
    const wchar_t* name;
    const wchar_t* shortcut;
    LONG state;
  } cases[] = {
      {"&Free memory", false, true, L"Free memory", L"Alt+F", STATE_SYSTEM_FOCUSABLE},
      {"Save && E&xit", true, true, L"Save & Exit", L"Alt+X", STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT},
      {"Refresh", false, false, L"Refresh", L"(none)", STATE_SYSTEM_UNAVAILABLE},
      {"&\xC3\xA9t\xC3\xA9", false, true, L"\u00e9t\u00e9", L"Alt+\u00c9", STATE_SYSTEM_FOCUSABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    WinCommand& command = Place(c.caption);
    command.SetDefaultButton(c.isDefault);
    ::EnableWindow(command.Handle(), c.enabled);
    const Accessible object = ObjectOf(command.Handle());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Read(*object, &IAccessible::get_accName), c.name);
    EXPECT_EQ(winapp::Role(*object), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(State(*object), c.state);
    EXPECT_EQ(Read(*object, &IAccessible::get_accKeyboardShortcut), c.shortcut);
    EXPECT_EQ(Read(*object, &IAccessible::get_accDefaultAction), L"Press");

    // Pressed as a click is: on the window's thread, once the call returned.
    clicks = 0;
    // The action only queues the click, so no click is counted until RunQueue pumps the messages.
    // A disabled button is never clicked.
    EXPECT_EQ(object->accDoDefaultAction(kSelf), S_OK);
    EXPECT_EQ(clicks, 0);
    RunQueue();
    EXPECT_EQ(clicks, c.enabled ? 1 : 0);
    ::DestroyWindow(command.Handle());
  }
}

// Screen readers are told of each change and read it anew; a reference kept
// past the window fails cleanly.
TEST_F(WinCommandAccessibleTest, ItTellsOfChangesAndOutlivesItsWindowSafely) {
  WinCommand& command = Place("&Refresh");
  const HWND window = command.Handle();
  const Accessible kept = ObjectOf(window);
  ASSERT_NE(kept, nullptr);

  // The dialog manager clicks it for its access key, as a screen reader does.
  MSG altR{window, WM_SYSCHAR, 'r', 1 << 29, 0, {}};
  EXPECT_TRUE(::IsDialogMessageW(parent, &altR));
  EXPECT_EQ(clicks, 1);

  // This is set before hooking so that the first callbacks are already filtered to this button.
  watched = window;
  // An out-of-context hook delivers its events through the message queue, which is why RunQueue
  // follows each change.
  const HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &Told, ::GetCurrentProcessId(),
                                               ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  // Applied in order, the states add up: focus and default stay once set, and pressed lasts only
  // from Space down to Space up. Disabling drops focusable and focused but keeps default.
  const struct {
    const char* what;
    std::function<void()> change;
    DWORD event;
    LONG state;
  } changes[] = {
      {"caption", [&] { command.SetCaption("Re&load"); }, EVENT_OBJECT_NAMECHANGE, STATE_SYSTEM_FOCUSABLE},
      {"focus", [&] { ::SetFocus(window); }, EVENT_OBJECT_FOCUS, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED},
      {"default", [&] { command.SetDefaultButton(true); }, EVENT_OBJECT_STATECHANGE,
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT},
      {"Space down", [&] { ::SendMessageW(window, WM_KEYDOWN, VK_SPACE, 0); }, EVENT_OBJECT_STATECHANGE,
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_PRESSED},
      {"Space up", [&] { ::SendMessageW(window, WM_KEYUP, VK_SPACE, 0); }, EVENT_OBJECT_STATECHANGE,
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT},
      {"disabled", [&] { ::EnableWindow(window, FALSE); }, EVENT_OBJECT_STATECHANGE,
       STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_DEFAULT},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    told.clear();
    c.change();
    RunQueue();
    EXPECT_NE(std::find(told.begin(), told.end(), c.event), told.end());
    EXPECT_EQ(State(*kept), c.state);
  }
  ::UnhookWinEvent(hook);
  EXPECT_EQ(Read(*ObjectOf(window), &IAccessible::get_accName), L"Reload");
  // The shortcut the kept object reads follows the new caption Re&load.
  EXPECT_EQ(Read(*kept, &IAccessible::get_accKeyboardShortcut), L"Alt+L");

  ::DestroyWindow(window);
  BSTR name = nullptr;
  EXPECT_EQ(kept->get_accName(kSelf, &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(kept->accDoDefaultAction(kSelf), CO_E_OBJNOTCONNECTED);
  IDispatch* parentObject = nullptr;
  EXPECT_EQ(kept->get_accParent(&parentObject), CO_E_OBJNOTCONNECTED);
}

}  // namespace
}  // namespace tarvelo::button
