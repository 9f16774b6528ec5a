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
    : PagePanel(parent, "PictureSetting", widthTwips, heightTwips) {
  const form::Form& f = form::SettingForm();
  Image3 = widgets::MakePicture(this, f["Image3"], artwork::PaintSettingBadge);
  Label27 = widgets::MakeLabel(this, f["Label27"]);
  CheckAutoRun = widgets::MakeCheckBox(this, f["CheckAutoRun"]);
  CheckAutoMin = widgets::MakeCheckBox(this, f["CheckAutoMin"]);
  connect(CheckAutoRun, &widgets::CheckBox::Click, this,
          [this, &options] { options.CheckAutoRunClick(CheckAutoRun->Value()); });
  connect(CheckAutoMin, &widgets::CheckBox::Click, this,
          [this, &options] { options.CheckAutoMinClick(CheckAutoMin->Value()); });
}

}  // namespace tarvelo
