/*
 * Drives the CPU page of the main form through its widgets on a fake platform. It covers the
 * process list and its icons, the limit dialog opened by the page's limit button, the three limit
 * slots, and the timer that keeps the limited count current on the CPU and State pages. Clicks are
 * emitted as signals, and a modal watcher acts on each dialog while its modal loop runs. The fake
 * records the caps set and lifted, so tests check both the widgets and what reached the platform.
 */
#include "cpulimit/CpuPage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/FormTarvelo.h"
#include "app/StatusPage.h"
#include "button/Command.h"
#include "cpulimit/CpuLimitControl.h"
#include "cpulimit/FormSetProcessCpuPercent.h"
#include "platform/fake/FakePlatform.h"
#include "support/ModalWatcher.h"
#include "widgets/Label.h"
#include "widgets/ListView.h"

namespace tarvelo {
namespace {

// The fixture's process table has a kernel thread without modules and four programs with paths,
// and the form is loaded before each test.
class CpuPageTest : public ::testing::Test {
 protected:
  CpuPageTest() {
    fake.processes->processes = {{2, "kthreadd"}, {10, "Editor"}, {20, "viewer"}, {30, "player"}, {40, "shell"}};
    fake.processes->modules = {{10, {"/Opt/Editor"}}, {20, {"/usr/bin/viewer"}}, {30, {"/usr/bin/player"}},
                               {40, {"/usr/bin/shell"}}};
    form.Load();
  }
  // Builds the CPU page on demand, since it is built only when first shown, so tests can reach its
  // widgets from any page.
  CpuPage& Page() {
    form.BuildPage(PageId::CPU);  // built when first shown
    return *form.PictureCPU;
  }
  widgets::ListView& List() { return *Page().ListViewProcesses; }
  void Select(int row) { List().setCurrentItem(List().topLevelItem(row)); }
  // Invokes the timer's timeout directly and synchronously, so a tick runs at once, even while the
  // timer is stopped.
  void TickTimerCPU() { QMetaObject::invokeMethod(form.TimerCPU, "timeout", Qt::DirectConnection); }

  // Opens the dialog for a row and runs `act` on it once it shows.
  void WithDialog(int row, const std::function<void(FormSetProcessCpuPercent&)>& act) {
    Select(row);
    // The watcher must exist before the click, because the click opens the dialog modally and
    // returns only once the dialog closes.
    testing::ModalWatcher<FormSetProcessCpuPercent> watcher(act);
    emit Page().CommandLimitProcessCPU->Click();
    EXPECT_TRUE(watcher.Seen()) << "the dialog showed";
  }
  void Limit(int row, int percent) {
    WithDialog(row, [&](FormSetProcessCpuPercent& d) {
      d.SliderPercent->setValue(percent);
      emit d.CommandOK->Click();
    });
  }

