/*
 * Tests MemoryPage as FormTarvelo builds and drives it against a fake platform. The fixture gives
 * two processes and a trimmer that frees 5 MB per trim, so one release by hand comes to 10 MB. The
 * page's logic and log run from Load onward, but its controls exist only after Page() builds it.
 * The tests drive the memory timer by invoking its timeout directly, after stopping whichever real
 * timer would otherwise add ticks, so each count of ticks is exact.
 */
#include "memory/MemoryPage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/FormTarvelo.h"
#include "button/Command.h"
#include "platform/fake/FakePlatform.h"
#include "support/ModalWatcher.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboList.h"
#include "widgets/Label.h"
#include "widgets/ListView.h"

namespace tarvelo {
namespace {

// Bytes in a megabyte (1024 × 1024).
constexpr std::uint64_t kMB = 1048576;

class MemoryPageTest : public ::testing::Test {
 protected:
  MemoryPageTest() {
    fake.processes->processes = {{1, "init"}, {2, "editor"}};
    fake.memory->status = {4096 * kMB, 1024 * kMB};
    // Each trim frees 5 MB of the process it trims.
    fake.trimmer->resident = {{1, 50 * kMB}, {2, 80 * kMB}};
    // Lowers the resident figure by 5 MB on each trim; with processes 1 and 2 trimmed once each, a
    // release comes to 10 MB.
    fake.trimmer->onTrim = [this](platform::ProcessId pid) { fake.trimmer->resident[pid] -= 5 * kMB; };
  }
  // Its controls come with the first showing; the page's logic ran before.
  MemoryPage& Page() {
    // Page() calls BuildPage every time, so the tests rely on a second build keeping the controls
    // the first one made.
    form.BuildPage(PageId::Memory);
    return *form.PictureMemory;
  }
  void TickTimerMemory(int times) {
    // A direct invocation runs the timeout handlers at once, inside this call, without waiting for
    // the timer.
    for (int i = 0; i < times; ++i) QMetaObject::invokeMethod(form.TimerMemory, "timeout", Qt::DirectConnection);
  }

  // Declared before form, so it is constructed first; members are initialised in declaration
  // order, and form takes fake.platform.
  platform::fake::FakePlatform fake;
  FormTarvelo form{fake.platform};
};

TEST_F(MemoryPageTest, ControlsAtTheirPlaces) {
  ASSERT_TRUE(form.Load());
  EXPECT_EQ(Page().CommandFreeMemory->Caption(), "Release memory now");
  EXPECT_EQ(Page().CommandFreeMemory->geometry(), QRect(104, 136, 233, 33));
  EXPECT_EQ(Page().CheckEnableAutoFreeMemory->text(), "Automatically release memory");
  ASSERT_EQ(Page().ComboInterval->count(), 4);
  EXPECT_EQ(Page().ComboInterval->itemText(3), "10 minute");
  EXPECT_EQ(Page().ListViewMemoryLog->headerItem()->text(2), "Event");
  EXPECT_EQ(Page().Label19->text(), "The third way - Automatically release memory - Speed up memory");
}

TEST_F(MemoryPageTest, SettingsAreLoadedOnceAndWrittenOnEveryChange) {
  fake.settings->Set("Memory", "EnableFreeMemory", "1");
  fake.settings->Set("Memory", "AutoFreeMemoryInterval", "10 minute");
  ASSERT_TRUE(form.Load());
  EXPECT_EQ(Page().CheckEnableAutoFreeMemory->Value(), 1);
  EXPECT_EQ(Page().ComboInterval->Text(), "10 minute");
  EXPECT_TRUE(fake.settings->writes.empty()) << "loading writes nothing back";

  // Clicks inside the check box, turning the loaded 1 into 0 and writing "0".
  QTest::mouseClick(Page().CheckEnableAutoFreeMemory, Qt::LeftButton, {}, QPoint(6, 8));
  // setCurrentIndex does not emit activated, which Qt raises only for user choices, so the test
  // emits it for index 1, "3 minute".
  Page().ComboInterval->setCurrentIndex(1);
  emit Page().ComboInterval->activated(1);
  const std::vector<std::pair<std::string, std::string>> expected = {{"Memory.EnableFreeMemory", "0"},
                                                                     {"Memory.AutoFreeMemoryInterval", "3 minute"}};
  // Exactly two writes, in the order of the changes; loading added none.
  EXPECT_EQ(fake.settings->writes, expected);
}

TEST_F(MemoryPageTest, UnknownStoredIntervalKeepsTheFirstEntry) {
  fake.settings->Set("Memory", "AutoFreeMemoryInterval", "2 minute");
  ASSERT_TRUE(form.Load());
  // "2 minute" is not an entry, so the combo keeps "1 minute", its first entry.
  EXPECT_EQ(Page().ComboInterval->Text(), "1 minute");
}

TEST_F(MemoryPageTest, ReleaseByHandTellsTheFigureThenLogsIt) {
  ASSERT_TRUE(form.Load());
  testing::ShownMessage message;
  int rowsWhileShown = -1;
  // The callback runs while the message is shown, which records how many log rows existed at that
  // moment.
  const auto watcher =
      testing::ShownMessage::Record(message, [&] { rowsWhileShown = Page().ListViewMemoryLog->RowCount(); });
  emit Page().CommandFreeMemory->Click();
  EXPECT_EQ(message.text, "Success! 10 MB memory released.");
  EXPECT_EQ(message.title, "Tarvelo");
  EXPECT_EQ(message.icon, QMessageBox::Information);
  EXPECT_EQ(message.buttons, QMessageBox::Ok);
  EXPECT_EQ(rowsWhileShown, 0) << "the row comes after the message";
  ASSERT_EQ(Page().ListViewMemoryLog->RowCount(), 1);
  EXPECT_EQ(Page().ListViewMemoryLog->Text(0, 0), "1");
  EXPECT_EQ(Page().ListViewMemoryLog->Text(0, 2), "10 MB memory released.");
  // Each process is trimmed once, in process-id order.
  EXPECT_EQ(fake.trimmer->trimmed, (std::vector<platform::ProcessId>{1, 2}));
}

TEST_F(MemoryPageTest, ReleaseThatCouldTrimOnlyItselfSaysWhyAndOffersAllowWhereItCan) {
  ASSERT_TRUE(form.Load());
  fake.trimmer->mayTrimOthers = false;
  // Only process 2 is left, so a single 5 MB trim is all the release can do.
  fake.trimmer->resident = {{2, 80 * kMB}};
  {
    // Nothing to grant here: the message says what would help, with OK only.
    testing::ShownMessage message;
    const auto watcher = testing::ShownMessage::Record(message);
    emit Page().CommandFreeMemory->Click();
    EXPECT_EQ(message.icon, QMessageBox::Warning);
    EXPECT_FALSE(message.text.contains("Success!")) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("only its own memory (5 MB)")) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("run Tarvelo as root")) << message.text.toStdString();
    EXPECT_EQ(message.buttons, QMessageBox::Ok);
  }
  // The release is logged even though the message is a warning.
  ASSERT_EQ(Page().ListViewMemoryLog->RowCount(), 1);
  EXPECT_EQ(Page().ListViewMemoryLog->Text(0, 2), "5 MB memory released.");

