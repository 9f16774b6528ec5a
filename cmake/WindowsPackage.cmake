# The Windows packages of Tarvelo.exe: an NSIS installer,
# Tarvelo-<version>-setup.exe, and a portable zip. Built by "cpack" in a cross
# build's directory, with Debian's makensis.
#
# The installer installs per machine or per user, with NSIS's MultiUser.nsh in
# our own template, cmake/nsis/NSIS.template.in (CMake's, changed):
# - per machine: the program in Program Files, its entry in the machine's
#   Start menu, its uninstall and installer keys under HKLM;
# - per user: the program in the user's programs folder
#   (%LOCALAPPDATA%\Programs\Tarvelo), its entry in the user's Start menu, its
#   keys under HKCU, without an administrator.
# Run by a user without administrator rights it installs per user and asks
# for nothing; run by an administrator it is elevated and a page offers both,
# per machine first (per user where only a per-user install of that user is
# found). /S installs silently as that page would by default; /S /CurrentUser
# and /S /AllUsers choose (/AllUsers fails without an administrator).
#
# The uninstaller, Uninstall.exe beside the program (whose presence makes the
# program keep Config.ini in %APPDATA%, see WinLocations), removes the install
# it belongs to: the per-user one when the user's installer key names its
# folder, else the per-machine one (which needs an administrator). /S
# uninstalls silently. It takes back what its installer and the program left:
# the files, the Start-menu entry, the installer's registry keys in its mode's
# hive, the user's Config.ini, and the "TVL" value the program writes under
# HKLM's Run key for "Start with windows" (or, where it may not write there,
# under the user's own Run key: that one goes when it starts this copy).
set(CPACK_PACKAGE_NAME Tarvelo)
set(CPACK_PACKAGE_VENDOR Tarvelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Makes the computer faster: priorities, CPU limits and memory")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tarvelo)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tarvelo)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR NSIS ZIP)
# Only the program and its icon: no other component of the build.
set(CPACK_COMPONENTS_ALL)
set(CPACK_STRIP_FILES ON)
# The copyright notice: the installer's licence page, and beside the program.
string(SUBSTRING ${TARVELO_RELEASE_DATE} 0 4 TARVELO_COPYRIGHT_YEAR)
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${CMAKE_BINARY_DIR}/copyright.txt @ONLY)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/copyright.txt)
install(FILES ${CMAKE_BINARY_DIR}/copyright.txt DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(windows_arch win64)
  # A 64-bit installer for the 64-bit program: it sees the system's 64-bit
  # folders and registry, and runs where 32-bit programs cannot. Per machine
  # it installs into $PROGRAMFILES64, not $PROGRAMFILES.
  set(installer_target "Target amd64-unicode
!define MULTIUSER_USE_PROGRAMFILES64")
else()
  set(windows_arch win32)
  set(installer_target)
endif()
# Each generator names its file: the installer Tarvelo-<version>-setup.exe,
# the zip Tarvelo-<version>-<arch>-portable.zip.
set(TARVELO_PACKAGE_SETUP_NAME Tarvelo-${PROJECT_VERSION}-setup)
set(TARVELO_PACKAGE_ZIP_NAME Tarvelo-${PROJECT_VERSION}-${windows_arch}-portable)
configure_file(${CMAKE_CURRENT_LIST_DIR}/WindowsPackageNames.cmake.in
  ${CMAKE_BINARY_DIR}/WindowsPackageNames.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/WindowsPackageNames.cmake)

# Our template: CPack looks for NSIS.template.in here before its own.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)
set(CPACK_NSIS_PACKAGE_NAME Tarvelo)
set(CPACK_NSIS_DISPLAY_NAME Tarvelo)
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/bin/Tarvelo.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/bin/Tarvelo.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME Tarvelo.exe)
set(CPACK_NSIS_URL_INFO_ABOUT ${TARVELO_HOMEPAGE})
set(CPACK_NSIS_CONTACT ${TARVELO_CONTACT})
# CPack's uninstaller removes its key below Software\Tarvelo but leaves that
# one, empty, behind.
set(CPACK_NSIS_DEFINES "${installer_target}
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX 'Software\\\\Tarvelo'
FunctionEnd")
# The Start-menu entry.
set(CPACK_PACKAGE_EXECUTABLES Tarvelo Tarvelo)
# A newer version is installed over an older one. (CPack's "uninstall
# before install" would stop a silent install at a message box when the old
# uninstaller is gone.)
# A running Tarvelo is ended through its tray menu by the user, not here: the
# uninstaller removes what it can, and the Run value in both registry views
# (a 32-bit program on 64-bit Windows writes the other one): per machine
# whatever it names, as before; per user only where it starts this copy, so
# that a per-machine copy keeps its own ($1: the value's text, the path in
# quotation marks, as WinAutostartEntry writes it). Config.ini is the
# uninstalling user's in both modes; $MultiUser.InstallMode, set by the
# uninstaller's un.onInit, then gives the mode's folders back. In NSIS's
# single quotes and without "${": CPack would mangle double quotes, and
# expand "${...}" when it reads the value; each backslash doubled, as CPack
# reads the value once more as a quoted string.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  IntFmt $2 '%c' 34
  StrCpy $1 '$2$INSTDIR\\Tarvelo.exe$2'
  SetRegView 32
  ReadRegStr $0 HKLM 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'TVL'
  StrCmp $MultiUser.InstallMode 'AllUsers' tvl32_remove
  StrCmp $0 $1 0 tvl32_done
  tvl32_remove:
    DeleteRegValue HKLM 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'TVL'
  tvl32_done:
  SetRegView 64
  ReadRegStr $0 HKLM 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'TVL'
  StrCmp $MultiUser.InstallMode 'AllUsers' tvl64_remove
  StrCmp $0 $1 0 tvl64_done
  tvl64_remove:
    DeleteRegValue HKLM 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'TVL'
  tvl64_done:
  SetRegView default
  ReadRegStr $0 HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'TVL'
  StrCmp $0 $1 0 tvlcu_done
    DeleteRegValue HKCU 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' 'TVL'
  tvlcu_done:
  SetShellVarContext current
  Delete '$APPDATA\\Tarvelo\\Config.ini'
  RMDir '$APPDATA\\Tarvelo'
  StrCmp $MultiUser.InstallMode 'AllUsers' 0 +2
    SetShellVarContext all
]=])

include(CPack)
