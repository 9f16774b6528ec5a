/*
 * Backs the booster page: each control change is written to the settings at once, and each tick
 * hands the switch and the chosen level to ForegroundBooster, shows any boost it returns and
 * gathers news for the Status page. FillSpeedList must run before LoadBoosterSettings, since
 * choosing a stored level needs the list filled. BoostNotice, built from the booster and the
 * privileges, decides LabelBoostNotice and the Allow command; it is read again after every change
 * and whenever it reports itself stale.
 */
#include "boost/ProcessPageLogic.h"

#include "boost/ForegroundBooster.h"
#include "settings/Settings.h"

namespace tarvelo {

ProcessPageLogic::ProcessPageLogic(form::FormView& view, Settings& settings, ForegroundBooster& booster,
                                   platform::Privileges& privileges, std::function<std::string()> timeOfDay)
    : view_(view), settings_(settings), booster_(booster), notice_(booster, privileges), timeOfDay_(std::move(timeOfDay)) {}

void ProcessPageLogic::FillSpeedList() {
  view_.SetItems("ComboSpeed", {std::string(ForegroundBooster::kAboveNormal), std::string(ForegroundBooster::kHigh)});
  // Index 0 is kAboveNormal, the level used whenever a stored one is missing or unknown.
  view_.ChooseIndex("ComboSpeed", 0);
}

void ProcessPageLogic::LoadBoosterSettings() {
  view_.SetChecked("CheckNowImproveProcess",
                   CheckValueFromSetting(settings_.ReadSetting(keys::EnableImproveProcess)) != 0);
  // An unknown level leaves the first entry chosen.
  if (!view_.Choose("ComboSpeed", settings_.ReadSetting(keys::ImproveSpeed))) view_.ChooseIndex("ComboSpeed", 0);
  UpdateBoostNotice();
}

void ProcessPageLogic::SwitchClicked() {
  settings_.WriteSetting(keys::EnableImproveProcess, CheckValueText(Enabled()));
  UpdateBoostNotice();
}

void ProcessPageLogic::LevelChosen() {
  settings_.WriteSetting(keys::ImproveSpeed, view_.Text("ComboSpeed"));
  UpdateBoostNotice();
}

bool ProcessPageLogic::Enabled() const { return view_.Checked("CheckNowImproveProcess"); }

ProcessPageLogic::TickNews ProcessPageLogic::Tick() {
  TickNews news;
  // The booster gets the live control values, not the stored settings, and yields a boost only on
  // a tick that raised one.
  if (const auto boost = booster_.Tick(Enabled(), view_.Text("ComboSpeed"))) {
    ShowBoost(*boost);
    news.boostedTitle = boost->title;
  }
  news.fasterFigure = booster_.PollFigure();
  // A compositor may come and go, and an extension be enabled, at any time;
  // a boost tried may show that the right came or went.
  if (notice_.Stale()) UpdateBoostNotice();
  return news;
}

bool ProcessPageLogic::TicksWanted() const { return Enabled() || booster_.WorkLeft(); }

std::chrono::milliseconds ProcessPageLogic::WaitInStep(Clock::time_point start, Clock::time_point now) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  // A start still ahead of now: wait for it plus one whole interval, e.g. 100 ms ahead gives 1000
  // ms, and now equal to start gives 900 ms.
  if (now <= start) return duration_cast<milliseconds>(start - now) + kTickInterval;
  // Past the start: the time already into the current tick, e.g. 2000 ms gone is 200 ms in, so 700
  // ms remain; 1800 ms gone gives 0 and a full 900 ms wait.
  const auto intoTick = duration_cast<milliseconds>(now - start) % kTickInterval;
  return kTickInterval - intoTick;
}

void ProcessPageLogic::ShowBoost(const Boost& boost) {
  view_.SetText("LabelNowImproveProcess", boost.title);
  // The whole title for whoever points at it: a long one is cut off.
  view_.SetToolTip("LabelNowImproveProcess", boost.title);
  view_.AddRow("ListViewHistory", {boost.number, timeOfDay_(), boost.title, boost.priority});
  // The row just added is the last, so the log follows the newest boost.
  view_.ScrollToRow("ListViewHistory", view_.RowCount("ListViewHistory") - 1);
  view_.SetText("LabelImprovedCount", std::to_string(boost.count));
}

void ProcessPageLogic::UpdateBoostNotice() {
  const BoostNoticeView notice = notice_.Read(Enabled(), view_.Text("ComboSpeed"));
  view_.SetText("LabelBoostNotice", notice.text);
  view_.Show("LabelBoostNotice", !notice.text.empty());
  view_.Show("CommandAllow", notice.offerAllow);
}

}  // namespace tarvelo
