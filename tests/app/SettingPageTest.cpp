// The Settings and About pages on the main window: their controls, and the
// two start options with a real autostart entry in a temporary XDG directory.
#include <gtest/gtest.h>

#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/FormTarvelo.h"
#include "support/TrayHost.h"
#include "platform/Locations.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/files/FileIo.h"
#include "platform/linux/desktop/LinuxAutostartEntry.h"
#include "support/TempDir.h"
#include "tray/TrayController.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"

namespace tarvelo {
namespace {

// Each test gets its own temporary directory holding a machine-wide and a per-user autostart
// folder, a fake platform whose autostart entry is the real Linux one aimed at those folders, and
// a fresh main window built on that platform.
class SettingPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both folders exist before any test runs, so EntryExists depends only on whether the entry
    // file was written, not on a folder being missing.
    std::filesystem::create_directories(machineDir);
    std::filesystem::create_directories(userDir);
    // Installed before FormTarvelo is constructed, so the window is made with this entry already
    // in place.
    fake.platform.autostart = std::make_unique<platform::linux_impl::LinuxAutostartEntry>(machineDir, userDir);
    form = std::make_unique<FormTarvelo>(fake.platform);
    testing::AssumeTrayHost(*form);
  }
  template <typename T = QWidget>
  T* Find(const QString& name) {
    T* w = form->findChild<T*>(name);
    // A missing child is a non-fatal failure that names it and still returns null, so a caller
    // that dereferences the result must ASSERT first, as ControlsAtTheirPlaces does.
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // The entry is machine-wide only for a program file that root alone can
  // change, else the user's own: where this test program lies decides.
  std::string EntryPath() const {
    const bool machineWide = platform::linux_impl::IsChangeableOnlyByRoot(platform::ExecutablePath());
    return (machineWide ? machineDir : userDir) + "/tarvelo.desktop";
  }
  std::string Entry() const { return testing::ReadFile(EntryPath()); }
  bool EntryExists() const {
    // Both folders are checked so the test does not depend on which of them the entry chose.
    return std::filesystem::exists(machineDir + "/tarvelo.desktop") || std::filesystem::exists(userDir + "/tarvelo.desktop");
  }
  std::string Setting(const char* key) const {
    // The "<absent>" fallback lets a test tell a key that was never stored from one stored as "0".
    return fake.settings->GetString("Setting", key, "<absent>", 254);
  }

  testing::TempDir dir;
  // Members are initialized in declaration order, so dir already exists when these paths are built
  // from it.
  std::string machineDir = dir.File("xdg/autostart");
  std::string userDir = dir.File("user");
  platform::fake::FakePlatform fake;
  // Declared last, so the form is destroyed before the fake platform and the folders it was built
  // on.
  std::unique_ptr<FormTarvelo> form;
};

TEST_F(SettingPageTest, ControlsAtTheirPlaces) {
  const struct {
    const char* name;
    QRect geometry;  // twips / 15; an empty size: only the position is fixed
    const char* text;
  } controls[] = {
      {"Label27", {88, 16, 0, 0}, "Settings"},
      {"CheckAutoRun", {88, 40, 289, 17}, "Start with windows"},
      {"CheckAutoMin", {88, 64, 289, 17}, "Auto minimize on start up"},
      {"LabelHomepage", {24, 88, 210, 12}, nullptr},
      {"LabelAd", {16, 536, 553, 12}, nullptr},
  };
  // The pages are built when first shown.
  form->BuildPage(PageId::Setting);
  // Both pages are built because the homepage and ad labels live on About, not on Settings.
  form->BuildPage(PageId::About);
  for (const auto& c : controls) {
    QWidget* w = Find(c.name);
    ASSERT_NE(w, nullptr);
    // For example, Label27 at {88, 16, 0, 0} is compared only with QPoint(88, 16).
    if (c.geometry.isEmpty()) {
      EXPECT_EQ(w->pos(), c.geometry.topLeft()) << c.name;
    } else {
      EXPECT_EQ(w->geometry(), c.geometry) << c.name;
    }
    if (c.text != nullptr) {
      // Reading the "text" property works for labels and check boxes alike, so one loop covers
      // both kinds.
      EXPECT_EQ(w->property("text").toString(), c.text) << c.name;
    }
  }
  EXPECT_EQ(Find("Image3")->parent(), Find("PictureSetting"));
  EXPECT_EQ(Find("LabelHomepage")->parent(), Find("PictureAbout"));
  EXPECT_EQ(Find<QLabel>("LabelHomepage")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  for (const char* box : {"CheckAutoRun", "CheckAutoMin"}) {  // on white, past the caption
    // grab renders the box offscreen; the pixel 4 px from the right edge at half height lies past
    // the caption, so it samples the background.
    const QImage picture = Find(box)->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 4, picture.height() / 2)), QColor(Qt::white)) << box;
  }
  // With nothing stored, both options start unchecked.
  EXPECT_FALSE(Find<widgets::CheckBox>("CheckAutoRun")->isChecked());
  EXPECT_FALSE(Find<widgets::CheckBox>("CheckAutoMin")->isChecked());
}

