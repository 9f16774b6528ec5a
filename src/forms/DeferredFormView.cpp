/*
 * Keeps a page's control state without widgets, one Stored entry per form control, found by the
 * control's position in the form. Every accessor first checks built_: once Attach has run, the
 * call is forwarded; before that, it reads or writes stored_. Each lookup checks the control's
 * name and, where given, its kinds, and aborts on a mismatch. Attach replays the stored state onto
 * the built view once, then frees stored_.
 */
#include "forms/DeferredFormView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tarvelo::form {

// One default Stored per form control, so IndexOf's result indexes stored_ directly.
DeferredFormView::DeferredFormView(const Form& form) : form_(form), stored_(form.controls.size()) {}

// An empty kinds list accepts a control of any kind. The index comes from pointer subtraction,
// which relies on form_[control] returning an element of form_.controls.
std::size_t DeferredFormView::IndexOf(std::string_view control, std::initializer_list<Kind> kinds) const {
  const Control& c = form_[control];  // aborts on a name the form does not have
  if (kinds.size() != 0 && std::find(kinds.begin(), kinds.end(), c.kind) == kinds.end()) {
    std::fprintf(stderr, "%s has no control %.*s of that kind\n", form_.name, static_cast<int>(control.size()),
                 control.data());
    std::abort();
  }
  return static_cast<std::size_t>(&c - form_.controls.data());
}

// Replays the state in form order. For a combo list, the items are set before the chosen index,
// and -1 is passed when nothing was chosen.
void DeferredFormView::Attach(FormView& built) {
  if (built_ != nullptr) {
    std::fprintf(stderr, "%s attached twice\n", form_.name);
    std::abort();
  }
  for (std::size_t i = 0; i < stored_.size(); ++i) {
    const Control& c = form_.controls[i];
    const Stored& s = stored_[i];
    switch (c.kind) {
      case Kind::Label:
        if (s.text) built.SetText(c.name, *s.text);
        break;
      case Kind::CheckBox:
        // A stored false is not sent, so an unchecked box keeps the built control's initial state.
        if (s.checked) built.SetChecked(c.name, true);
        break;
      case Kind::ComboList:
        if (s.items) {
          built.SetItems(c.name, *s.items);
          built.ChooseIndex(c.name, s.chosen);
        }
        break;
      case Kind::ListView:
        // Rows are added in the order they were recorded, and only then is the list scrolled, so
        // the target row exists.
        for (const auto& row : s.rows) built.AddRow(c.name, row);
        if (s.scrolledTo) built.ScrollToRow(c.name, *s.scrolledTo);
        break;
      default:
        break;
    }
    // Visibility and tooltip apply to every kind, so they are replayed outside the switch.
    if (s.shown) built.Show(c.name, *s.shown);
    if (s.toolTip) built.SetToolTip(c.name, *s.toolTip);
  }
  // built_ is set last. After this, no stored_ entry is ever read again, so its memory is
  // released.
  built_ = &built;
  stored_.clear();
  stored_.shrink_to_fit();
}

std::string DeferredFormView::Text(std::string_view control) const {
  if (built_ != nullptr) return built_->Text(control);
  const std::size_t i = IndexOf(control, {});
  const Stored& s = stored_[i];
  switch (form_.controls[i].kind) {
    case Kind::Label:
      // An untouched label reports the form's design-time caption.
      return s.text ? *s.text : std::string(form_.controls[i].text);
    case Kind::ComboList:
      // Example: with items {"1","5"} and chosen 1, the result is "5". With no items or no choice,
      // it is empty.
      return s.items && s.chosen >= 0 ? (*s.items)[static_cast<std::size_t>(s.chosen)] : std::string();
    default:
      return {};
  }
}

void DeferredFormView::SetText(std::string_view control, std::string_view text) {
  if (built_ != nullptr) return built_->SetText(control, text);
  At(control, {Kind::Label}).text = std::string(text);
}

bool DeferredFormView::Checked(std::string_view control) const {
  if (built_ != nullptr) return built_->Checked(control);
  return At(control, {Kind::CheckBox}).checked;
}

