/*
 * Builds the Settings page controls on first use and binds its two check boxes to the start
 * options. Until Build, settings are written to a deferred view, and attaching it shows them on
 * the new boxes.
 */
#include "app/SettingPage.h"

#include "app/Artwork.h"
#include "app/ModuleAutorun.h"
#include "widgets/CheckBox.h"
#include "forms/Forms.h"
#include "widgets/FormControls.h"
#include "widgets/Label.h"
#include "widgets/Picture.h"
#include "widgets/Twips.h"

namespace tarvelo {

using widgets::Label;

SettingPage::SettingPage(QWidget* parent, int widthTwips, int heightTwips, StartOptions& options)
    : PagePanel(parent, "PictureSetting", widthTwips, heightTwips), options_(options), view_(form::SettingForm()) {}

void SettingPage::Build() {
  // A second call would create a second set of controls over the first.
  if (Built()) return;
  const form::Form& f = form::SettingForm();
  Image3 = widgets::MakePicture(this, f["Image3"], artwork::PaintSettingBadge);
  Label27 = widgets::MakeLabel(this, f["Label27"]);
  CheckAutoRun = widgets::MakeCheckBox(this, f["CheckAutoRun"]);
  CheckAutoMin = widgets::MakeCheckBox(this, f["CheckAutoMin"]);
  // Attaching after the controls exist lets the deferred view put its stored states onto them.
  view_.Attach(builtView_);
  // The box's value is read at click time and passed straight on to the start options.
  connect(CheckAutoRun, &widgets::CheckBox::Click, this,
          [this] { options_.CheckAutoRunClick(CheckAutoRun->Value()); });
  connect(CheckAutoMin, &widgets::CheckBox::Click, this,
          [this] { options_.CheckAutoMinClick(CheckAutoMin->Value()); });
}

}  // namespace tarvelo
