/*
 * Joins the shared page logic to the main window. The constructor builds the booster, the CPU
 * limits, the memory release and the four page logics over the panels of WinPages, then routes
 * each panel's notifications and button clicks to them. Load runs once the window exists: it lifts
 * leftover limits, applies the settings and starts the window timers, whose WM_TIMER messages
 * reach OnTimer. The booster's timer and the display timers are set and killed as their work
 * becomes useful, tracked by boosterRuns_ and displayTimers_. End stops every timer and, through
 * ending_, keeps later calls from setting them again and makes the release's message pump answer
 * false.
 */
#include "winapp/WinPageBehaviour.h"

#include <commctrl.h>

#include "app/ModuleAutorun.h"
#include "button/WinCommand.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "winapp/WinLimitDialog.h"
#include "winui/WinUi.h"

namespace tarvelo::winapp {

namespace {

// The time of day in the user's format, with seconds.
std::string TimeOfDayText() {
  // GetTimeFormatW with no time and no format takes the current local time; a zero return is a
  // failure and gives an empty text.
  wchar_t text[64] = {};
  if (::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, 64) == 0) return {};
  return winui::Utf8(text);
}

// The caller owns the returned icon and destroys it. The result is null when the platform has no
// picture for the path. small picks the small size, which the process rows use.
HICON IconOf(platform::FileIcons& icons, const std::string& path, bool small) {
  const std::optional<platform::IconPicture> picture = icons.PictureOf(path, small);
  if (!picture) return nullptr;
  return winui::IconFromPixels(picture->width, picture->height, picture->pixels.data());
}

}  // namespace

// The members are built in their order of declaration in the header, and each one here is given
// only members declared before it: cpuLimits_ after cpuLimitSlots_, process_ after booster_, and
// pagesLogic_ last of all. Reordering those fields would hand them objects not yet built.
WinPageBehaviour::WinPageBehaviour(HWND mainWindow, WinPages& pages, platform::Platform& platform,
                                   Settings& settings, StartOptions& startOptions)
    : window_(mainWindow),
      pages_(pages),
      platform_(platform),
      startOptions_(startOptions),
      booster_(*platform.foregroundWindow, *platform.processPriorities, platform.unitWeights.get(),
               platform.schedulerStats.get()),
      cpuLimits_(cpuLimitSlots_, platform.cpuLimiter.get()),
      memoryState_(*platform.memoryStatus),
      releaser_(*platform.processTable, *platform.workingSetTrimmer,
                [this] {
                  // The window answers during a release; an ending program stops it.
                  MSG message;
                  // Every waiting message is dispatched, so timers, paints and clicks are served
                  // while the release runs; a close that reaches End sets ending_ during this
                  // loop.
                  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                    ::TranslateMessage(&message);
                    ::DispatchMessageW(&message);
                  }
                  return !ending_;
                }),
      process_(pages.Page(PageId::Process), settings, booster_, *platform.privileges, TimeOfDayText),
      memory_(pages.Page(PageId::Memory), settings, TimeOfDayText),
      cpu_(pages.Page(PageId::CPU), *this, *platform.processTable, cpuLimits_),
      status_(pages.Page(PageId::State)),
      pagesLogic_(process_, memory_, status_, releaser_, cpuLimits_, *platform.privileges) {
  pagesLogic_.SetCpuPage(&cpu_);
  status_.ExplainFigures();
  winui::FormPanel& processPage = pages.Page(PageId::Process);
  processPage.OnNotified([this](const form::Control& control, UINT code) {
    const std::string_view name = control.name;
    // PaceBooster follows the switch at once, starting or killing the booster's timer as
    // TicksWanted now answers.
    if (name == "CheckNowImproveProcess" && code == BN_CLICKED) {
      process_.SwitchClicked();
      PaceBooster();
    }
    if (name == "ComboSpeed" && code == CBN_SELCHANGE) process_.LevelChosen();
  });
  winui::FormPanel& memoryPage = pages.Page(PageId::Memory);
  memoryPage.OnNotified([this](const form::Control& control, UINT code) {
    const std::string_view name = control.name;
    if (name == "CheckEnableAutoFreeMemory" && code == BN_CLICKED) memory_.AutoReleaseClicked();
    if (name == "ComboInterval" && code == CBN_SELCHANGE) memory_.IntervalChosen();
  });
  // The release's messages come back through this callback as message boxes, with the warning icon
  // for a warning.
  button::WinCommand::Of(memoryPage.Control("CommandFreeMemory"))->OnClick([this] {
    pagesLogic_.ReleaseNow([this](const ReleaseMessage& message) {
      ::MessageBoxW(window_, winui::Wide(message.text).c_str(), L"Tarvelo",
                    MB_OK | (message.warning ? MB_ICONWARNING : MB_ICONINFORMATION));
    });
  });

  winui::FormPanel& cpuPage = pages.Page(PageId::CPU);
  HWND list = cpuPage.Control("ListViewProcesses");
  // The row icons are square at the system's small icon width, such as 16 pixels; the list starts
  // with room for 64 and grows by 64.
  const int side = ::GetSystemMetrics(SM_CXSMICON);
  rowIcons_ = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 64, 64);
  ListView_SetImageList(list, rowIcons_, LVSIL_SMALL);
  cpuPage.OnNotified([this](const form::Control& control, UINT code) {
    // NM_DBLCLK is a negative code, so it is cast to compare with the unsigned notification code.
    if (std::string_view(control.name) == "ListViewProcesses" && code == static_cast<UINT>(NM_DBLCLK)) {
      cpu_.OpenLimitDialog();
    }
  });
  button::WinCommand::Of(cpuPage.Control("CommandRefreshProcess"))->OnClick([this] { cpu_.Refresh(); });
  button::WinCommand::Of(cpuPage.Control("CommandLimitProcessCPU"))->OnClick([this] { cpu_.OpenLimitDialog(); });

  winui::FormPanel& settingPage = pages.Page(PageId::Setting);
  settingPage.OnNotified([this](const form::Control& control, UINT code) {
    // Only clicks matter here; the box is read after the click has changed it, and its state is
    // passed on as 1 or 0.
    if (code != BN_CLICKED) return;
    winui::FormPanel& page = pages_.Page(PageId::Setting);
    const std::string_view name = control.name;
    if (name == "CheckAutoRun") startOptions_.CheckAutoRunClick(page.Checked("CheckAutoRun") ? 1 : 0);
    if (name == "CheckAutoMin") startOptions_.CheckAutoMinClick(page.Checked("CheckAutoMin") ? 1 : 0);
  });
}

