#pragma once

#include "boost/ProcessPageLogic.h"
#include "forms/DeferredFormView.h"
#include "widgets/PagePanel.h"
#include "widgets/QtFormView.h"

namespace platform {
class Privileges;
}

namespace tarvelo::button {
class Command;
}

namespace tarvelo::widgets {
class CheckBox;
class ComboList;
class Label;
class ListView;
}  // namespace tarvelo::widgets

namespace tarvelo {

class ForegroundBooster;
class Settings;
struct Boost;

// The "1 - Speed up process" page: the booster's switch and level, its
// figures and its log. It passes the controls' values to the booster at every
// tick and shows what the booster returns; each control writes its setting
// the moment the user changes it.
class ProcessPage : public widgets::PagePanel {
  Q_OBJECT

 public:
  ProcessPage(QWidget* parent, int widthTwips, int heightTwips, Settings& settings, ForegroundBooster& booster,
              platform::Privileges& privileges);

  // Builds the controls with what the logic has set so far; once only.
  void Build();
  bool Built() const { return view_.Attached(); }

  // One TimerProcess tick.
  void TimerProcessTick();

  // Reads again what LabelBoostNotice says and whether "Allow…" shows: the
  // right to raise priorities may have come or gone outside the program.
  void UpdateBoostNotice();

  ProcessPageLogic& Logic() { return logic_; }

  // The controls; none before Build.
  widgets::Label* Label12 = nullptr;
  widgets::Label* Label10 = nullptr;
  widgets::CheckBox* CheckNowImproveProcess = nullptr;
  widgets::Label* Label3 = nullptr;
  widgets::ComboList* ComboSpeed = nullptr;
  widgets::Label* Label37 = nullptr;
  widgets::Label* Label28 = nullptr;
  widgets::Label* LabelImprovedCount = nullptr;
  widgets::Label* Label11 = nullptr;
  widgets::Label* LabelNowImproveProcess = nullptr;
  widgets::Label* Label13 = nullptr;
  widgets::ListView* ListViewHistory = nullptr;
  // Says why priorities cannot be raised and what would make it possible, or
  // why the booster cannot see the window in front; "Allow…" beside it where
  // the right can be granted here and now.
  widgets::Label* LabelBoostNotice = nullptr;
  button::Command* CommandAllow = nullptr;

 signals:
  // A boost happened: the Status page shows the title.
  void Boosted(const QString& title);
  // The figure measured after the last boost, for "Whole system faster:".
  void FasterMeasured(const QString& figure);
  // The booster's switch changed.
  void SwitchChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:

  platform::Privileges& privileges_;
  form::DeferredFormView view_;
  widgets::QtFormView builtView_{*this};
  ProcessPageLogic logic_;
};

}  // namespace tarvelo
