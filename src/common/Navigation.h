#pragma once

#include <optional>

#include "common/Pages.h"

namespace tarvelo::navigation {

// A key as the navigation column reads it, whichever frontend reported it.
// Enter counts as Return; Shift+Tab is Tab with shift held.
enum class Key { Other, Return, Space, Up, Down, Left, Right, Tab };

struct KeyPress {
  Key key = Key::Other;
  bool control = false;
  bool shift = false;
  bool alt = false;  // Alt, Meta or the Windows key
};

// A key on the focused tab of page `tab`: Return and Space choose that page,
// Up and Left the page before, Down and Right the page after, none past the
// first or last (as in a tab bar). With Control or Alt held, or another key,
// none: the key is not the tab's.
std::optional<PageId> OnTab(PageId tab, KeyPress press);

// A key anywhere in the window while page `shown` shows: Ctrl+Tab the next
// page, Ctrl+Shift+Tab the one before, round the ends. Any other key, none.
std::optional<PageId> InWindow(PageId shown, KeyPress press);

}  // namespace tarvelo::navigation