WinPageBehaviour::~WinPageBehaviour() {
  // End runs first so no timer fires into members being torn down; it does nothing if it already
  // ran.
  End();
  if (rowIcons_ != nullptr) ImageList_Destroy(rowIcons_);
}

bool WinPageBehaviour::Load() {
  // Caps a crashed earlier run left on processes go before anything else.
  cpuLimits_.LiftLeftovers();
  // The settings go onto the setting page's check boxes; the result says whether the window starts
  // in the tray.
  const bool hidden = pagesLogic_.LoadSettings(startOptions_, pages_.Page(PageId::Setting));
  // One booster tick before the window shows, then the process list.
  BoosterTick();
  cpu_.Refresh();
  // boosterStart_ anchors every later restart of the booster's timer, which PaceBooster keeps in
  // step with this moment.
  boosterStart_ = ProcessPageLogic::Clock::now();
  ::SetTimer(window_, kTimerProcess, static_cast<UINT>(ProcessPageLogic::kTickInterval.count()), nullptr);
  // Set true to match the timer just started, so the PaceBooster call below only kills it when the
  // booster has nothing to do.
  boosterRuns_ = true;
  ::SetTimer(window_, kTimerMemory, 1000, nullptr);
  ::SetTimer(window_, kTimerCPU, 1100, nullptr);
  UpdateDisplayTimers();
  PaceBooster();
  return hidden;
}

bool WinPageBehaviour::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerState:
      // ShowTime also sets this timer again for the turn of the next second.
      if (displayTimers_) ShowTime();
      return true;
    case kTimerProcess:
      // After a restart the first tick came at the in-step wait; the regular interval is set again
      // before the tick.
      if (boosterOffPace_) {  // back at its pace after a wait that put it in step again
        ::SetTimer(window_, kTimerProcess, static_cast<UINT>(ProcessPageLogic::kTickInterval.count()), nullptr);
        boosterOffPace_ = false;
      }
      BoosterTick();
      PaceBooster();
      return true;
    case kTimerMemory:
      pagesLogic_.TimerMemoryTick();
      return true;
    case kTimerCPU:
      pagesLogic_.TimerCPUTick();
      return true;
    case kTimerFigures:
      ShowMemoryFigures();
      return true;
    default:
      return false;
  }
}

void WinPageBehaviour::BoosterTick() {
  // A tick may bring a boosted window's title and a speed-up figure; each one present goes to the
  // status page.
  const ProcessPageLogic::TickNews news = process_.Tick();
  if (news.boostedTitle) status_.ShowBoost(*news.boostedTitle);
  if (news.fasterFigure) status_.ShowFasterFigure(*news.fasterFigure);
}

