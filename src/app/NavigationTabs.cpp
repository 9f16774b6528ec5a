/*
 * Puts a focusable widget over each navigation entry and maps its key presses, through
 * navigation::OnTab, into a Chosen page that NavigationTabs passes on as PageChosen.
 * NavigationTabs creates one tab per kPages entry, chains them in tab order and adds Ctrl+Tab
 * shortcuts that ask navigation::InWindow for the next or previous page. Cycle works from
 * current_, which only ShowCurrent changes, so the window must report each page it shows for
 * cycling and the tabs' selected state to stay right.
 */
#include "app/NavigationTabs.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

#include "common/Navigation.h"
#include "widgets/Twips.h"

namespace tarvelo {

NavigationTab::NavigationTab(QWidget* parent, PageId page, const QRect& rect) : QWidget(parent), page_(page) {
  setObjectName(QString("Tab%1").arg(InfoOf(page).image + 5));  // TabState, TabProcess, ...
  setGeometry(rect);
  setFocusPolicy(Qt::StrongFocus);
  // Clicks pass through to the entry's pictures and caption below, so this widget gets focus by
  // keyboard or by setFocus.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(InfoOf(page).caption);
}

void NavigationTab::SetCurrent(bool current) {
  // The early return keeps assistive tools from hearing of a selection change that did not happen.
  if (current_ == current) return;
  current_ = current;
  QAccessible::State state;
  state.selected = true;
  QAccessibleStateChangeEvent event(this, state);
  QAccessible::updateAccessibility(&event);
}

namespace {

navigation::Key KeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return navigation::Key::Return;
    case Qt::Key_Space: return navigation::Key::Space;
    case Qt::Key_Up: return navigation::Key::Up;
    case Qt::Key_Down: return navigation::Key::Down;
    case Qt::Key_Left: return navigation::Key::Left;
    case Qt::Key_Right: return navigation::Key::Right;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return navigation::Key::Tab;
    default: return navigation::Key::Other;
  }
}

}  // namespace

void NavigationTab::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // Alt and Meta both set the same third flag.
  const navigation::KeyPress press{KeyOf(event->key()), (modifiers & Qt::ControlModifier) != 0,
                                   (modifiers & Qt::ShiftModifier) != 0,
                                   (modifiers & (Qt::AltModifier | Qt::MetaModifier)) != 0};
  const std::optional<PageId> page = navigation::OnTab(page_, press);
  // Keys that OnTab turns into no page go to the base handler, so the widget does not accept them.
  if (!page) {
    QWidget::keyPressEvent(event);
    return;
  }
  emit Chosen(*page);
  event->accept();
}

void NavigationTab::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;  // otherwise the entry's own pictures show through
  QPainter painter(this);
  QPen pen(Qt::white, 1, Qt::DotLine);
  pen.setCosmetic(true);
  painter.setPen(pen);
  // The cosmetic pen stays one device pixel wide at any scale, and the 2.5 inset puts it on pixel
  // centres inside the edges: on a 100-wide tab the frame runs from 2.5 to 97.5.
  painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
}

void NavigationTab::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // paintEvent draws only while focused, so each focus change needs a repaint to show or clear the
  // frame.
  update();
}

void NavigationTab::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

NavigationTabs::NavigationTabs(QWidget& window) : QObject(&window), window_(window) {
  setObjectName("NavigationTabs");
  for (const PageInfo& info : kPages) {
    auto* tab = new NavigationTab(&window, info.id,
                                  widgets::TwipsRect(kNavigationLeft, info.imageTop, kNavigationWidth, kNavigationHeight));
    tab->raise();  // over the entry's pictures and caption
    connect(tab, &NavigationTab::Chosen, this, &NavigationTabs::PageChosen);
    // Stored by IndexOf rather than by loop position, so Tab(page) finds the right widget whatever
    // the order of kPages.
    tabs_[IndexOf(info.id)] = tab;
  }
  // Tab moves through them in page order.
  for (std::size_t i = 1; i < kPageCount; ++i) QWidget::setTabOrder(tabs_[i - 1], tabs_[i]);
  // current_ starts at State, so that tab is marked before any page is reported.
  tabs_[IndexOf(current_)]->SetCurrent(true);

  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab)}) {
    auto* shortcut = new QShortcut(keys, &window);
    connect(shortcut, &QShortcut::activated, this, [this] { Cycle(false); });
  }
  // With Shift held, X11 reports Tab as Backtab.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
    auto* shortcut = new QShortcut(keys, &window);
    connect(shortcut, &QShortcut::activated, this, [this] { Cycle(true); });
  }
}

void NavigationTabs::ShowCurrent(PageId page) {
  // This is checked before the change: focusWidget can name a tab even while the window is
  // inactive, and hasFocus is true only while it actually holds the keyboard focus.
  const bool tabFocused = window_.focusWidget() != nullptr && window_.focusWidget()->hasFocus() &&
                          qobject_cast<NavigationTab*>(window_.focusWidget()) != nullptr;
  current_ = page;
  for (NavigationTab* tab : tabs_) tab->SetCurrent(tab->Page() == page);
  if (tabFocused) Tab(page)->setFocus(Qt::TabFocusReason);
}

void NavigationTabs::Cycle(bool back) {
  // Asks for a page as if Ctrl+Tab were pressed, with Shift standing for back; when InWindow gives
  // no page, nothing is emitted.
  if (const std::optional<PageId> page = navigation::InWindow(current_, {navigation::Key::Tab, true, back})) {
    emit PageChosen(*page);
  }
}

}  // namespace tarvelo
