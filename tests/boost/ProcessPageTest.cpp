// The "1 - Speed up process" page inside the main window, on fakes.
#include "boost/ProcessPage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include <QHeaderView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "app/FormTarvelo.h"
#include "app/StatusPage.h"
#include "memory/MemoryPage.h"
#include "button/Command.h"
#include "platform/fake/FakePlatform.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboList.h"
#include "widgets/Label.h"
#include "widgets/ListView.h"

namespace tarvelo {
namespace {

using platform::PriorityClass;

// Each test sets up the fake windows, priorities and settings first and only then calls Start,
// because the form reads them during Load.
class ProcessPageTest : public ::testing::Test {
 protected:
  platform::fake::FakePlatform fake;
  std::unique_ptr<FormTarvelo> form;

  // Start may run several times in one test; resetting the unique_ptr destroys the previous form
  // and builds a new one on the same fake.
  void Start() {
    form = std::make_unique<FormTarvelo>(fake.platform);
    ASSERT_TRUE(form->Load());
  }
  // Its controls come with the first showing; the page's logic ran before.
  ProcessPage& Page() {
    // Called on every access, so Page works whether or not the page has been shown yet.
    form->BuildPage(PageId::Process);
    return *form->PictureProcess;
  }
  StatusPage& Status() { return *form->PictureState; }
  void AddWindow(platform::WindowHandle window, std::string title, platform::ProcessId pid) {
    // The process starts at Normal, so both a boost and its later undoing show up in classes.
    fake.windows->windows[window] = {std::move(title), pid};
    fake.priorities->classes[pid] = PriorityClass::Normal;
  }
  // Emits the timeout signal synchronously, so a tick runs at once without waiting 900 ms and
  // whether or not the timer is active.
  void Tick() { QMetaObject::invokeMethod(form->TimerProcess, "timeout", Qt::DirectConnection); }
  QStringList Row(int row) {
    QStringList texts;
    // The four columns are number, time, target and priority.
    for (int column = 0; column < 4; ++column) texts << Page().ListViewHistory->Text(row, column);
    return texts;
  }
};

TEST_F(ProcessPageTest, ControlsAtTheirPlacesWithTheirTexts) {
  Start();
  ProcessPage& page = Page();
  EXPECT_EQ(page.objectName(), "PictureProcess");
  EXPECT_EQ(page.geometry(), QRect(256, 144, 521, 385));
  const struct {
    const char* name;
    QString text;
    QPoint pos;
  } labels[] = {
      {"Label12", "The first way - increase the priority of processes - Speed up process", {24, 8}},
      {"Label10",
       "The higher priority,the more system resources the process will obtain and faster it will run.This fuction "
       "can adjust the process priority intelligently, increase the priority of active processes and reduce the "
       "priority of the inactive process automatically .",
       {24, 32}},
      {"Label3", "Speed up level:", {104, 128}},
      {"Label37", "Above Normal level can speed up 10%-20%,High level can speed up 20%-30%", {104, 152}},
      {"Label28", "Speed up count:", {76, 184}},
      {"LabelImprovedCount", "None", {176, 184}},
      {"Label11", "Now speeding up:", {69, 200}},
      {"LabelNowImproveProcess", "None", {176, 200}},
      {"Label13", "Log:", {24, 232}},
  };
  for (const auto& l : labels) {
    // findChild searches recursively, so labels nested inside other widgets of the page are found
    // too.
    auto* label = page.findChild<QLabel*>(l.name);
    ASSERT_NE(label, nullptr) << l.name;
    EXPECT_EQ(label->text(), l.text) << l.name;
    EXPECT_EQ(label->pos(), l.pos) << l.name;
  }
  EXPECT_EQ(page.CheckNowImproveProcess->text(), "Enable speed up process");
  EXPECT_EQ(page.CheckNowImproveProcess->geometry(), QRect(80, 104, 193, 17));
  EXPECT_EQ(page.ComboSpeed->geometry(), QRect(200, 128, 121, 20));
  ASSERT_EQ(page.ComboSpeed->count(), 2);
  EXPECT_EQ(page.ComboSpeed->itemText(0), "Above Normal");
  EXPECT_EQ(page.ComboSpeed->itemText(1), "High");

  widgets::ListView* log = page.ListViewHistory;
  EXPECT_EQ(log->geometry(), QRect(26, 249, 432, 120));
  const QStringList headers{"NO.", "Time", "Target", "Priority"};
  // These widths add up to 687, wider than the 432-pixel list.
  const int widths[] = {71, 118, 329, 169};
  ASSERT_EQ(log->columnCount(), 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(log->headerItem()->text(c), headers[c]);
    EXPECT_EQ(log->columnWidth(c), widths[c]) << c;
  }
  // The booster is off by default, so nothing has been logged.
  EXPECT_EQ(log->RowCount(), 0);
}

TEST_F(ProcessPageTest, StoredSettingsGoOntoTheControlsWithoutBeingWritten) {
  const struct {
    const char* enabled;
    const char* speed;
    bool checked;
    const char* level;
  } cases[] = {
      {"1", "High", true, "High"},
      {"0", "Above Normal", false, "Above Normal"},
      {nullptr, nullptr, false, "Above Normal"},  // no file, no keys
      {"yes", "Highest", false, "Above Normal"},
      {"2", "high", false, "Above Normal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.enabled ? c.enabled : "(none)") + " / " + (c.speed ? c.speed : "(none)"));
    // Each case starts from an empty store and an empty write log, so only its own keys are seen.
    fake.settings->values.clear();
    fake.settings->writes.clear();
    if (c.enabled) fake.settings->Set("Process", "EnableImproveProcess", c.enabled);
    if (c.speed) fake.settings->Set("Process", "ImproveSpeed", c.speed);
    // Only exactly "1" checks the box and only exactly "High" selects High; "yes", "2", "Highest"
    // and "high" all fall back to the defaults.
    Start();
    EXPECT_EQ(Page().CheckNowImproveProcess->isChecked(), c.checked);
    EXPECT_EQ(Page().ComboSpeed->Text(), c.level);
    // Loading never writes back, even when a stored value was unreadable and a default took its
    // place.
    EXPECT_TRUE(fake.settings->writes.empty());
  }
}

TEST_F(ProcessPageTest, ChangingAControlWritesItsSetting) {
  Start();
  form->ShowPage(PageId::Process);
  // The window must be exposed before mouse clicks can reach the check box.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  widgets::CheckBox* check = Page().CheckNowImproveProcess;
  // Two clicks turn the booster on and then off, so two writes are expected.
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  // Down moves from Above Normal at index 0 to High, and Up moves back, each writing its text.
  QTest::keyClick(Page().ComboSpeed, Qt::Key_Down);
  QTest::keyClick(Page().ComboSpeed, Qt::Key_Up);
  using Write = std::pair<std::string, std::string>;
  EXPECT_EQ(fake.settings->writes, (std::vector<Write>{{"Process.EnableImproveProcess", "1"},
                                                       {"Process.EnableImproveProcess", "0"},
                                                       {"Process.ImproveSpeed", "High"},
                                                       {"Process.ImproveSpeed", "Above Normal"}}));
  // A lower-case section and key still find the stored value, so lookups ignore case.
  EXPECT_EQ(fake.settings->GetString("process", "improvespeed", "", 254), "Above Normal");
}

TEST_F(ProcessPageTest, StartUpTickAndTimerTicksShowEachBoost) {
  fake.settings->Set("Process", "EnableImproveProcess", "1");
  fake.settings->Set("Process", "ImproveSpeed", "High");
  AddWindow(0x10, "Editor", 10);
  AddWindow(0x20, "Browser", 20);
  fake.windows->front = 0x10;
  platform::fake::FakeSchedulerStats& stats = *fake.schedulerStats;
  // Editor's process gets an entry with empty figures, the starting point its first measurement is
  // taken from.
  stats.processes[10] = {{10, {}}};
  Start();

  // Start-up boosted the window in front before the window showed.
  EXPECT_EQ(form->TimerProcess->interval(), 900);
  ASSERT_EQ(Page().ListViewHistory->RowCount(), 1);
  // The row number carries a leading space.
  EXPECT_EQ(Row(0)[0], " 1");
  EXPECT_FALSE(Row(0)[1].isEmpty());
  EXPECT_EQ(Row(0)[2], "Editor");
  EXPECT_EQ(Row(0)[3], "High");
  EXPECT_EQ(Page().LabelNowImproveProcess->text(), "Editor");
  EXPECT_EQ(Page().LabelImprovedCount->text(), "1");
  EXPECT_EQ(Status().LabelStateNowImproving->text(), "Editor");
  EXPECT_EQ(Status().LabelSpeed->text(), "0%") << "the previous text until the figure is measured";
  EXPECT_EQ(fake.priorities->classes.at(10), PriorityClass::High);

  Tick();
  // The same window is still in front, so the tick adds no second row.
  EXPECT_EQ(Page().ListViewHistory->RowCount(), 1);
  // Two seconds on: the machine stalled half the time, Editor never waited.
  stats.now += 2'000'000'000;
  stats.stallUs = 1'000'000;
  stats.processes[10] = {{10, {500'000'000, 0}}};
  Tick();
  // With the stall from above and Editor waiting for none of it, the figure reads 100%.
  EXPECT_EQ(Status().LabelSpeed->text(), "100%");
  EXPECT_TRUE(Status().LabelSpeed->toolTip().startsWith("How much less the program in front waited for a processor"))
      << "the figure says what it measures";

  fake.windows->front = 0x20;
  // The new level applies only to boosts made after it, here Browser's.
  QTest::keyClick(Page().ComboSpeed, Qt::Key_Up);  // Above Normal from now on
  Tick();
  ASSERT_EQ(Page().ListViewHistory->RowCount(), 2);
  EXPECT_EQ(Row(1)[0], " 2");
  EXPECT_EQ(Row(1)[2], "Browser");
  EXPECT_EQ(Row(1)[3], "Above Normal");
  EXPECT_EQ(Page().LabelImprovedCount->text(), "2");
  EXPECT_EQ(Status().LabelSpeed->text(), "100%") << "kept until Browser's figure is measured";
  stats.now += 2'000'000'000;
  Tick();
  // Browser has no entry in the stats, so its figure cannot be taken and the old text stays.
  EXPECT_EQ(Status().LabelSpeed->text(), "100%") << "Browser cannot be measured: no new figure";
  // Boosting Browser put Editor back to Normal, so only one process is raised at a time.
  EXPECT_EQ(fake.priorities->classes.at(10), PriorityClass::Normal);
  EXPECT_EQ(fake.priorities->classes.at(20), PriorityClass::AboveNormal);
}

TEST_F(ProcessPageTest, TitlesAreShownAsTheirCharactersNeverAsMarkup) {
  fake.settings->Set("Process", "EnableImproveProcess", "1");
  // The title holds tags, an ampersand and a non-ASCII letter, each of which markup would alter or
  // hide.
  const QString title = "<b>x</b> & <img src=y> \u00e9";
  AddWindow(0x10, title.toStdString(), 10);
  fake.windows->front = 0x10;
  Start();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  for (widgets::Label* label : {Page().LabelNowImproveProcess, Status().LabelStateNowImproving}) {
    EXPECT_EQ(label->text(), title) << label->objectName().toStdString();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
  QTextDocument tooltip;
  // The tooltip is parsed as HTML; getting the title back unchanged means it was escaped rather
  // than passed through as markup.
  tooltip.setHtml(Page().LabelNowImproveProcess->toolTip());
  EXPECT_EQ(tooltip.toPlainText(), title);
  EXPECT_EQ(Row(0)[2], title);
}

TEST_F(ProcessPageTest, OffStaysQuietAndTheStatusPageKeepsNone) {
  AddWindow(0x10, "Editor", 10);
  fake.windows->front = 0x10;
  Start();
  // The booster is off by default, so a tick logs nothing and records no priority change.
  Tick();
  EXPECT_EQ(Page().ListViewHistory->RowCount(), 0);
  EXPECT_EQ(Page().LabelNowImproveProcess->text(), "None");
  EXPECT_EQ(Status().LabelStateNowImproving->text(), "None");
  EXPECT_EQ(Status().LabelSpeed->text(), "0%");
  EXPECT_TRUE(fake.priorities->changes.empty());
}

// Off, a tick does nothing at all: the timer rests instead of waking the
// program every 900 ms, and runs while the booster is on or its last boost
// left work (the figure under measurement, a change the system made wait).
TEST_F(ProcessPageTest, TheTimerRestsWhileItsTicksCanDoNothing) {
  AddWindow(0x10, "Editor", 10);
  fake.windows->front = 0x10;
  platform::fake::FakeSchedulerStats& stats = *fake.schedulerStats;
  stats.processes[10] = {{10, {}}};
  Start();
  QTimer* timer = form->TimerProcess;
  // Off at start, so the timer has not been started.
  EXPECT_FALSE(timer->isActive());

  widgets::CheckBox* check = Page().CheckNowImproveProcess;
  // click() toggles the box directly, without a mouse event or an exposed window.
  check->click();
  ASSERT_TRUE(timer->isActive()) << "turned on, the ticks come again";
  // Set to the wait for the next tick in step (Qt's coarse timer may then
  // fall due up to 5 % later).
  EXPECT_GE(timer->interval(), 1);
  EXPECT_LE(timer->interval(), 900);
  Tick();
  // Only the first interval is shortened to fall in step; after that the timer runs at 900 ms.
  EXPECT_EQ(timer->interval(), 900) << "back at its pace after the first tick";
  ASSERT_EQ(Page().ListViewHistory->RowCount(), 1);

  check->click();
  EXPECT_TRUE(timer->isActive()) << "off, it ticks on while Editor's figure is measured";
  stats.now += 2'000'000'000;
  stats.stallUs = 1'000'000;
  stats.processes[10] = {{10, {500'000'000, 0}}};
  Tick();
  EXPECT_EQ(Status().LabelSpeed->text(), "100%");
  // Once the figure is measured and nothing else is pending, the timer stops.
  EXPECT_FALSE(timer->isActive());

  // From here priority changes are held waiting instead of being applied at once.
  fake.priorities->deferredWaiting = true;
  check->click();
  // Turning the booster on and off again leaves a change waiting, which keeps the timer running
  // although the booster is off.
  check->click();
  EXPECT_TRUE(timer->isActive()) << "off, it ticks on while a change waits";
  const int completions = fake.priorities->deferredCompletions;
  fake.priorities->deferredWaiting = false;
  Tick();
  // The tick completes exactly one waiting change, after which the timer has nothing left to do
  // and stops.
  EXPECT_EQ(fake.priorities->deferredCompletions, completions + 1);
  EXPECT_FALSE(timer->isActive());
  // The on-off pair added no row to the log.
  EXPECT_EQ(Page().ListViewHistory->RowCount(), 1);
}

// A timer that rested starts again on the moments of one that never stopped.
TEST(ProcessPageLogicTest, WaitInStepLandsOnTheTicksOfTheTimerSinceItsStart) {
  using namespace std::chrono_literals;
  // Any fixed start works; only the distances from it matter.
  const ProcessPageLogic::Clock::time_point start{100s};
  const struct {
    std::chrono::milliseconds sinceStart;
    std::chrono::milliseconds wait;
  } cases[] = {{0ms, 900ms}, {1ms, 899ms}, {899ms, 1ms}, {900ms, 900ms}, {9450ms, 450ms}, {3'600'001ms, 899ms}};
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessPageLogic::WaitInStep(start, start + c.sinceStart), c.wait) << c.sinceStart.count();
  }
  // 50 ms before start, the wait is those 50 ms plus the 900 to the first tick.
  EXPECT_EQ(ProcessPageLogic::WaitInStep(start, start - 50ms), 950ms) << "the first tick is 900 ms after start";
}

TEST_F(ProcessPageTest, NoticeSaysWhatToDoWhileEnabledWithoutTheRight) {
  // The process may not raise priorities, the case the notice exists for.
  fake.priorities->mayRaise = false;
  Start();
  form->ShowPage(PageId::Process);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  widgets::Label* notice = Page().LabelBoostNotice;
  EXPECT_FALSE(notice->isVisible()) << "nothing to say while the booster is off";
  widgets::CheckBox* check = Page().CheckNowImproveProcess;
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  EXPECT_TRUE(notice->isVisible());
  // Nothing can be granted here: what would make it possible, and no button.
  EXPECT_TRUE(notice->text().contains("CAP_SYS_NICE"));
  EXPECT_TRUE(notice->text().contains("tarvelo-priv"));
  EXPECT_TRUE(notice->text().contains("as root"));
  // No grant command is configured, so there is no Allow button to offer.
  EXPECT_FALSE(Page().CommandAllow->isVisible());
  // Clear of the controls around it.
  for (QWidget* other : std::initializer_list<QWidget*>{check, Page().ComboSpeed, Page().Label37, Page().Label10}) {
    EXPECT_FALSE(notice->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    EXPECT_FALSE(Page().CommandAllow->geometry().intersects(other->geometry())) << other->objectName().toStdString();
  }
  EXPECT_FALSE(Page().CommandAllow->geometry().intersects(notice->geometry()));
  EXPECT_LE(notice->geometry().right(), Page().width());
  EXPECT_LE(Page().CommandAllow->geometry().right(), Page().width());
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  EXPECT_FALSE(notice->isVisible());

  // With the right, or with a user manager that can weight units, there is nothing to say.
  fake.unitWeights->available = true;
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  EXPECT_FALSE(notice->isVisible());
  // Turned off before the next case, so that case's click turns it back on.
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  fake.unitWeights->available = false;
  fake.priorities->mayRaise = true;
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  EXPECT_FALSE(notice->isVisible());
  EXPECT_FALSE(Page().CommandAllow->isVisible());
}

TEST_F(ProcessPageTest, AllowIsOfferedWhereTheRightCanBeGrantedAndARefusalChangesNothing) {
  fake.priorities->mayRaise = false;
  // A stand-in pkexec that refuses, as when the user cancels the password dialog.
  testing::TempDir bin;
  // The script exits 126 and is put first on PATH, so "pkexec" in the grant command runs it
  // instead.
  testing::WriteFile(bin.File("pkexec"), "#!/bin/sh\nexit 126\n");
  ::chmod(bin.File("pkexec").c_str(), 0755);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray(bin.Path().c_str()) + ":" + path);
  // A configured grant command is what makes Allow appear.
  fake.privileges->grantCommand = {"pkexec", "/bin/true"};
  fake.settings->Set("Process", "EnableImproveProcess", "1");
  Start();
  form->ShowPage(PageId::Process);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_TRUE(Page().LabelBoostNotice->isVisible());
  EXPECT_TRUE(Page().LabelBoostNotice->text().contains(QString::fromUtf8("\"Allow\u2026\"")));
  ASSERT_TRUE(Page().CommandAllow->isVisible());
  EXPECT_EQ(Page().CommandAllow->Caption(), QString::fromUtf8("Allow\u2026"));

  testing::ShownMessage message;
  {
    // The watcher records the text of the message box shown during the click and stops when the
    // block ends.
    const auto watcher = testing::ShownMessage::Record(message);
    emit Page().CommandAllow->Click();
  }
  // PATH is restored before the checks so later tests find the usual pkexec.
  qputenv("PATH", path);
  EXPECT_EQ(message.text, "The right was not given. Nothing was changed.");
  EXPECT_TRUE(Page().LabelBoostNotice->isVisible());
  EXPECT_TRUE(Page().CommandAllow->isVisible());
  // A refused grant leaves no priority changed.
  EXPECT_TRUE(fake.priorities->changes.empty());
}

// An administrator gives or takes the helper's right while Tarvelo runs: the
// page says so when it is shown, after a boost was tried, and after a release.
TEST_F(ProcessPageTest, TheNoticeFollowsTheRightWhenItChangesOutsideTheProgram) {
  const std::string setcap = "setcap cap_sys_nice+ep /usr/libexec/tarvelo/tarvelo-priv";
  fake.priorities->mayRaise = false;
  fake.privileges->grantCommand = {"pkexec", "/usr/libexec/tarvelo/tarvelo-grant"};
  // This command is the text the notice shows when nothing can be granted from inside the program.
  fake.privileges->byHand = setcap;
  fake.settings->Set("Process", "EnableImproveProcess", "1");
  Start();
  form->ShowPage(PageId::Process);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  widgets::Label* notice = Page().LabelBoostNotice;
  ASSERT_TRUE(notice->isVisible());
  ASSERT_TRUE(Page().CommandAllow->isVisible());

  // Given by hand: the page shown again says nothing.
  fake.priorities->mayRaise = true;
  fake.privileges->grantCommand.clear();
  // Switching away and back makes the page check the right again.
  form->ShowPage(PageId::Memory);
  form->ShowPage(PageId::Process);
  EXPECT_FALSE(notice->isVisible());
  EXPECT_FALSE(Page().CommandAllow->isVisible());

  // Taken away, and the helper can no longer be trusted with it: the next
  // boost fails, and the page says what an administrator can run.
  fake.priorities->mayRaise = false;
  AddWindow(0x10, "Editor", 10);
  // Boosting Editor's process now fails, as it would once the right is gone.
  fake.priorities->denied.insert(10);
  fake.windows->front = 0x10;
  Tick();
  // A failed boost adds no row.
  ASSERT_EQ(Page().ListViewHistory->RowCount(), 0);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), QString::fromUtf8(BoostNotice::kByHand.data(), BoostNotice::kByHand.size()) +
                                QString::fromStdString(setcap));
  // The grant command was cleared above, so no button returns.
  EXPECT_FALSE(Page().CommandAllow->isVisible());

