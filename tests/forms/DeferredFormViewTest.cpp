// A page's controls kept without widgets, then put onto the built page.
#include "forms/DeferredFormView.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvelo::form {
namespace {

// The list view's column set, handed to ListViewLog's entry below.
constexpr std::array<Column, 2> kColumns{{{"NO.", 600}, {"Event", 1200}}};
// One control per kind the tests use; LabelCount's "None" is the form's own text that the first
// test reads back before any SetText.
constexpr std::array<Control, 5> kControls{{
    {"LabelCount", Kind::Label, "None"},
    {"CheckSwitch", Kind::CheckBox, "Enable"},
    {"ComboLevel", Kind::ComboList},
    {"ListViewLog", Kind::ListView, "", 0, 0, 0, 0, {}, {}, {}, true, kColumns},
    {"CommandAllow", Kind::Command, "Allow", 0, 0, 0, 0, {}, {}, {}, true, {}, true},
}};
// Every test builds its own view, and Built builds its own page, from this one form, so the
// control names always match on both sides of Attach.
constexpr Form kForm{"PicturePage", "", 6000, 4000, kControls};

// A built page that tells which controls were shown or hidden and given tooltips.
class Built : public DeferredFormView {
 public:
  // Built is a DeferredFormView too, so the test can attach one view to another and read the
  // result with the same calls.
  Built() : DeferredFormView(kForm) {}
  // Records the call, then forwards it so the page's own state still changes.
  void Show(std::string_view control, bool shown) override {
    calls.push_back(std::string(control) + (shown ? " shown" : " hidden"));
    DeferredFormView::Show(control, shown);
  }
  void SetToolTip(std::string_view control, std::string_view text) override {
    calls.push_back(std::string(control) + " tip " + std::string(text));
    DeferredFormView::SetToolTip(control, text);
  }
  // Kept in call order; the attach test compares the whole list, so any extra Show or SetToolTip
  // made by Attach would fail it.
  std::vector<std::string> calls;
};

TEST(DeferredFormView, AnswersAsTheBuiltControlsWouldBeforeTheyExist) {
  DeferredFormView view(kForm);
  EXPECT_EQ(view.Text("LabelCount"), "None") << "the form's own text";
  view.SetText("LabelCount", "3");
  EXPECT_EQ(view.Text("LabelCount"), "3");
  EXPECT_EQ(view.Text("CheckSwitch"), "");

  EXPECT_FALSE(view.Checked("CheckSwitch"));
  view.SetChecked("CheckSwitch", true);
  EXPECT_TRUE(view.Checked("CheckSwitch"));

  // Choose fails with no entries, then matches only exactly: "high" differs in case, fails, and
  // leaves "High" chosen.
  EXPECT_FALSE(view.Choose("ComboLevel", "High")) << "no entries yet";
  view.SetItems("ComboLevel", {"Above Normal", "High"});
  EXPECT_EQ(view.Text("ComboLevel"), "") << "nothing chosen";
  EXPECT_TRUE(view.Choose("ComboLevel", "High"));
  EXPECT_FALSE(view.Choose("ComboLevel", "high"));
  EXPECT_EQ(view.Text("ComboLevel"), "High") << "an unknown entry leaves the choice";
  view.ChooseIndex("ComboLevel", 0);
  EXPECT_EQ(view.Text("ComboLevel"), "Above Normal");
  // Index 2 is past the two entries; unlike an unknown name, it clears the choice, so Text becomes
  // empty.
  view.ChooseIndex("ComboLevel", 2);
  EXPECT_EQ(view.Text("ComboLevel"), "");

  view.AddRow("ListViewLog", {"1", "first"});
  // A row may have fewer cells than columns; SetCellText then fills column 1, while row 5 does not
  // exist and adds nothing, so the count stays 2.
  view.AddRow("ListViewLog", {"2"});
  view.SetCellText("ListViewLog", 1, 1, "second");
  view.SetCellText("ListViewLog", 5, 1, "nowhere");
  EXPECT_EQ(view.RowCount("ListViewLog"), 2);
  EXPECT_EQ(view.CellText("ListViewLog", 1, 1), "second");
  // Reads past the last row or column give an empty string rather than failing.
  EXPECT_EQ(view.CellText("ListViewLog", 2, 0), "");
  EXPECT_EQ(view.CellText("ListViewLog", 0, 7), "");
  // -1 means that no row is selected.
  EXPECT_EQ(view.SelectedRow("ListViewLog"), -1);
  view.ClearRows("ListViewLog");
  EXPECT_EQ(view.RowCount("ListViewLog"), 0);
}

TEST(DeferredFormView, AttachPutsWhatWasSetOntoTheBuiltPageAndPassesOnWhatFollows) {
  DeferredFormView view(kForm);
  view.SetText("LabelCount", "2");
  view.SetChecked("CheckSwitch", true);
  view.SetItems("ComboLevel", {"Above Normal", "High"});
  view.Choose("ComboLevel", "High");
  view.AddRow("ListViewLog", {"1", "first"});
  view.AddRow("ListViewLog", {"2", "second"});
  view.ScrollToRow("ListViewLog", 1);
  view.Show("CommandAllow", true);
  view.SetToolTip("LabelCount", "<b>plain</b>");

  Built built;
  // "stale" shows that Attach overwrites the built page's own values with those kept by the view.
  built.SetText("LabelCount", "stale");
  view.Attach(built);
  EXPECT_TRUE(view.Attached());
  EXPECT_EQ(built.Text("LabelCount"), "2");
  EXPECT_TRUE(built.Checked("CheckSwitch"));
  EXPECT_EQ(built.Text("ComboLevel"), "High");
  ASSERT_EQ(built.RowCount("ListViewLog"), 2);
  EXPECT_EQ(built.CellText("ListViewLog", 1, 1), "second");
  // Show was set before the tooltip, yet the tip is recorded first, so this pins Attach's own
  // order as well as which calls it makes.
  EXPECT_EQ(built.calls, (std::vector<std::string>{"LabelCount tip <b>plain</b>", "CommandAllow shown"}))
      << "only what was set, not every control's default";

  // Once attached, changes go straight to the built page, and the view's answers come from that
  // page.
  view.AddRow("ListViewLog", {"3", "third"});
  view.SetChecked("CheckSwitch", false);
  EXPECT_EQ(built.RowCount("ListViewLog"), 3);
  EXPECT_FALSE(built.Checked("CheckSwitch"));
  EXPECT_EQ(view.RowCount("ListViewLog"), 3) << "answers come from the built page";
}

TEST(DeferredFormViewDeathTest, AControlTheFormDoesNotHaveOrOfAnotherKindIsAProgrammingError) {
  DeferredFormView view(kForm);
  EXPECT_DEATH(view.SetText("LabelMissing", "x"), "no control LabelMissing");
  EXPECT_DEATH(view.SetText("CheckSwitch", "x"), "no control CheckSwitch of that kind");
  EXPECT_DEATH(view.AddRow("ComboLevel", {"x"}), "no control ComboLevel of that kind");
  Built built;
  view.Attach(built);
  // A second Attach dies even when the page is the same one.
  EXPECT_DEATH(view.Attach(built), "attached twice");
}

}  // namespace
}  // namespace tarvelo::form
