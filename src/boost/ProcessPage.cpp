/*
 * Hosts the process-boost page and forwards its work to ProcessPageLogic, which is built against a
 * deferred view so that settings can be set before any widget exists. Build creates the controls
 * once, attaches the real view and wires the switch, the level list and "Allow…" to the logic.
 * Each TimerProcessTick lets the logic run the booster and turns its news into the Boosted and
 * FasterMeasured signals. The boost notice is read again on each showing and after each grant
 * attempt.
 */
#include "boost/ProcessPage.h"

#include "button/Command.h"
#include "platform/Privileges.h"
#include "widgets/AllowPrivilege.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboList.h"
#include "forms/Forms.h"
#include "widgets/FormControls.h"
#include "widgets/Label.h"
#include "widgets/ListView.h"
#include "widgets/TimeOfDay.h"

namespace tarvelo {

using widgets::Label;

namespace {

// The size is passed explicitly because a string_view need not end in a null byte.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ProcessPage::ProcessPage(QWidget* parent, int widthTwips, int heightTwips, Settings& settings,
                         ForegroundBooster& booster, platform::Privileges& privileges)
    : PagePanel(parent, "PictureProcess", widthTwips, heightTwips),
      privileges_(privileges),
      view_(form::ProcessForm()),
      logic_(view_, settings, booster, privileges, [] { return widgets::TimeOfDayText().toStdString(); }) {}

void ProcessPage::Build() {
  if (Built()) return;
  const form::Form& f = form::ProcessForm();
  // The controls are made in this order, which may set their stacking on the page.
  Label12 = widgets::MakeLabel(this, f["Label12"]);
  Label10 = widgets::MakeLabel(this, f["Label10"]);
  CheckNowImproveProcess = widgets::MakeCheckBox(this, f["CheckNowImproveProcess"]);
  Label3 = widgets::MakeLabel(this, f["Label3"]);
  ComboSpeed = widgets::MakeComboList(this, f["ComboSpeed"]);
  Label37 = widgets::MakeLabel(this, f["Label37"]);
  Label28 = widgets::MakeLabel(this, f["Label28"]);
  LabelImprovedCount = widgets::MakeLabel(this, f["LabelImprovedCount"]);
  Label11 = widgets::MakeLabel(this, f["Label11"]);
  LabelNowImproveProcess = widgets::MakeLabel(this, f["LabelNowImproveProcess"]);
  Label13 = widgets::MakeLabel(this, f["Label13"]);
  ListViewHistory = widgets::MakeListView(this, f["ListViewHistory"]);
  LabelBoostNotice = widgets::MakeLabel(this, f["LabelBoostNotice"]);
  // An administrator may copy the command it names.
  LabelBoostNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  CommandAllow = button::PlaceCommand(this, f["CommandAllow"]);
  // Attaching after all controls exist pushes what the logic set earlier onto them.
  view_.Attach(builtView_);

  connect(CommandAllow, &button::Command::Click, this, [this] {
    widgets::AllowPrivilege(this, privileges_);
    UpdateBoostNotice();  // gone once the right is there
  });
  // Click goes to the logic for the user's action, while toggled also fires when the box is set
  // from code, so SwitchChanged covers every change of state.
  connect(CheckNowImproveProcess, &widgets::CheckBox::Click, this, [this] { logic_.SwitchClicked(); });
  connect(CheckNowImproveProcess, &QCheckBox::toggled, this, &ProcessPage::SwitchChanged);
  connect(ComboSpeed, &widgets::ComboList::Click, this, [this] { logic_.LevelChosen(); });
}

void ProcessPage::TimerProcessTick() {
  const ProcessPageLogic::TickNews news = logic_.Tick();
  // Each signal fires only when the tick actually produced that piece of news.
  if (news.boostedTitle) emit Boosted(FromUtf8(*news.boostedTitle));
  if (news.fasterFigure) emit FasterMeasured(FromUtf8(*news.fasterFigure));
}

void ProcessPage::showEvent(QShowEvent* event) {
  PagePanel::showEvent(event);
  // The right to raise priorities can change while the page is hidden, so each showing checks it
  // again.
  UpdateBoostNotice();
}

void ProcessPage::UpdateBoostNotice() { logic_.UpdateBoostNotice(); }

}  // namespace tarvelo
