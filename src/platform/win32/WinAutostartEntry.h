#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/AutostartEntry.h"

namespace platform::win32_impl {

// The value "TVL" (REG_SZ) under "Software\Microsoft\Windows\CurrentVersion\Run":
// Windows starts the program it names at log-on. The machine's key
// (HKEY_LOCAL_MACHINE) starts it for every user, but only an administrator's
// elevated program may write there; where this account may not, the value
// goes under the user's own key (HKEY_CURRENT_USER), which starts it for this
// user, rather than failing while "Start with windows" stays checked.
class WinAutostartEntry final : public AutostartEntry {
 public:
  static constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  static constexpr char kValueName[] = "TVL";

  // The roots of the two Run keys; other ones for tests.
  explicit WinAutostartEntry(HKEY machine = HKEY_LOCAL_MACHINE, HKEY user = HKEY_CURRENT_USER)
      : machine_(machine), user_(user) {}

  // Under the machine's key, the user's value then removed so that the
  // program is not started twice; else under the user's key.
  bool Write(const std::string& executablePath) override;
  // From both keys; false while a value stays that this account may not remove.
  bool Remove() override;

  // The command the value holds: the path in quotation marks. Unquoted, a path
  // with spaces ("C:\Program Files\Tarvelo\Tarvelo.exe") lets Windows run
  // "C:\Program.exe" instead when such a file exists.
  static std::string RunCommand(std::string_view executablePath);

 private:
  HKEY machine_;
  HKEY user_;
};

}  // namespace platform::win32_impl