  // Given again, and a release is what comes next.
  fake.priorities->mayRaise = true;
  form->ShowPage(PageId::Memory);
  testing::ShownMessage message;
  {
    const auto watcher = testing::ShownMessage::Record(message);
    // Freeing memory on the Memory page is the release that follows the right being given again.
    form->BuildPage(PageId::Memory);
    emit form->PictureMemory->CommandFreeMemory->Click();
  }
  // The Process page itself is hidden while Memory is shown, so the notice is checked only
  // relative to its page.
  EXPECT_FALSE(notice->isVisibleTo(&Page()));
}

TEST_F(ProcessPageTest, ABoostThatChangedNothingLeavesEveryLabelAsItWas) {
  fake.settings->Set("Process", "EnableImproveProcess", "1");
  AddWindow(0x10, "Someone else's", 10);
  // The boost of this process is refused, so nothing about it may be shown as boosted.
  fake.priorities->denied.insert(10);
  fake.windows->front = 0x10;
  Start();
  EXPECT_EQ(Page().ListViewHistory->RowCount(), 0);
  EXPECT_EQ(Page().LabelImprovedCount->text(), "None");
  EXPECT_EQ(Page().LabelNowImproveProcess->text(), "None");
  EXPECT_EQ(Status().LabelStateNowImproving->text(), "None");
  // The figure keeps its starting text, since no boost took place to measure.
  EXPECT_EQ(Status().LabelSpeed->text(), "0%");
}