// The booster's timer runs while its ticks can do anything, in step with its
// start (see ProcessPageLogic::TicksWanted).
void WinPageBehaviour::PaceBooster() {
  if (ending_) return;
  const bool wanted = process_.TicksWanted();
  // Nothing changes when the timer's state already matches what is wanted.
  if (wanted == boosterRuns_) return;
  boosterRuns_ = wanted;
  if (!wanted) {
    ::KillTimer(window_, kTimerProcess);
    return;
  }
  // WaitInStep gives the wait from now to the next tick in step with boosterStart_; after it
  // fires, OnTimer puts the timer back on kTickInterval.
  const auto wait = ProcessPageLogic::WaitInStep(boosterStart_, ProcessPageLogic::Clock::now());
  ::SetTimer(window_, kTimerProcess, static_cast<UINT>(wait.count()), nullptr);
  boosterOffPace_ = true;
}

void WinPageBehaviour::PageShown(PageId page) {
  visiblePage_ = page;
  displayTimers_ = false;  // started again for the new page, current at once
  UpdateDisplayTimers();
  if (page == PageId::Process) process_.UpdateBoostNotice();
}

void WinPageBehaviour::UpdateDisplayTimers() {
  if (ending_) return;
  // A hidden or minimised window shows no labels: the Memory page on a minimised window gives
  // false, so the clock and figures stop.
  const bool onScreen = ::IsWindowVisible(window_) != FALSE && ::IsIconic(window_) == FALSE;
  const bool wanted = onScreen && (visiblePage_ == PageId::State || visiblePage_ == PageId::Memory);
  if (wanted == displayTimers_) return;
  displayTimers_ = wanted;
  if (!wanted) {
    ::KillTimer(window_, kTimerState);
    ::KillTimer(window_, kTimerFigures);
    return;
  }
  // Both labels are made current before the timers run, so a restored window shows no stale
  // figures.
  ShowMemoryFigures();
  ShowTime();  // also arms the clock for the turn of the next second
  ::SetTimer(window_, kTimerFigures, 20, nullptr);
}

void WinPageBehaviour::End() {
  if (ending_) return;
  ending_ = true;
  // ending_ stays set: PaceBooster, UpdateDisplayTimers and the release's message pump all check
  // it, so no timer is set again afterwards.
  for (UINT_PTR id : {kTimerState, kTimerProcess, kTimerMemory, kTimerCPU, kTimerFigures}) ::KillTimer(window_, id);
}

void WinPageBehaviour::ShowTime() {
  status_.ShowTime(TimeOfDayText());
  // Again at the turn of the next second.
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  ::SetTimer(window_, kTimerState, 1000u - now.wMilliseconds, nullptr);
}

// Only the page in sight is brought up to date, and only when a figure changed.
void WinPageBehaviour::ShowMemoryFigures() {
  pagesLogic_.ShowMemoryFigures(visiblePage_, memoryState_.ShowMemoryState());
}

void WinPageBehaviour::ClearRowIcons() {
  // The image list's indices start again from zero, so the cache of indices by path must be
  // emptied with it.
  ImageList_RemoveAll(rowIcons_);
  imageOfPath_.clear();
}

void WinPageBehaviour::SetRowIcon(int row, const std::string& path, const std::string&) {
  // A path is looked up once per fill: a failed lookup leaves -1 cached, so its rows get no image
  // and the path is not tried again until ClearRowIcons.
  auto [known, added] = imageOfPath_.try_emplace(path, -1);
  if (added) {
    if (HICON icon = IconOf(*platform_.fileIcons, path, true)) {
      // The image list keeps its own copy of the icon, so the handle is destroyed straight after.
      known->second = ImageList_AddIcon(rowIcons_, icon);
      ::DestroyIcon(icon);
    }
  }
  const int image = known->second;
  if (image < 0) return;
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  ::SendMessageW(pages_.Page(PageId::CPU).Control("ListViewProcesses"), LVM_SETITEMW, 0,
                 reinterpret_cast<LPARAM>(&item));
}

CpuPageHost::DialogResult WinPageBehaviour::RunLimitDialog(bool changeLimit, std::string_view pid,
                                                           const std::string& path, int sliderStart) {
  HICON icon = IconOf(*platform_.fileIcons, path, false);
  DialogResult result;
  {
    // The dialog lives only in this block, so it is gone before the icon it was given is
    // destroyed; the icon may be null.
    WinLimitDialog dialog(window_, changeLimit, pid, path, icon, sliderStart);
    result = dialog.Run();
  }
  if (icon != nullptr) ::DestroyIcon(icon);
  return result;
}

void WinPageBehaviour::Warn(std::string_view text) {
  ::MessageBoxW(window_, winui::Wide(text).c_str(), L"Tarvelo", MB_OK | MB_ICONWARNING);
}

}  // namespace tarvelo::winapp
