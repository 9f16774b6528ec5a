#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Form.h"
#include "forms/FormView.h"

namespace tarvelo::form {

// A page's controls before the page is built: the logic reads and changes
// them here as it would on the built page, and once the frontend has built
// it, Attach puts everything set so far onto the real controls and passes
// every later call on to them. A page nobody has looked at costs no widgets.
class DeferredFormView : public FormView {
 public:
  explicit DeferredFormView(const Form& form);

  // Puts what was set onto built (texts, checks, lists and choices, rows,
  // what is shown, tooltips) and from then on is built. Attaching twice is a
  // programming error.
  void Attach(FormView& built);
  bool Attached() const { return built_ != nullptr; }

  std::string Text(std::string_view control) const override;
  void SetText(std::string_view control, std::string_view text) override;
  bool Checked(std::string_view control) const override;
  void SetChecked(std::string_view control, bool checked) override;
  void SetItems(std::string_view control, const std::vector<std::string>& items) override;
  bool Choose(std::string_view control, std::string_view item) override;
  void ChooseIndex(std::string_view control, int index) override;
  void AddRow(std::string_view control, const std::vector<std::string>& cells) override;
  void ScrollToRow(std::string_view control, int row) override;
  int RowCount(std::string_view control) const override;
  void ClearRows(std::string_view control) override;
  std::string CellText(std::string_view control, int row, int column) const override;
  void SetCellText(std::string_view control, int row, int column, std::string_view text) override;
  int SelectedRow(std::string_view control) const override;
  void Show(std::string_view control, bool shown) override;
  void SetToolTip(std::string_view control, std::string_view text) override;

 private:
  // What was set on one control; nothing for what was left as the form has it.
  struct Stored {
    std::optional<std::string> text;
    bool checked = false;
    std::optional<std::vector<std::string>> items;
    int chosen = -1;
    std::vector<std::vector<std::string>> rows;
    std::optional<int> scrolledTo;
    std::optional<bool> shown;
    std::optional<std::string> toolTip;
  };

  // The control's place in the form (and in stored_); a name the form does
  // not have, or a control of another kind, is a programming error and aborts.
  std::size_t IndexOf(std::string_view control, std::initializer_list<Kind> kinds) const;
  const Stored& At(std::string_view control, std::initializer_list<Kind> kinds) const {
    return stored_[IndexOf(control, kinds)];
  }
  Stored& At(std::string_view control, std::initializer_list<Kind> kinds) { return stored_[IndexOf(control, kinds)]; }

  const Form& form_;
  std::vector<Stored> stored_;  // by the control's place in the form
  FormView* built_ = nullptr;
};

}  // namespace tarvelo::form
