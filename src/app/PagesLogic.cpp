/*
 * Runs the page-level work of the main window against the page logic objects it is given. It
 * handles the start-up settings, releases done by hand or by the timer, and the timer-driven count
 * of CPU limits. It also caches the last memory figures shown on each page so that labels are
 * rewritten only on change. SetCpuPage may come late; until then the CPU page is skipped.
 */
#include "app/PagesLogic.h"

#include "app/ModuleAutorun.h"
#include "app/StatusPageLogic.h"
#include "boost/ProcessPageLogic.h"
#include "cpulimit/CpuLimitControl.h"
#include "cpulimit/CpuPageLogic.h"
#include "forms/FormView.h"
#include "memory/MemoryPageLogic.h"
#include "platform/Privileges.h"

namespace tarvelo {

bool PagesLogic::LoadSettings(StartOptions& start, form::FormView& settingPage) {
  process_.FillSpeedList();
  memory_.FillIntervalList();
  process_.LoadBoosterSettings();
  memory_.LoadSettings();
  // Each box is ticked only when its stored value is exactly 1.
  settingPage.SetChecked("CheckAutoRun", start.LoadAutorun() == 1);
  settingPage.SetChecked("CheckAutoMin", start.LoadAutomin() == 1);
  // The answer is read back from the page, so it matches what the box now shows.
  return settingPage.Checked("CheckAutoMin");
}

void PagesLogic::ReleaseNow(const std::function<void(const ReleaseMessage&)>& show) {
  const ReleaseResult released = releaser_.Release();
  // The message is told whether a grant command exists, and is given the command to run by hand.
  show(ReleaseMessageOf(released, !privileges_.GrantCommand().empty(), privileges_.ByHandCommand()));
  memory_.AppendReleaseLog(released.releasedMB);
  process_.UpdateBoostNotice();
}

void PagesLogic::AutoRelease() {
  memory_.AppendReleaseLog(releaser_.Release().releasedMB);
  process_.UpdateBoostNotice();
}

void PagesLogic::TimerMemoryTick() {
  // The interval matters only while the release is on: off, its list is not read.
  const bool enabled = memory_.AutoReleaseEnabled();
  // While disabled the clock gets an empty interval, so the interval list is never read then.
  if (autoRelease_.Tick(enabled ? memory_.Interval() : std::string(), enabled)) AutoRelease();
}

void PagesLogic::TimerCPUTick() {
  const int inUse = limits_.Tick();
  // Null until SetCpuPage; the Status page is updated either way.
  if (cpu_ != nullptr) {
    cpu_->ClearFreedLimits();
    cpu_->ShowLimitedCount(inUse);
  }
  status_.ShowLimitedCount(inUse);
  // This keeps one more tick wanted after the limits drop to zero: going from 2 to 0, this tick
  // shows 0 and stores 0, and only then does LimitTicksWanted return false.
  shownLimitCount_ = inUse;
}

bool PagesLogic::LimitTicksWanted() const { return limits_.Slots().CountInUse() > 0 || shownLimitCount_ != 0; }

void PagesLogic::ShowMemoryFigures(PageId visible, const MemoryFigures& figures) {
  if (visible == PageId::Memory) {
    if (memoryPageFigures_ == figures) return;  // the labels show these texts already
    memoryPageFigures_ = figures;
    memory_.ShowMemoryFigures(figures);
  } else if (visible == PageId::State) {
    // Only the percent is cached here, because the State page shows nothing else from the figures.
    if (statePagePercent_ == figures.usedPercent) return;
    statePagePercent_ = figures.usedPercent;
    status_.ShowMemoryUsage(PercentText(figures.usedPercent));
  }
}

}  // namespace tarvelo