  // The platform is declared before the form so that it is constructed first and destroyed after
  // the form, which is built on fake.platform.
  platform::fake::FakePlatform fake;
  FormTarvelo form{fake.platform};
};

TEST_F(CpuPageTest, StartUpListsTheProcessesWithAPathAndTheirIcons) {
  // The columns hold the 1-based row number, the pid, the name and the limit. Pid 2 has no modules
  // and is left out, so four rows show.
  ASSERT_EQ(List().RowCount(), 4);  // the kernel thread has no modules
  EXPECT_EQ(List().Text(0, 0), "1");
  EXPECT_EQ(List().Text(0, 1), "10");
  EXPECT_EQ(List().Text(0, 2), "Editor");
  EXPECT_EQ(List().Text(3, 0), "4");
  EXPECT_EQ(List().topLevelItem(0)->data(0, Qt::UserRole).toString(), "P2");
  EXPECT_FALSE(List().topLevelItem(0)->icon(0).isNull()) << "a generic program picture where none is known";
  EXPECT_EQ(Page().ImageListProcesses.size(), 4);
  emit Page().CommandRefreshProcess->Click();
  EXPECT_EQ(List().RowCount(), 4);
  // A refresh reuses the icons already in the image list instead of adding them again.
  EXPECT_EQ(Page().ImageListProcesses.size(), 4) << "no image twice";
  EXPECT_TRUE(Page().Label21->text().endsWith('\r'));
  EXPECT_EQ(Page().CommandLimitProcessCPU->geometry().size(), QSize(97, 25));
}

TEST_F(CpuPageTest, NamesShowTheirControlAndBidiCharactersAsPlaceholders) {
  const std::string spoof = "photo\xE2\x80\xAEgpj.exe";  // would read "photo.exe.jpg"
  const std::string broken = "two\nlines\x1B[0m";
  fake.processes->processes = {{50, spoof}, {60, broken}, {70, "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA"}};
  fake.processes->modules = {{50, {"/opt/" + spoof}}, {60, {"/opt/" + broken}},
                             {70, {"/opt/\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA"}}};
  emit Page().CommandRefreshProcess->Click();
  ASSERT_EQ(List().RowCount(), 3);
  // Each control or bidi character, the newline and the escape byte included, becomes the same
  // placeholder sequence, while the text around it, such as "[0m", is kept.
  EXPECT_EQ(List().Text(0, 2), QString::fromUtf8("photo\xEF\xBF\xBDgpj.exe"));
  EXPECT_EQ(List().Text(1, 2), QString::fromUtf8("two\xEF\xBF\xBDlines\xEF\xBF\xBD[0m"));
  EXPECT_EQ(List().Text(2, 2), QString::fromUtf8("\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA")) << "Hebrew letters stay";
  // The limit dialog shows the path the same way.
  WithDialog(0, [](FormSetProcessCpuPercent& d) {
    EXPECT_EQ(d.LabelProcessPath->text(), QString::fromUtf8("/opt/photo\xEF\xBF\xBDgpj.exe"));
    emit d.CommandCancel->Click();
  });
}

// Pictures are looked up by path and a flag. Only viewer's path has one, so only its row takes it,
// keeping the corner pixel's zero alpha.
TEST_F(CpuPageTest, ShellPicturesBecomeTheRowsIcons) {
  // Where the shell hands out pictures (Windows), a row shows the picture.
  platform::IconPicture picture{16, 16, std::vector<std::uint32_t>(16 * 16, 0xFFC02010u)};
  picture.pixels[0] = 0x00000000u;  // a transparent corner
  fake.icons->pictures[{"/usr/bin/viewer", true}] = picture;
  emit Page().CommandRefreshProcess->Click();
  ASSERT_EQ(List().Text(1, 2), "viewer");
  const QImage image = List().topLevelItem(1)->icon(0).pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(16, 16));
  EXPECT_EQ(image.pixel(8, 8), 0xFFC02010u);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_NE(List().topLevelItem(2)->icon(0).pixmap(16).toImage().pixel(8, 8), 0xFFC02010u)
      << "the other rows keep their own icons";
}

TEST_F(CpuPageTest, NewLimitThenChangeThenRelease) {
  // A row with no limit opens the dialog with its pid and path, the slider at 99, and only OK and
  // Cancel shown.
  WithDialog(0, [](FormSetProcessCpuPercent& d) {
    EXPECT_EQ(d.windowTitle(), "Limit process CPU usage");
    EXPECT_EQ(d.LabelProcessPID->text(), "10");
    // The module path was recorded as "/Opt/Editor", yet the dialog is expected to show it in
    // lower case.
    EXPECT_EQ(d.LabelProcessPath->text(), "/opt/editor");
    EXPECT_EQ(d.SliderPercent->value(), 99);
    EXPECT_TRUE(d.CommandOK->isVisibleTo(&d) && d.CommandCancel->isVisibleTo(&d));
    EXPECT_FALSE(d.CommandModify->isVisibleTo(&d) || d.CommandFree->isVisibleTo(&d));
    d.SliderPercent->setValue(40);
    EXPECT_EQ(d.LabelPercent->text(), "40");
    emit d.CommandOK->Click();
  });
  EXPECT_EQ(List().Text(0, 3), "40%");
  // The limit shows in the row at once; the count labels follow on the next tick.
  TickTimerCPU();
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "1");
  EXPECT_EQ(form.PictureState->LabelStateProcessLimited->text(), "1");

