#include "platform/win32/WinAutostartEntry.h"

#include "platform/win32/AnsiText.h"
#include "platform/win32/UniqueHandles.h"

namespace platform::win32_impl {

namespace {

// The Run key below root, opened to change its values and created when it is
// missing; nothing where this account may not.
UniqueRegKey OpenRunKey(HKEY root) {
  UniqueRegKey key;
  if (::RegCreateKeyExA(root, WinAutostartEntry::kRunKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        key.Receive(), nullptr) != ERROR_SUCCESS) {
    return {};
  }
  return key;
}

bool SetValue(HKEY root, const std::string& data) {
  const UniqueRegKey key = OpenRunKey(root);
  return key && ::RegSetValueExA(key.Get(), WinAutostartEntry::kValueName, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
}

// Whether no value is left below root.
bool DeleteValue(HKEY root) {
  if (const UniqueRegKey key = OpenRunKey(root)) {
    const LONG result = ::RegDeleteValueA(key.Get(), WinAutostartEntry::kValueName);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
  }
  // Not writable here: fine as long as there is nothing to remove.
  UniqueRegKey key;
  if (::RegOpenKeyExA(root, WinAutostartEntry::kRunKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return true;
  }
  return ::RegQueryValueExA(key.Get(), WinAutostartEntry::kValueName, nullptr, nullptr, nullptr, nullptr) ==
         ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::string WinAutostartEntry::RunCommand(std::string_view executablePath) {
  return "\"" + std::string(executablePath) + "\"";
}

bool WinAutostartEntry::Write(const std::string& executablePath) {
  if (executablePath.empty() || executablePath.find('"') != std::string::npos) return false;
  const std::string data = Utf8ToAnsi(RunCommand(executablePath));
  if (SetValue(machine_, data)) {
    DeleteValue(user_);
    return true;
  }
  return SetValue(user_, data);
}

bool WinAutostartEntry::Remove() {
  const bool machineClear = DeleteValue(machine_);
  const bool userClear = DeleteValue(user_);
  return machineClear && userClear;
}

}  // namespace platform::win32_impl