TEST_F(SettingPageTest, StartWithWindowsWritesAndRemovesTheEntryAtOnce) {
  ASSERT_TRUE(form->Load());
  // Load with no stored options must not create an entry.
  EXPECT_FALSE(EntryExists());
  form->ShowPage(PageId::Setting);
  auto* autoRun = Find<widgets::CheckBox>("CheckAutoRun");
  auto* autoMin = Find<widgets::CheckBox>("CheckAutoMin");
  const QPoint box(8, 8);  // on the box itself

  // One click both writes the entry file and stores Autorun as "1" at once, with no separate apply
  // step.
  QTest::mouseClick(autoRun, Qt::LeftButton, {}, box);
  ASSERT_TRUE(EntryExists());
  // The newlines on both sides make the Exec line match only as a whole line holding exactly the
  // quoted program path.
  EXPECT_NE(Entry().find("\nExec=\"" + platform::ExecutablePath() + "\"\n"), std::string::npos) << Entry();
  EXPECT_EQ(Setting("Autorun"), "1");

  QTest::mouseClick(autoMin, Qt::LeftButton, {}, box);  // stored for the next start, nothing else
  EXPECT_EQ(Setting("Automin"), "1");
  EXPECT_TRUE(EntryExists());
  // The minimize option does not hide the window that is already open.
  EXPECT_TRUE(form->isVisible());

  // The second click deletes the file from whichever folder held it and stores "0".
  QTest::mouseClick(autoRun, Qt::LeftButton, {}, box);
  EXPECT_FALSE(EntryExists());
  EXPECT_EQ(Setting("Autorun"), "0");
}

TEST_F(SettingPageTest, StoredOptionsStartHiddenWithOnlyTheIconAndTheEntryInLine) {
  // Both options are stored before Load, as an earlier run would have left them.
  fake.settings->Set("Setting", "Autorun", "1");
  fake.settings->Set("Setting", "Automin", "1");
  ASSERT_TRUE(form->Load());
  // Start-up hides the window and leaves the tray icon and its timer running in its place.
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->findChild<TrayController*>()->SystemTrayIcon()->isVisible());
  EXPECT_TRUE(form->TimerTrayIcon->isActive());
  form->BuildPage(PageId::Setting);  // what start-up read goes onto the controls built later
  EXPECT_TRUE(Find<widgets::CheckBox>("CheckAutoRun")->isChecked());
  EXPECT_TRUE(Find<widgets::CheckBox>("CheckAutoMin")->isChecked());
  // The entry is read from the folder EntryPath picks, so this fails if start-up left it missing
  // or put it in the other folder.
  EXPECT_NE(Entry().find("\nExec=\"" + platform::ExecutablePath() + "\"\n"), std::string::npos);
  EXPECT_TRUE(fake.settings->writes.empty()) << "start-up writes nothing back";
}

}  // namespace
}  // namespace tarvelo
