/*
 * Checks two key-handling functions. OnTab takes a key pressed on a focused tab and returns the
 * page to choose or step to. InWindow takes a key pressed anywhere in the window and returns the
 * page that Ctrl+Tab cycles to. An empty result means the key is not theirs. The cases show State
 * first, then Process, CPU and Memory, with About last, and a KeyPress filled as key, control,
 * shift, alt.
 */
#include "common/Navigation.h"

#include <gtest/gtest.h>

namespace tarvelo::navigation {
namespace {

// An empty optional is the expected result for a key that the function leaves alone.
constexpr std::optional<PageId> kNone;

// Return and Space choose the tab's own page, Up or Left step back and Down or Right step forward,
// stopping at State and at About. Control or Alt makes the key not a tab key.
TEST(Navigation, KeysOnATabChooseOrStepWithoutWrapping) {
  const struct {
    PageId tab;
    KeyPress press;
    std::optional<PageId> to;
  } cases[] = {
      {PageId::CPU, {Key::Return}, PageId::CPU},
      {PageId::About, {Key::Space}, PageId::About},
      {PageId::CPU, {Key::Up}, PageId::Process},
      {PageId::CPU, {Key::Left}, PageId::Process},
      {PageId::CPU, {Key::Down}, PageId::Memory},
      {PageId::CPU, {Key::Right}, PageId::Memory},
      {PageId::CPU, {Key::Down, false, true}, PageId::Memory},  // Shift changes nothing
      {PageId::State, {Key::Up}, kNone},                        // no wrap at either end
      {PageId::State, {Key::Left}, kNone},
      {PageId::About, {Key::Down}, kNone},
      {PageId::About, {Key::Right}, kNone},
      {PageId::CPU, {Key::Down, true}, kNone},  // with a modifier the key is someone else's
      {PageId::CPU, {Key::Return, false, false, true}, kNone},
      {PageId::CPU, {Key::Tab}, kNone},
      {PageId::CPU, {Key::Other}, kNone},
  };
  for (const auto& c : cases) {
    // IndexOf and the modifier flags identify the failing case.
    EXPECT_EQ(OnTab(c.tab, c.press), c.to) << "tab " << IndexOf(c.tab) << ", key " << static_cast<int>(c.press.key)
                                          << (c.press.control ? " +ctrl" : "") << (c.press.alt ? " +alt" : "");
  }
}

// Ctrl+Tab steps forward and wraps from About to State, and Ctrl+Shift+Tab steps back and wraps
// from State to About. Any other mix, including one with Alt, returns nothing.
TEST(Navigation, CtrlTabCyclesThePagesRoundTheEnds) {
  const struct {
    PageId shown;
    KeyPress press;
    std::optional<PageId> to;
  } cases[] = {
      {PageId::State, {Key::Tab, true}, PageId::Process},
      {PageId::About, {Key::Tab, true}, PageId::State},
      {PageId::State, {Key::Tab, true, true}, PageId::About},
      {PageId::Memory, {Key::Tab, true, true}, PageId::CPU},
      {PageId::State, {Key::Tab}, kNone},  // plain Tab moves the focus only
      {PageId::State, {Key::Tab, false, true}, kNone},
      {PageId::State, {Key::Tab, true, false, true}, kNone},
      {PageId::State, {Key::Down, true}, kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InWindow(c.shown, c.press), c.to) << "shown " << IndexOf(c.shown) << ", key "
                                                << static_cast<int>(c.press.key) << (c.press.control ? " +ctrl" : "")
                                                << (c.press.shift ? " +shift" : "") << (c.press.alt ? " +alt" : "");
  }
}

}  // namespace
}  // namespace tarvelo::navigation