void DeferredFormView::SetChecked(std::string_view control, bool checked) {
  if (built_ != nullptr) return built_->SetChecked(control, checked);
  At(control, {Kind::CheckBox}).checked = checked;
}

void DeferredFormView::SetItems(std::string_view control, const std::vector<std::string>& items) {
  if (built_ != nullptr) return built_->SetItems(control, items);
  Stored& s = At(control, {Kind::ComboList});
  s.items = items;
  // New items clear any previous choice, as a refilled list would.
  s.chosen = -1;
}

bool DeferredFormView::Choose(std::string_view control, std::string_view item) {
  if (built_ != nullptr) return built_->Choose(control, item);
  Stored& s = At(control, {Kind::ComboList});
  if (!s.items) return false;
  const auto found = std::find(s.items->begin(), s.items->end(), item);
  if (found == s.items->end()) return false;
  // The first matching item is chosen. The method returns false when there are no items or no
  // match.
  s.chosen = static_cast<int>(found - s.items->begin());
  return true;
}

void DeferredFormView::ChooseIndex(std::string_view control, int index) {
  if (built_ != nullptr) return built_->ChooseIndex(control, index);
  Stored& s = At(control, {Kind::ComboList});
  const int count = s.items ? static_cast<int>(s.items->size()) : 0;
  // An index outside the list becomes -1; for example, index 3 of 2 items chooses nothing.
  s.chosen = index >= 0 && index < count ? index : -1;
}

void DeferredFormView::AddRow(std::string_view control, const std::vector<std::string>& cells) {
  if (built_ != nullptr) return built_->AddRow(control, cells);
  At(control, {Kind::ListView}).rows.push_back(cells);
}

void DeferredFormView::ScrollToRow(std::string_view control, int row) {
  if (built_ != nullptr) return built_->ScrollToRow(control, row);
  At(control, {Kind::ListView}).scrolledTo = row;
}

int DeferredFormView::RowCount(std::string_view control) const {
  if (built_ != nullptr) return built_->RowCount(control);
  return static_cast<int>(At(control, {Kind::ListView}).rows.size());
}

void DeferredFormView::ClearRows(std::string_view control) {
  if (built_ != nullptr) return built_->ClearRows(control);
  Stored& s = At(control, {Kind::ListView});
  s.rows.clear();
  // Clearing also forgets the scroll target, since that row no longer exists.
  s.scrolledTo.reset();
}

std::string DeferredFormView::CellText(std::string_view control, int row, int column) const {
  if (built_ != nullptr) return built_->CellText(control, row, column);
  const Stored& s = At(control, {Kind::ListView});
  // A missing row or column reads as an empty string instead of aborting.
  if (row < 0 || row >= static_cast<int>(s.rows.size())) return {};
  const auto& cells = s.rows[static_cast<std::size_t>(row)];
  if (column < 0 || column >= static_cast<int>(cells.size())) return {};
  return cells[static_cast<std::size_t>(column)];
}

void DeferredFormView::SetCellText(std::string_view control, int row, int column, std::string_view text) {
  if (built_ != nullptr) return built_->SetCellText(control, row, column, text);
  Stored& s = At(control, {Kind::ListView});
  // Only existing rows can be written to. A negative column or row is ignored.
  if (row < 0 || row >= static_cast<int>(s.rows.size()) || column < 0) return;
  auto& cells = s.rows[static_cast<std::size_t>(row)];
  // A column past the row's end pads the row with empty cells: writing column 4 into a 2-cell row
  // grows it to 5 cells.
  if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = std::string(text);
}

int DeferredFormView::SelectedRow(std::string_view control) const {
  if (built_ != nullptr) return built_->SelectedRow(control);
  IndexOf(control, {Kind::ListView});  // a list view of this form, or abort
  return -1;  // nobody can have chosen a row of a list not yet built
}

void DeferredFormView::Show(std::string_view control, bool shown) {
  if (built_ != nullptr) return built_->Show(control, shown);
  At(control, {}).shown = shown;
}

void DeferredFormView::SetToolTip(std::string_view control, std::string_view text) {
  if (built_ != nullptr) return built_->SetToolTip(control, text);
  At(control, {}).toolTip = std::string(text);
}

}  // namespace tarvelo::form
