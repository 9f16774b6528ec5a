/*
 * Maps key presses to the page to show, by each page's index in kPages.
 */
#include "common/Navigation.h"

namespace tarvelo::navigation {

namespace {

constexpr int kCount = static_cast<int>(kPageCount);

PageId At(int index) { return kPages[static_cast<std::size_t>(index)].id; }

}  // namespace

std::optional<PageId> OnTab(PageId tab, KeyPress press) {
  if (press.control || press.alt) return std::nullopt;
  const int index = static_cast<int>(IndexOf(tab));
  int to = index;
  switch (press.key) {
    case Key::Return:
    // Return and Space choose the focused tab's own page.
    case Key::Space: return tab;
    case Key::Up:
    case Key::Left: to = index - 1; break;
    case Key::Down:
    case Key::Right: to = index + 1; break;
    default: return std::nullopt;
  }
  if (to < 0 || to >= kCount) return std::nullopt;
  return At(to);
}

std::optional<PageId> InWindow(PageId shown, KeyPress press) {
  if (press.key != Key::Tab || !press.control || press.alt) return std::nullopt;
  // Stepping back adds kCount - 1, which keeps the sum non-negative for %. With 5 pages,
  // Ctrl+Shift+Tab on page 0 gives (0 + 4) % 5 = page 4.
  const int step = press.shift ? kCount - 1 : 1;
  return At((static_cast<int>(IndexOf(shown)) + step) % kCount);
}

}  // namespace tarvelo::navigation
