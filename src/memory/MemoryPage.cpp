/*
 * Presents the memory page, whose widgets are created only when Build is called. Until then,
 * logic_ works against a DeferredFormView over the memory form, which keeps what it sets. Build
 * creates every control, attaches builtView_ so the stored state is replayed onto the widgets, and
 * only then connects the check box, combo list and button. The public update methods pass straight
 * to the logic, whether or not the page is built.
 */
#include "memory/MemoryPage.h"

#include "button/Command.h"
#include "memory/ModuleGetMemoryState.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboList.h"
#include "forms/Forms.h"
#include "widgets/FormControls.h"
#include "widgets/Label.h"
#include "widgets/ListView.h"
#include "widgets/TimeOfDay.h"

namespace tarvelo {

// view_ and builtView_ are declared before logic_, so both exist before logic_ is constructed. The
// clock callback gives the logic the time-of-day text.
MemoryPage::MemoryPage(QWidget* parent, int widthTwips, int heightTwips, Settings& settings)
    : PagePanel(parent, "PictureMemory", widthTwips, heightTwips),
      view_(form::MemoryForm()),
      logic_(view_, settings, [] { return widgets::TimeOfDayText().toStdString(); }) {}

void MemoryPage::Build() {
  // The guard is required: Attach aborts when it is called a second time.
  if (Built()) return;
  const form::Form& f = form::MemoryForm();
  Label19 = widgets::MakeLabel(this, f["Label19"]);
  Label20 = widgets::MakeLabel(this, f["Label20"]);
  Label40 = widgets::MakeLabel(this, f["Label40"]);
  Label30 = widgets::MakeLabel(this, f["Label30"]);
  LabelMemoryAll = widgets::MakeLabel(this, f["LabelMemoryAll"]);
  Label31 = widgets::MakeLabel(this, f["Label31"]);
  LabelMemoryUsed = widgets::MakeLabel(this, f["LabelMemoryUsed"]);
  Label32 = widgets::MakeLabel(this, f["Label32"]);
  LabelMemoryLeft = widgets::MakeLabel(this, f["LabelMemoryLeft"]);
  Label29 = widgets::MakeLabel(this, f["Label29"]);
  LabelMemoryUsedPercent = widgets::MakeLabel(this, f["LabelMemoryUsedPercent"]);
  CommandFreeMemory = button::PlaceCommand(this, f["CommandFreeMemory"]);
  CheckEnableAutoFreeMemory = widgets::MakeCheckBox(this, f["CheckEnableAutoFreeMemory"]);
  Label23 = widgets::MakeLabel(this, f["Label23"]);
  ComboInterval = widgets::MakeComboList(this, f["ComboInterval"]);
  Label25 = widgets::MakeLabel(this, f["Label25"]);
  ListViewMemoryLog = widgets::MakeListView(this, f["ListViewMemoryLog"]);
  // Runs only after every control exists, because the replay writes onto them through builtView_.
  view_.Attach(builtView_);

  // Handlers are connected after the replay, so none of them runs while the stored state is being
  // applied.
  connect(CheckEnableAutoFreeMemory, &widgets::CheckBox::Click, this, [this] { logic_.AutoReleaseClicked(); });
  connect(ComboInterval, &widgets::ComboList::Click, this, [this] { logic_.IntervalChosen(); });
  connect(CommandFreeMemory, &button::Command::Click, this, &MemoryPage::FreeMemoryClicked);
}

void MemoryPage::AppendReleaseLog(std::int64_t releasedMB) { logic_.AppendReleaseLog(releasedMB); }

void MemoryPage::ShowMemoryFigures(const MemoryFigures& f) { logic_.ShowMemoryFigures(f); }

}  // namespace tarvelo
