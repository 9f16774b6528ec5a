/*
 * Tests where the Windows build keeps Config.ini. SettingsDirectory is given a program folder and
 * an application-data folder. It keeps settings beside a portable copy that can write its folder.
 * For a copy below Program Files, one installed per user beside its uninstaller, or one in a
 * folder it cannot write, it uses <appData>\Tarvelo, which it creates. An installed copy that
 * already holds a Config.ini keeps it. TARVELO_CONFIG_DIR overrides all of this.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <shlobj.h>

#include "platform/Locations.h"
#include "platform/win32/WinLocations.h"
#include "support/TempDir.h"
#include "WinTestSupport.h"

namespace platform::win32_impl {
namespace {

using tarvelo::testing::TempDir;
using tarvelo::testing::WriteFile;

// Where Config.ini goes for a program in each kind of folder.
TEST(WinLocationsTest, ConfigIniBesideAPortableCopyElseInTheUsersApplicationData) {
  // A temporary folder stands in for the user's application data, so the real one is untouched.
  TempDir appData;
  const std::string inAppData = appData.Path() + "\\Tarvelo";
  const std::string programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
  ASSERT_FALSE(programFiles.empty());

  TempDir portable;
  // Installed per user: %LOCALAPPDATA%\Programs\Tarvelo, which the user can
  // write, with the installer's uninstaller beside the program. The folder
  // alone makes no installed copy: a zip unpacked there is a portable one.
  TempDir localAppData;
  const std::string perUser = localAppData.Path() + "\\Programs\\Tarvelo";
  std::filesystem::create_directories(perUser);
  // The uninstaller file is what makes perUser an installed copy. unpackedThere has the same path
  // shape but no uninstaller, so it counts as portable.
  WriteFile(perUser + "\\" + kUninstallerName, "MZ");
  TempDir otherLocalAppData;
  const std::string unpackedThere = otherLocalAppData.Path() + "\\Programs\\Tarvelo";
  std::filesystem::create_directories(unpackedThere);
  TempDir installedWithOldConfig;
  WriteFile(installedWithOldConfig.Path() + "\\" + kUninstallerName, "MZ");
  // An installed copy that already has a Config.ini keeps its settings beside itself.
  WriteFile(installedWithOldConfig.Path() + "\\Config.ini", "[Setting]\r\n");
  const struct {
    const char* what;
    std::string programDirectory;
    std::string expected;
  } cases[] = {
      {"a portable copy in a folder it can write", portable.Path(), portable.Path()},
      {"installed per user, beside its uninstaller", perUser, inAppData},
      {"a portable copy unpacked where a per-user install goes", unpackedThere, unpackedThere},
      {"an installed copy that already keeps a Config.ini", installedWithOldConfig.Path(),
       installedWithOldConfig.Path()},
      {"below Program Files", programFiles + "\\Tarvelo", inAppData},
      {"Program Files spelt in another case, with a slash", programFiles + "/TARVELO", inAppData},
      {"a folder that cannot be written", portable.Path() + "\\no such folder", inAppData},
  };
  for (const auto& c : cases) {
    // Removed before each case, so the check after it shows whether this case created the folder.
    std::filesystem::remove_all(inAppData);
    EXPECT_EQ(SettingsDirectory(c.programDirectory, appData.Path()), c.expected) << c.what;
    EXPECT_EQ(std::filesystem::is_directory(inAppData), c.expected == inAppData) << c.what << ": the folder is made";
  }
  // Writability is tested by a write that leaves nothing behind, so both portable folders stay
  // empty.
  EXPECT_FALSE(std::filesystem::exists(portable.Path() + "\\Config.ini")) << "the write test leaves nothing";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(portable.Path()), {}), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(unpackedThere), {}), 0);
}

TEST(WinLocationsTest, TarveloConfigDirWins) {
  TempDir dir;
  // Set through both the Win32 call and the C runtime so SettingsFilePath sees it whichever it
  // reads. Both are cleared before any expectation can end the test.
  ASSERT_TRUE(::SetEnvironmentVariableA("TARVELO_CONFIG_DIR", dir.Path().c_str()));
  _putenv_s("TARVELO_CONFIG_DIR", dir.Path().c_str());
  const std::string path = SettingsFilePath();
  _putenv_s("TARVELO_CONFIG_DIR", "");
  ::SetEnvironmentVariableA("TARVELO_CONFIG_DIR", nullptr);
  // The override names the folder itself, with no Tarvelo subfolder appended.
  EXPECT_EQ(path, dir.Path() + "\\Config.ini");
  // Unset again: the test's own folder, a build tree, is a portable copy.
  EXPECT_EQ(SettingsFilePath(), ProgramDirectory() + "\\Config.ini");
}

}  // namespace
}  // namespace platform::win32_impl