  // A row that is already limited reopens with its percent, and only Modify and Free are shown.
  WithDialog(0, [](FormSetProcessCpuPercent& d) {
    EXPECT_EQ(d.SliderPercent->value(), 40);
    EXPECT_TRUE(d.CommandModify->isVisibleTo(&d) && d.CommandFree->isVisibleTo(&d));
    EXPECT_FALSE(d.CommandOK->isVisibleTo(&d) || d.CommandCancel->isVisibleTo(&d));
    d.SliderPercent->setValue(25);
    emit d.CommandModify->Click();
  });
  EXPECT_EQ(List().Text(0, 3), "25%");

  // Off the two pages that show it the count is not kept up; it is current
  // the moment one of them shows, without waiting for a tick.
  form.ShowPage(PageId::Memory);
  EXPECT_FALSE(form.TimerCPU->isActive());
  WithDialog(0, [](FormSetProcessCpuPercent& d) { emit d.CommandFree->Click(); });
  // Free runs while Memory is showing, so State's label keeps its stale 1 until ShowPage(State)
  // recounts.
  EXPECT_EQ(form.PictureState->LabelStateProcessLimited->text(), "1");
  form.ShowPage(PageId::State);
  EXPECT_EQ(form.PictureState->LabelStateProcessLimited->text(), "0");
  form.ShowPage(PageId::Memory);
  Limit(0, 25);
  form.ShowPage(PageId::CPU);
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "1");

  WithDialog(0, [](FormSetProcessCpuPercent& d) { emit d.CommandFree->Click(); });
  EXPECT_EQ(List().Text(0, 3), "");
  TickTimerCPU();
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "0");
}

TEST_F(CpuPageTest, CancelAndClosingChangeNothing) {
  WithDialog(1, [](FormSetProcessCpuPercent& d) {
    d.SliderPercent->setValue(10);
    emit d.CommandCancel->Click();
  });
  WithDialog(1, [](FormSetProcessCpuPercent& d) { d.close(); });
  EXPECT_EQ(List().Text(1, 3), "");
  TickTimerCPU();
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "0");
}

TEST_F(CpuPageTest, AFourthLimitIsRefused) {
  // Three limits fill every slot, so the next attempt must be refused with a warning box.
  Limit(0, 10);
  Limit(1, 20);
  Limit(2, 30);
  TickTimerCPU();
  EXPECT_EQ(form.PictureState->LabelStateProcessLimited->text(), "3");

  Select(3);
  testing::ShownMessage message;
  // The watcher returned by Record is kept for the rest of the test, so the box shown on the click
  // is recorded.
  const auto watcher = testing::ShownMessage::Record(message);
  emit Page().CommandLimitProcessCPU->Click();
  EXPECT_EQ(message.text, "Can not limit more");
  EXPECT_EQ(message.title, "Tarvelo");
  EXPECT_EQ(message.icon, QMessageBox::Warning);
  EXPECT_EQ(message.buttons, QMessageBox::Ok);
  EXPECT_EQ(List().Text(3, 3), "");
}