  // Where the helper's right can be granted, "Allow…" is offered; leaving it
  // unchosen changes nothing.
  fake.privileges->grantCommand = {"pkexec", "setcap", "cap_sys_nice+ep", "/usr/libexec/tarvelo/tarvelo-priv"};
  QString text;
  bool hadAllow = false;
  // Answers the box with OK, not Allow, so nothing is granted.
  testing::ModalWatcher<QMessageBox> watcher([&](QMessageBox& box) {
    text = box.text();
    hadAllow = box.findChild<QAbstractButton*>("AllowButton") != nullptr;
    box.button(QMessageBox::Ok)->click();
  });
  emit Page().CommandFreeMemory->Click();
  EXPECT_TRUE(hadAllow);
  EXPECT_TRUE(text.contains(QString::fromUtf8("\"Allow\u2026\"")));
  // No modal box is left open afterwards.
  EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(MemoryPageTest, AutomaticReleaseAtTheIntervalWithoutAMessageAndNumberedOn) {
  ASSERT_TRUE(form.Load());
  // The test drives the ticks: away from the Status page's clock, which runs
  // the countdown in its own tick, with the countdown's timer stopped.
  form.ShowPage(PageId::Memory);
  form.TimerMemory->stop();
  // Turns automatic release on, with the default interval of "1 minute".
  Page().CheckEnableAutoFreeMemory->SetValue(1);
  // The first release comes on the 60th tick, and the second 59 ticks after it; the test pins both
  // counts.
  TickTimerMemory(59);
  EXPECT_EQ(Page().ListViewMemoryLog->RowCount(), 0);
  TickTimerMemory(1);
  ASSERT_EQ(Page().ListViewMemoryLog->RowCount(), 1);
  EXPECT_EQ(Page().ListViewMemoryLog->Text(0, 2), "10 MB memory released.");
  // An automatic release logs its row but shows no message.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  TickTimerMemory(58);
  EXPECT_EQ(Page().ListViewMemoryLog->RowCount(), 1);
  TickTimerMemory(1);
  ASSERT_EQ(Page().ListViewMemoryLog->RowCount(), 2);
  // Row numbers continue from the rows already in the log.
  EXPECT_EQ(Page().ListViewMemoryLog->Text(1, 0), "2");
}

TEST_F(MemoryPageTest, ReleasesBeforeThePageIsFirstShownAreInItsLog) {
  fake.settings->Set("Memory", "EnableFreeMemory", "1");
  ASSERT_TRUE(form.Load());
  // The test drives the ticks: the Status page's clock, which runs the
  // countdown in its own tick while it shows, is stopped.
  form.TimerState->stop();
  // 120 ticks give two automatic releases before the page has any controls.
  TickTimerMemory(120);
  // The page is still unbuilt, so its log rows so far exist without a list view.
  EXPECT_FALSE(form.PictureMemory->Built());
  form.ShowPage(PageId::Memory);
  // Showing the page starts TimerMemory again, so it is stopped to keep the count exact.
  form.TimerMemory->stop();  // away from the clock it runs on its own again
  widgets::ListView* log = form.PictureMemory->ListViewMemoryLog;
  ASSERT_EQ(log->RowCount(), 2);
  EXPECT_EQ(log->Text(1, 0), "2");
  EXPECT_EQ(log->Text(1, 2), "10 MB memory released.");
  // The check box is built holding the stored setting.
  EXPECT_EQ(form.PictureMemory->CheckEnableAutoFreeMemory->Value(), 1);
  TickTimerMemory(60);  // numbered on from the rows kept before
  ASSERT_EQ(log->RowCount(), 3);
  EXPECT_EQ(log->Text(2, 0), "3");
}

}  // namespace
}  // namespace tarvelo
