// The installer built by cpack, in each of its two modes: a silent install,
// the installed program, a silent uninstall.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "platform/win32/WinAutostartEntry.h"
#include "platform/win32/WinLocations.h"
#include "support/TempDir.h"
#include "WinAppDriver.h"

namespace tarvelo::winapp::testing {
namespace {

using platform::win32_impl::ShellFolder;
using platform::win32_impl::UniqueRegKey;
using platform::win32_impl::WinAutostartEntry;
using tarvelo::testing::WriteFile;
namespace fs = std::filesystem;

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarvelo";
constexpr char kInstallerKey[] = "Software\\Tarvelo";

// One way to install: the installer's switches, and where the program, its
// Start-menu entry and the installer's keys go.
struct InstallMode {
  const char* name;
  const char* switches;
  int programsFolder;   // CSIDL_… of the folder that gets the "Tarvelo" folder
  const char* below;    // the path from there to the folder that holds "Tarvelo"
  int startMenuFolder;  // CSIDL_… of the Start menu's programs
  HKEY hive;            // the uninstall and installer keys'
  HKEY otherHive;       // which must get none

  std::string InstallDir() const { return ShellFolder(programsFolder) + below + "\\Tarvelo"; }
  std::string StartMenu() const { return ShellFolder(startMenuFolder) + "\\Tarvelo"; }
};

// As before, /S alone: per machine, for everybody, as an administrator (Wine's
// user is one).
const InstallMode kPerMachine{"per machine", "/S", CSIDL_PROGRAM_FILES, "", CSIDL_COMMON_PROGRAMS,
                              HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
// For the user only: the user's programs folder, Start menu and keys.
const InstallMode kPerUser{"per user", "/S /CurrentUser", CSIDL_LOCAL_APPDATA, "\\Programs", CSIDL_PROGRAMS,
                           HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};

// Tarvelo-<version>-setup.exe, which cpack leaves in the build's packages folder.
std::string FindSetup() {
  const fs::path packages = fs::path(platform::ProgramDirectory()).parent_path() / "packages";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(packages, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("Tarvelo-") && name.ends_with("-setup.exe")) return entry.path().string();
  }
  return {};
}

bool KeyExists(HKEY hive, const char* path) {
  UniqueRegKey key;
  return ::RegOpenKeyExA(hive, path, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

// Runs a program with arguments to its end; its exit code, or STILL_ACTIVE.
DWORD RunToEnd(const std::string& exe, const std::string& arguments) {
  std::string commandLine = "\"" + exe + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    return ::GetLastError();
  }
  const UniqueHandle process(info.hProcess);
  ::CloseHandle(info.hThread);
  DWORD code = STILL_ACTIVE;
  if (::WaitForSingleObject(process.Get(), 120000) == WAIT_OBJECT_0) ::GetExitCodeProcess(process.Get(), &code);
  return code;
}

// Installs silently in mode and checks what the installer left: the files, the
// Start-menu entry, the uninstall key in the mode's hive only.
void Install(const InstallMode& mode) {
  const std::string setup = FindSetup();
  ASSERT_FALSE(setup.empty()) << "no Tarvelo-*-setup.exe: run cpack in the build first";
  const std::string installDir = mode.InstallDir();
  ASSERT_FALSE(fs::exists(installDir)) << "installed from before";
  ASSERT_EQ(RunToEnd(setup, mode.switches), 0u);
  for (const char* file : {"Tarvelo.exe", "Tarvelo.ico", "Uninstall.exe"}) {
    EXPECT_TRUE(fs::exists(installDir + "\\" + file)) << file;
  }
  EXPECT_TRUE(fs::exists(mode.StartMenu() + "\\Tarvelo.lnk")) << "the Start-menu entry";
  EXPECT_TRUE(KeyExists(mode.hive, kUninstallKey)) << "the uninstall key";
  EXPECT_FALSE(KeyExists(mode.otherHive, kUninstallKey)) << "an uninstall key in the other mode's hive";
}

// Uninstalls silently. The uninstaller copies itself away and returns at
// once: this waits for its work.
void Uninstall(const InstallMode& mode) {
  const std::string installDir = mode.InstallDir();
  ASSERT_EQ(RunToEnd(installDir + "\\Uninstall.exe", "/S"), 0u);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(installDir); })) << "the program's folder stays";
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(mode.StartMenu()); })) << "the Start-menu entry stays";
  EXPECT_TRUE(WaitFor([&] { return !KeyExists(mode.hive, kUninstallKey) && !KeyExists(mode.hive, kInstallerKey); }))
      << "the installer's keys stay";
}

