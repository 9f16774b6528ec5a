#pragma once

#include <cstdint>

#include "forms/DeferredFormView.h"
#include "memory/MemoryPageLogic.h"
#include "widgets/PagePanel.h"
#include "widgets/QtFormView.h"

namespace tarvelo::widgets {
class CheckBox;
class ComboList;
class Label;
class ListView;
}  // namespace tarvelo::widgets

namespace tarvelo::button {
class Command;
}

namespace tarvelo {

class Settings;
struct MemoryFigures;

// The "3 - Speed up memory" page. Its two settings are written the moment the
// user changes them; the releases themselves are the main window's. Its
// controls are built when it is first shown (Build); until then the logic
// keeps their state without widgets.
class MemoryPage : public widgets::PagePanel {
  Q_OBJECT

 public:
  MemoryPage(QWidget* parent, int widthTwips, int heightTwips, Settings& settings);

  // Builds the controls with what the logic has set so far; once only.
  void Build();
  bool Built() const { return view_.Attached(); }

  // The "Memory status" block: all, used, left and the used rate.
  void ShowMemoryFigures(const MemoryFigures& figures);

  // A row of the log: its number, the time of day and the released megabytes.
  void AppendReleaseLog(std::int64_t releasedMB);

  MemoryPageLogic& Logic() { return logic_; }

  // The controls; none before Build.
  widgets::Label* Label19 = nullptr;
  widgets::Label* Label20 = nullptr;
  button::Command* CommandFreeMemory = nullptr;
  widgets::CheckBox* CheckEnableAutoFreeMemory = nullptr;
  widgets::Label* Label23 = nullptr;
  widgets::ComboList* ComboInterval = nullptr;
  widgets::Label* Label25 = nullptr;
  widgets::ListView* ListViewMemoryLog = nullptr;

  widgets::Label* Label40 = nullptr;
  widgets::Label* Label30 = nullptr;
  widgets::Label* LabelMemoryAll = nullptr;
  widgets::Label* Label31 = nullptr;
  widgets::Label* LabelMemoryUsed = nullptr;
  widgets::Label* Label32 = nullptr;
  widgets::Label* LabelMemoryLeft = nullptr;
  widgets::Label* Label29 = nullptr;
  widgets::Label* LabelMemoryUsedPercent = nullptr;

 signals:
  // "Release memory now" was clicked.
  void FreeMemoryClicked();

 private:
  form::DeferredFormView view_;
  widgets::QtFormView builtView_{*this};
  MemoryPageLogic logic_;
};

}  // namespace tarvelo