TEST_F(ProcessPageTest, NoticeSaysWhyTheWindowInFrontCannotBeSeenAndFollowsItAtTicks) {
  // The reason holds tags, which must appear as typed.
  fake.windows->unseen = "To see the window in front, enable <b>the</b> extension.";
  fake.priorities->mayRaise = false;
  Start();
  form->ShowPage(PageId::Process);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  widgets::Label* notice = Page().LabelBoostNotice;
  widgets::CheckBox* check = Page().CheckNowImproveProcess;
  EXPECT_FALSE(notice->isVisible()) << "nothing to say while the booster is off";
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  EXPECT_TRUE(notice->isVisible());
  // Before the missing right, and as plain text.
  EXPECT_EQ(notice->text(), QString::fromStdString(fake.windows->unseen));
  EXPECT_EQ(notice->textFormat(), Qt::PlainText);

  // The window can be seen again (the extension was enabled): the right is
  // still missing, and the page says so from the next tick on.
  fake.windows->unseen.clear();
  // The notice is worked out again at each tick, not only on clicks or page changes.
  Tick();
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->text().contains("CAP_SYS_NICE"));
  fake.priorities->mayRaise = true;
  fake.windows->unseen = "The booster cannot see the window in front on this Wayland desktop.";
  Tick();
  // The right is there now, but the unseen window is reason enough to show the notice again.
  EXPECT_EQ(notice->text(), QString::fromStdString(fake.windows->unseen));
  fake.windows->unseen.clear();
  Tick();
  // With the right present and the window visible, nothing is left to say and the notice hides.
  EXPECT_FALSE(notice->isVisible());
}

}  // namespace
}  // namespace tarvelo