// Whatever failed, nothing is left for the next test.
void CleanUp(const InstallMode& mode) {
  std::error_code ignored;
  for (const std::string& dir : {mode.InstallDir(), mode.StartMenu(), ShellFolder(CSIDL_APPDATA) + "\\Tarvelo"}) {
    fs::remove_all(dir, ignored);
  }
  ::RegDeleteKeyA(mode.hive, kUninstallKey);
  ::RegDeleteKeyA(mode.hive, "Software\\Tarvelo\\Tarvelo");
  ::RegDeleteKeyA(mode.hive, kInstallerKey);
  WinAutostartEntry().Remove();
}

// Installs, runs the installed program with the user's Config.ini and
// uninstalls: nothing stays behind.
void InstallRunAndUninstall(const InstallMode& mode) {
  SCOPED_TRACE(mode.name);
  const std::string userDir = ShellFolder(CSIDL_APPDATA) + "\\Tarvelo";
  const std::string installDir = mode.InstallDir();
  Install(mode);
  if (::testing::Test::HasFatalFailure()) return;

  // The installed copy keeps Config.ini in the user's application data: it
  // starts hidden and writes the Run value, as the file there says.
  fs::create_directories(userDir);
  WriteFile(userDir + "\\Config.ini", "[Setting]\r\nAutorun=1\r\nAutomin=1\r\n");
  const std::string exe = installDir + "\\Tarvelo.exe";
  {
    Tarvelo tarvelo(exe, "");
    ASSERT_TRUE(tarvelo.Started());
    const HWND window = tarvelo.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([] { return RunValue().has_value(); })) << "Autorun=1 was not read";
    EXPECT_EQ(RunValue(), WinAutostartEntry::RunCommand(exe));
    EXPECT_FALSE(::IsWindowVisible(window)) << "Automin=1 was not read";
  }
  EXPECT_FALSE(fs::exists(installDir + "\\Config.ini"));
  // Where the program could not write the machine's value, the user's starts
  // this copy: it goes with it.
  const std::string command = WinAutostartEntry::RunCommand(exe);
  ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, WinAutostartEntry::kRunKey, WinAutostartEntry::kValueName, REG_SZ,
                              command.c_str(), static_cast<DWORD>(command.size() + 1)),
            ERROR_SUCCESS);

  Uninstall(mode);
  EXPECT_EQ(RunValue(), std::nullopt) << "the Run value stays";
  EXPECT_EQ(RunValue(HKEY_CURRENT_USER), std::nullopt) << "the user's Run value stays";
  EXPECT_FALSE(fs::exists(userDir)) << "Config.ini stays";
}

TEST(WinInstallerTest, InstallsSilentlyRunsFromProgramFilesAndUninstallsWithoutTrace) {
  InstallRunAndUninstall(kPerMachine);
  CleanUp(kPerMachine);
}

TEST(WinInstallerTest, InstallsSilentlyForTheUserRunsFromTheUsersProgramsAndUninstallsWithoutTrace) {
  InstallRunAndUninstall(kPerUser);
  CleanUp(kPerUser);
}

// The Run value is the machine's: a per-user uninstall leaves one that starts
// another copy, a per-machine one for instance.
TEST(WinInstallerTest, PerUserUninstallKeepsTheRunValueOfAnotherCopy) {
  const std::string otherCopy = kPerMachine.InstallDir() + "\\Tarvelo.exe";
  Install(kPerUser);
  if (!HasFatalFailure()) {
    EXPECT_TRUE(WinAutostartEntry().Write(otherCopy));
    Uninstall(kPerUser);
    EXPECT_EQ(RunValue(), WinAutostartEntry::RunCommand(otherCopy));
  }
  CleanUp(kPerUser);
}

}  // namespace
}  // namespace tarvelo::winapp::testing
