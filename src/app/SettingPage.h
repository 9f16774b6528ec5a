#pragma once

#include "forms/DeferredFormView.h"
#include "widgets/PagePanel.h"
#include "widgets/QtFormView.h"

namespace tarvelo::widgets {
class CheckBox;
class Label;
class Picture;
}  // namespace tarvelo::widgets

namespace tarvelo {

class StartOptions;

// The "Settings" page: start with the system, and start hidden in the tray.
// A click on either check box goes to the start options at once. Its controls
// are built when it is first shown (Build); until then View keeps their state
// without widgets.
class SettingPage : public widgets::PagePanel {
  Q_OBJECT

 public:
  SettingPage(QWidget* parent, int widthTwips, int heightTwips, StartOptions& options);

  // Builds the controls with what was set on View so far; once only.
  void Build();
  bool Built() const { return view_.Attached(); }
  form::FormView& View() { return view_; }

  // The controls; none before Build.
  widgets::Picture* Image3 = nullptr;
  widgets::Label* Label27 = nullptr;
  widgets::CheckBox* CheckAutoRun = nullptr;
  widgets::CheckBox* CheckAutoMin = nullptr;

 private:
  StartOptions& options_;
  form::DeferredFormView view_;
  widgets::QtFormView builtView_{*this};
};

}  // namespace tarvelo