TEST_F(CpuPageTest, RefreshFreesTheLimitsOfEndedProcessesAndKeepsTheOthers) {
  Limit(0, 10);  // pid 10
  Limit(1, 20);  // pid 20
  // Index 1 is pid 10, because pid 2 comes first in the table.
  fake.processes->processes.erase(fake.processes->processes.begin() + 1);  // pid 10 ends
  TickTimerCPU();
  // A tick does not drop a process that has only left the table; the refresh is what frees its
  // slot.
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "2") << "counted until the next refresh";
  emit Page().CommandRefreshProcess->Click();
  EXPECT_EQ(List().Text(0, 1), "20");
  EXPECT_EQ(List().Text(0, 3), "20%");
  TickTimerCPU();
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "1");
  // A new process with the ended one's pid gets no limit: its slot is free.
  fake.processes->processes.push_back({10, "Editor"});
  emit Page().CommandRefreshProcess->Click();
  EXPECT_EQ(List().Text(List().RowCount() - 1, 3), "");
}

TEST_F(CpuPageTest, TheDialogPutsCapsIntoForceAndLiftsThem) {
  EXPECT_EQ(fake.cpuLimiter->leftoverCalls, 1) << "the leftovers of a crashed run are lifted at start";
  Limit(0, 40);
  // limits maps each pid to the percent the platform received, so a change replaces the 40 and a
  // free removes the entry.
  EXPECT_EQ(fake.cpuLimiter->limits, (std::map<platform::ProcessId, int>{{10, 40}}));
  WithDialog(0, [](FormSetProcessCpuPercent& d) {
    d.SliderPercent->setValue(25);
    emit d.CommandModify->Click();
  });
  EXPECT_EQ(fake.cpuLimiter->limits, (std::map<platform::ProcessId, int>{{10, 25}}));
  WithDialog(0, [](FormSetProcessCpuPercent& d) { emit d.CommandFree->Click(); });
  EXPECT_TRUE(fake.cpuLimiter->limits.empty());

  Limit(1, 30);
  // ExitProgram is queued to run inside the event loop that exec then enters. exec returning 0
  // shows the program ended normally, with the cap on pid 20 lifted.
  QTimer::singleShot(0, [&] { form.ExitProgram(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(fake.cpuLimiter->limits.empty()) << "the end of the program lifts every cap";
  EXPECT_GE(fake.cpuLimiter->liftAllCalls, 1);
}

TEST_F(CpuPageTest, ARefusedCapTakesNoSlotAndSaysWhy) {
  // With every cap refused as belonging to another user, the OK in Limit leads to a warning, and
  // the row and the count show that no slot was taken.
  fake.cpuLimiter->refusal = platform::CpuLimitError::OtherUser;
  testing::ShownMessage message;
  {
    // The watcher is scoped to the Limit call, so it stops recording before the checks.
    const auto watcher = testing::ShownMessage::Record(message);
    Limit(1, 20);
  }
  EXPECT_TRUE(message.text.startsWith("The CPU limit could not be set: the process belongs to another user"))
      << message.text.toStdString();
  EXPECT_EQ(message.icon, QMessageBox::Warning);
  EXPECT_EQ(List().Text(1, 3), "");
  TickTimerCPU();
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "0");
}

// Where no cap can work at all the page says so when it shows, before a
// process is chosen; the notice goes once caps can work.
TEST_F(CpuPageTest, WhereNoLimitCanWorkThePageSaysSoUpFront) {
  // Page() is first called after availability is turned off, so the page is built while caps
  // cannot work and shows the notice at once.
  fake.cpuLimiter->available = false;
  EXPECT_FALSE(Page().LabelLimitNotice->isHidden());
  EXPECT_EQ(Page().LabelLimitNotice->text(),
            "Limits cannot work here: they need systemd with control groups v2, or Tarvelo run as root.");
  EXPECT_TRUE(Page().LabelLimitNotice->toolTip().startsWith("The CPU limit could not be set: this system"));
  fake.cpuLimiter->available = true;
  // A refresh checks availability again and hides the notice.
  emit Page().CommandRefreshProcess->Click();
  EXPECT_TRUE(Page().LabelLimitNotice->isHidden());
  // The text for a system that is too old names the Windows version it needs.
  EXPECT_EQ(LimitUnavailableText(platform::CpuLimitError::NeedsNewerSystem),
            "Limits cannot work here: they need Windows 8 or later.");
}

TEST_F(CpuPageTest, TheTimerFreesTheSlotOfAnEndedProcess) {
  Limit(0, 10);  // pid 10
  Limit(1, 20);  // pid 20
  // Adding pid 10 to ended makes the limiter report its cap as gone. The tick then frees the slot,
  // drops the cap and clears the row.
  fake.cpuLimiter->ended.insert(10);  // ended; its pid may already name another process
  TickTimerCPU();
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "1");
  EXPECT_EQ(fake.cpuLimiter->limits.count(10), 0u);
  EXPECT_EQ(List().Text(0, 3), "") << "the row no longer shows a limit";
  EXPECT_EQ(List().Text(1, 3), "20%");
  // Pid 10 is still in the process table, so the refresh lists it again without the old limit.
  emit Page().CommandRefreshProcess->Click();
  EXPECT_EQ(List().Text(0, 3), "") << "a process under the old pid is not limited";
  EXPECT_EQ(List().Text(1, 3), "20%");
}

// The count is kept up, on the two pages that show it, only while it can
// change: from the first limit set until the counters show 0 again.
TEST_F(CpuPageTest, TheCountTicksOnlyWhileALimitIsHeldOrStillCounted) {
  // The form starts on the State page, one of the two pages that show the count.
  QTimer* timer = form.TimerCPU;
  ASSERT_EQ(form.VisiblePage(), PageId::State);
  EXPECT_FALSE(timer->isActive()) << "no limit: nothing to count";
  Limit(0, 10);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(form.PictureState->LabelStateProcessLimited->text(), "1") << "counted at once";
  // Hiding to the tray stops the timer, and showing the window again restarts it while a limit is
  // held.
  form.HideToTray();
  EXPECT_FALSE(timer->isActive());
  form.showNormal();
  EXPECT_TRUE(timer->isActive());

  fake.cpuLimiter->ended.insert(10);
  // The tick that counts the last freed limit as 0 also stops the timer.
  TickTimerCPU();
  EXPECT_EQ(form.PictureState->LabelStateProcessLimited->text(), "0");
  EXPECT_FALSE(timer->isActive()) << "the last limit freed and counted";

  // Freed by hand off the pages that show the count: counted when one shows.
  Limit(1, 20);
  form.ShowPage(PageId::Memory);
  // Freeing the last limit off those pages leaves the timer stopped, and showing CPU recounts both
  // labels without starting it.
  WithDialog(1, [](FormSetProcessCpuPercent& d) { emit d.CommandFree->Click(); });
  EXPECT_FALSE(timer->isActive());
  form.ShowPage(PageId::CPU);
  EXPECT_EQ(Page().LabelCPULimitedCount->text(), "0");
  EXPECT_EQ(form.PictureState->LabelStateProcessLimited->text(), "0");
  EXPECT_FALSE(timer->isActive());
}

TEST_F(CpuPageTest, LimitWithoutAChosenRowDoesNothing) {
  // Clearing both the selection and the current item leaves no chosen row, so the click opens no
  // modal dialog.
  List().clearSelection();
  List().setCurrentItem(nullptr);
  emit Page().CommandLimitProcessCPU->Click();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CpuPageTest, ExitWhileTheDialogIsOpenEndsTheProgram) {
  int code = -1;
  // The dialog is opened from inside the event loop, so ExitProgram, called while the dialog is
  // modal, can end the loop that exec started.
  QTimer::singleShot(0, [&] {
    WithDialog(0, [&](FormSetProcessCpuPercent&) { form.ExitProgram(); });
  });
  code = QApplication::exec();
  EXPECT_EQ(code, 0);
  // Exiting from the open dialog sets no limit on the row.
  EXPECT_EQ(List().Text(0, 3), "");
}

}  // namespace
}  // namespace tarvelo
