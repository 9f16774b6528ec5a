// The Command model headless: properties and their saved form, access keys,
// the interaction state machine and the repaints it triggers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ButtonFakes.h"
#include "button/CommandModel.h"

namespace tarvelo::button {
namespace {

using raster::MakeColor;
using testing::Button;
using Events = std::vector<std::string>;

// The cases expect the first lone ampersand to mark the character after it as the key, in lower
// case, while a doubled ampersand is a literal one and marks nothing. So "A&&B&C" skips the pair
// and yields "c", "&&&x" yields "x", and a lone ampersand with nothing after it, as in "Exit&" or
// "&&a&", yields no key.
TEST(AccessKeyOf, FirstTwoAmpersandsDecide) {
  const struct {
    const char* caption;
    const char* key;
  } cases[] = {
      {"Re&lease", "l"},
      {"&Limit", "l"},
      {"&OK", "o"},
      {"Save && Exit", ""},
      {"&", ""},
      {"&&", ""},
      {"", ""},
      {"Refresh", ""},
      {"Exit&", ""},
      {"A&&B&C", "c"},
      {"&&x&&y", ""},
      {"&&a&", ""},
      {"&&&x", "x"},
      {"x&y&z", "y"},
      {"&\xC3\x89t\xC3\xA9", "\xC3\x89"},  // a non-ASCII letter is kept whole
  };
  // The caption is streamed into the failure message so that a failing row can be told apart from
  // the others in the table.
  for (const auto& c : cases) EXPECT_EQ(AccessKeyOf(c.caption), c.key) << '"' << c.caption << '"';

  // Setting the caption through the model must also hand the key on to the site. A caption whose
  // only ampersands form a pair clears the key that the earlier caption set.
  Button b;
  b.model.SetCaption("Re&lease");
  EXPECT_EQ(b.site.accessKey, "l");
  b.model.SetCaption("R&&D");
  EXPECT_EQ(b.site.accessKey, "");
}

// Every lone ampersand is dropped, not just the one that marks the key, so "x&y&z" shows as "xyz"
// while its key stays "y". Each pair becomes one ampersand, so "&&&x" shows "&x".
TEST(ShownCaption, AmpersandsMarkingAKeyAreLeftOut) {
  const struct {
    const char* caption;
    const char* shown;
  } cases[] = {
      {"Re&lease", "Release"},  {"Save && Exit", "Save & Exit"}, {"&&&x", "&x"},
      {"A&&B&C", "A&BC"},       {"x&y&z", "xyz"},                {"Exit&", "Exit"},
      {"&", ""},                {"", ""},                        {"&\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownCaption(c.caption), c.shown) << '"' << c.caption << '"';
}

// Builds a model directly on its own site and event sink rather than through Button. This lets the
// ambient font be set before InitProperties, which is expected to take that font as the Font value
// and the given name as the caption.
TEST(CommandProperties, NewAndLoadedInstances) {
  testing::FakeSite site;
  testing::FakeEvents events;
  const SystemColors system = StandardSystemColors();
  CommandModel fresh(site, events, system);
  fresh.SetAmbientFont({"Verdana", 7.5, false, false});
  fresh.InitProperties("CommandOK");
  EXPECT_EQ(fresh.Caption(), "CommandOK");
  EXPECT_EQ(fresh.BackColor(), system.buttonFace);
  EXPECT_EQ(fresh.ForeColor(), system.buttonText);
  EXPECT_EQ(fresh.Percent(), 16);
  EXPECT_EQ(fresh.ButtonType(), 1);
  EXPECT_EQ(fresh.XpType(), 1);
  EXPECT_EQ(fresh.ColorScheme(), 1);
  EXPECT_TRUE(fresh.Enabled());
  EXPECT_TRUE(fresh.ShowFocusRect());
  EXPECT_EQ(fresh.RectColor(), 5817338u);
  EXPECT_EQ(fresh.MidColor(), 7587956u);
  EXPECT_EQ(fresh.EndColor(), 14153431u);
  EXPECT_EQ(fresh.MouseMoveMidColor(), 3384117u);
  EXPECT_EQ(fresh.MouseMoveEndColor(), 16055541u);
  EXPECT_EQ(fresh.MouseDownMidColor(), 8769668u);
  EXPECT_EQ(fresh.MouseDownEndColor(), 0u);
  EXPECT_EQ(fresh.OfficeXpFillColor(), 10542814u);
  EXPECT_EQ(fresh.OfficeXpFrameColor(), 4373692u);
  EXPECT_EQ(fresh.OfficeXpMousemoveFillColor(), 12246236u);
  EXPECT_EQ(fresh.OfficeXpMousemoveFrameColor(), 98431u);
  EXPECT_EQ(fresh.Font(), (ButtonFont{"Verdana", 7.5, false, false}));
  // InitProperties only sets values; it must not tell the site that any property changed.
  EXPECT_TRUE(site.changed.empty()) << "defaults are not reported";

  // Only what differs from the read defaults is saved, in the fixed order.
  PropertyBag saved;
  // The caption "CommandOK" differs from the read default "wwbutton" that ReadProperties uses, so
  // it is the only key written; every other value equals its read default.
  fresh.WriteProperties(saved);
  EXPECT_EQ(saved.Keys(), std::vector<std::string>{"Caption"});
  (void)fresh.SetPercent(40);
  fresh.SetXpType(2);
  fresh.SetMouseDownEndColor(MakeColor(1, 2, 3));
  // Writing into the bag that already holds Caption keeps that key where it was and appends the
  // three changed ones, so the order seen here is not the write order.
  fresh.WriteProperties(saved);
  EXPECT_EQ(saved.Keys(), (std::vector<std::string>{"Caption", "XpType", "Percent", "MouseDownEndColor"}));
  // An empty bag shows the write order itself: XpType before Caption, then Percent, then
  // MouseDownEndColor.
  PropertyBag ordered;
  fresh.WriteProperties(ordered);
  EXPECT_EQ(ordered.Keys(), (std::vector<std::string>{"XpType", "Caption", "Percent", "MouseDownEndColor"}));

  // Loaded back, with keys in any case; absent keys take the read defaults.
  PropertyBag mixedCase{{"CAPTION", std::string("CommandOK")}, {"xptype", std::int64_t{2}}};
  Button loaded;
  // Keys are matched regardless of case, so "CAPTION" and "xptype" both load.
  loaded.model.ReadProperties(mixedCase);
  EXPECT_EQ(loaded.model.Caption(), "CommandOK");
  EXPECT_EQ(loaded.model.XpType(), 2);
  // A fresh Button reading an empty bag shows the read defaults: caption "wwbutton" and a Percent
  // of 16, the same Percent that InitProperties gives.
  Button empty;
  empty.model.ReadProperties(PropertyBag{});
  EXPECT_EQ(empty.model.Caption(), "wwbutton");
  EXPECT_EQ(empty.model.Percent(), 16);

  // A value of the wrong kind or range is taken as absent.
  PropertyBag odd{{"Percent", std::int64_t{70000}}, {"Caption", true}, {"ButtonType", std::string("x")}};
  // 70000 does not fit the 16-bit Percent, a boolean is no caption and "x" is no number. Each of
  // the three therefore reads as absent, and the read default stays.
  empty.model.ReadProperties(odd);
  EXPECT_EQ(empty.model.Percent(), 16);
  EXPECT_EQ(empty.model.Caption(), "wwbutton");
  EXPECT_EQ(empty.model.ButtonType(), 1);
}

// Each saved value is converted: 1<<32 needs more than 32 bits and falls back to the system button
// face, the text "255" becomes 255, -1 wraps to 0xFFFFFFFF, " 40 " is read as 40 despite the
// spaces, and "False" is false.
TEST(CommandProperties, LoadingConvertsSavedValuesOrTakesTheReadDefault) {
  const ButtonFont arial{"Arial", 9, true, false};
  Button b;
  b.model.ReadProperties(PropertyBag{{"BackColor", std::int64_t{1} << 32},
                                     {"ForeColor", std::string("255")},
                                     {"MidColor", std::int64_t{-1}},
                                     {"Percent", std::string(" 40 ")},
                                     {"Enabled", std::string("False")},
                                     {"XpType", true},
                                     {"ColorScheme", std::int64_t{1} << 31},
                                     {"Font", arial}});
  EXPECT_EQ(b.model.BackColor(), StandardSystemColors().buttonFace) << "beyond 32 bits";
  EXPECT_EQ(b.model.ForeColor(), 255u);
  EXPECT_EQ(b.model.MidColor(), 0xFFFFFFFFu);
  EXPECT_EQ(b.model.Percent(), 40);
  EXPECT_FALSE(b.model.Enabled());
  // A loaded Enabled of false reaches the site's window as well as the model, just as the loaded
  // font reaches the site below.
  EXPECT_FALSE(b.site.windowEnabled);
  EXPECT_EQ(b.model.XpType(), -1) << "true is -1";
  // 1<<31 is one past the largest signed 32-bit value, so ColorScheme keeps its read default of 1.
  EXPECT_EQ(b.model.ColorScheme(), 1) << "beyond 32-bit signed";
  EXPECT_EQ(b.model.Font(), arial);
  EXPECT_EQ(b.site.font, arial);

  // A font saved as anything but a font, and a font where a text belongs.
  b.model.ReadProperties(PropertyBag{{"Font", std::string("Arial")}, {"Caption", arial}});
  EXPECT_EQ(b.model.Font(), (ButtonFont{"Verdana", 7.5, false, false})) << "the ambient font";
  EXPECT_EQ(b.model.Caption(), "wwbutton");

  // What was loaded is saved back the same way.
  PropertyBag saved;
  b.model.ReadProperties(PropertyBag{{"Font", arial}, {"Percent", std::int64_t{40}}});
  b.model.WriteProperties(saved);
  // Entries compares names and values, so Arial and 40 must come back with the kinds they were
  // read as. The absent Caption, left at its read default, is not written.
  EXPECT_EQ(saved.Entries(), (std::vector<PropertyBag::Entry>{{"Font", arial}, {"Percent", std::int64_t{40}}}));
}

// Loads scheme 3 and button type 5 without applying the scheme, so the saved Office XP colours
// keep their read values until a setter triggers ApplyColorScheme.
TEST(CommandProperties, LoadingKeepsSavedColoursOverSchemeOverwrites) {
  Button b;
  b.model.ReadProperties(PropertyBag{{"ColorScheme", std::int64_t{3}}, {"ButtonType", std::int64_t{5}}});
  EXPECT_EQ(b.model.OfficeXpFillColor(), MakeColor(222, 222, 160)) << "read default, not the grey palette";
  EXPECT_EQ(b.model.Data().textColor, 0u);
  b.model.SetForeColor(MakeColor(9, 9, 9));
  // Changing the fore colour applies the scheme and replaces the fill colour with the grey
  // palette's value, yet only ForeColor is reported: colours that a scheme overwrites are not
  // announced.
  EXPECT_EQ(b.model.OfficeXpFillColor(), MakeColor(236, 233, 216)) << "the next ApplyColorScheme overwrites";
  EXPECT_EQ(b.model.Data().textColor, 0u) << "grey palette: black caption";
  EXPECT_EQ(b.site.changed, std::vector<std::string>{"ForeColor"});
}

// Each setter runs on its own new Button so that its report and repaint are not mixed with
// another's. The table gives the name each setter must report under and whether the image must
// change.
TEST(CommandProperties, EverySetterReportsUnderItsOwnName) {
  const struct {
    const char* name;
    std::function<void(CommandModel&)> set;
    bool repaints;
  } setters[] = {
      {"BackColor", [](CommandModel& m) { m.SetBackColor(1); }, true},
      {"ForeColor", [](CommandModel& m) { m.SetForeColor(1); }, true},
      {"Percent", [](CommandModel& m) { (void)m.SetPercent(30); }, true},
      {"MidColor", [](CommandModel& m) { m.SetMidColor(1); }, true},
      {"EndColor", [](CommandModel& m) { m.SetEndColor(1); }, true},
      {"MouseMoveMidColor", [](CommandModel& m) { m.SetMouseMoveMidColor(1); }, true},
      {"MouseMoveEndColor", [](CommandModel& m) { m.SetMouseMoveEndColor(1); }, true},
      {"MouseDownMidColor", [](CommandModel& m) { m.SetMouseDownMidColor(1); }, true},
      {"MouseDownEndColor", [](CommandModel& m) { m.SetMouseDownEndColor(1); }, true},
      {"OfficeXpFillColor", [](CommandModel& m) { m.SetOfficeXpFillColor(1); }, true},
      {"OfficeXpFrameColor", [](CommandModel& m) { m.SetOfficeXpFrameColor(1); }, true},
      {"OfficeXpMousemoveFillColor", [](CommandModel& m) { m.SetOfficeXpMousemoveFillColor(1); }, true},
      {"OfficeXpMousemoveFrameColor", [](CommandModel& m) { m.SetOfficeXpMousemoveFrameColor(1); }, true},
      {"Enabled", [](CommandModel& m) { m.SetEnabled(false); }, true},
      {"Font", [](CommandModel& m) { m.SetFont({"Arial", 9, true, false}); }, true},
      {"ButtonType", [](CommandModel& m) { m.SetButtonType(3); }, true},
      {"Caption", [](CommandModel& m) { m.SetCaption("&Go"); }, true},
      {"ColorScheme", [](CommandModel& m) { m.SetColorScheme(2); }, true},
      {"XpType", [](CommandModel& m) { m.SetXpType(3); }, true},
      {"rectcolor", [](CommandModel& m) { m.SetRectColor(1); }, false},
      {"ShowFocusRect", [](CommandModel& m) { m.SetShowFocusRect(false); }, true},
  };
  for (const auto& setter : setters) {
    Button b;
    const int before = b.site.imageChanges;
    setter.set(b.model);
    EXPECT_EQ(b.site.changed, std::vector<std::string>{setter.name}) << setter.name;
    // Only the rectcolor setter, reported under that lower-case name, is expected to leave the
    // image unchanged.
    EXPECT_EQ(b.site.imageChanges > before, setter.repaints) << setter.name;
  }
  // Font and Enabled are also passed on to the site, as site.font and site.windowEnabled show.
  Button b;
  b.model.SetFont({"Arial", 9, true, false});
  EXPECT_EQ(b.site.font, (ButtonFont{"Arial", 9, true, false}));
  b.model.SetEnabled(false);
  EXPECT_FALSE(b.site.windowEnabled);
}

// Type 4 is used because its painted surface changes with Percent, as the final comparison shows.
// A snapshot taken at 0 lets the test see whether a refused value was drawn.
TEST(CommandProperties, PercentOutsideTheRangeIsKeptButRefused) {
  Button b;
  b.model.SetButtonType(4);
  ASSERT_FALSE(b.model.SetPercent(0).has_value());
  const auto atZero = b.model.Surface().Pixels();
  b.site.changed.clear();
  const int before = b.site.imageChanges;
  for (int value : {101, -1}) {
    // Each value outside 0 to 100 is refused with error 380 yet stored, as Percent() returns it.
    // It is set twice per value: once to compare the error and once for its number.
    EXPECT_EQ(b.model.SetPercent(value), PropertyError::kInvalidPropertyValue) << value;
    EXPECT_EQ(ErrorNumber(*b.model.SetPercent(value)), 380);
    EXPECT_EQ(b.model.Percent(), value);
  }
  EXPECT_EQ(b.site.imageChanges, before) << "no repaint";
  EXPECT_TRUE(b.site.changed.empty()) << "no report";
  EXPECT_EQ(b.model.Surface().Pixels(), atZero);
  // A repaint from any other cause draws with the stored -1, so the surface now differs from the
  // one drawn at 0.
  b.model.AmbientChanged();  // the next repaint uses the stored -1
  EXPECT_NE(b.model.Surface().Pixels(), atZero);
  // Beyond 16 bits there is nothing to store.
  EXPECT_EQ(b.model.SetPercent(70000), PropertyError::kInvalidPropertyValue);
  EXPECT_EQ(b.model.Percent(), -1);
}

// The handle is read-only. At run time setting it fails with 382, and after SetUserMode(false) it
// fails with 387; neither attempt changes the handle or reports a change.
TEST(CommandProperties, WindowHandleCannotBeSet) {
  Button b;
  EXPECT_EQ(b.model.HWnd(), 4242);
  EXPECT_EQ(b.model.SetHWnd(1), PropertyError::kNotSupportedAtRunTime);
  EXPECT_EQ(ErrorNumber(PropertyError::kNotSupportedAtRunTime), 382);
  b.model.SetUserMode(false);
  EXPECT_EQ(b.model.SetHWnd(1), PropertyError::kNotPermitted);
  EXPECT_EQ(ErrorNumber(PropertyError::kNotPermitted), 387);
  EXPECT_EQ(b.model.HWnd(), 4242);
  EXPECT_TRUE(b.site.changed.empty());
}

// Button type 4 brings its own Percent of 53 and a blue gradient set over the current colours, and
// reports only ButtonType.
TEST(CommandProperties, TwoToneStyleBringsItsBlueSetOverTheGreySet) {
  Button b;
  b.model.SetButtonType(4);
  EXPECT_EQ(b.model.Percent(), 53);
  EXPECT_EQ(b.model.MidColor(), MakeColor(124, 171, 255));
  EXPECT_EQ(b.model.EndColor(), MakeColor(191, 211, 255));
  EXPECT_EQ(b.model.MouseMoveMidColor(), MakeColor(157, 203, 255));
  EXPECT_EQ(b.model.MouseMoveEndColor(), MakeColor(209, 231, 255));
  EXPECT_EQ(b.model.MouseDownMidColor(), MakeColor(100, 153, 255));
  EXPECT_EQ(b.model.MouseDownEndColor(), MakeColor(191, 211, 255));
  EXPECT_EQ(b.site.changed, std::vector<std::string>{"ButtonType"});
  // Any later ApplyColorScheme under the default scheme brings the grey set.
  b.model.SetBackColor(MakeColor(200, 200, 200));
  EXPECT_EQ(b.model.MidColor(), MakeColor(197, 197, 197));
  EXPECT_EQ(b.model.EndColor(), MakeColor(238, 238, 238));
  EXPECT_EQ(b.model.MouseMoveMidColor(), MakeColor(123, 167, 211));
  EXPECT_EQ(b.model.MouseMoveEndColor(), MakeColor(210, 245, 251));
  EXPECT_EQ(b.model.MouseDownMidColor(), MakeColor(227, 167, 105));
  EXPECT_EQ(b.model.MouseDownEndColor(), MakeColor(252, 220, 199));
  EXPECT_EQ(b.model.Percent(), 53);
  // Scheme 2 derives from the back colour and overwrites nothing.
  b.model.SetColorScheme(2);
  EXPECT_EQ(b.model.Data().faceColor, MakeColor(200, 200, 200));
  EXPECT_EQ(b.model.Data().shadowColor, MakeColor(136, 136, 136));
  EXPECT_EQ(b.model.Data().lightColor, MakeColor(231, 231, 231));
  EXPECT_EQ(b.model.Data().highlightColor, MakeColor(247, 247, 247));
  EXPECT_EQ(b.model.Data().darkShadowColor, MakeColor(8, 8, 8));
  EXPECT_EQ(b.model.MidColor(), MakeColor(197, 197, 197));
}

// Events are recorded as name, button, shift, x and y. A press with button 1 takes the down look,
// and the release takes it back.
TEST(CommandInput, LeftClickPressesAndReleases) {
  Button b;
  b.model.MouseDown(1, 0, 5, 6);
  EXPECT_EQ(b.model.Data().buttonState, kStateDown);
  b.model.MouseUp(1, 0, 5, 6);
  EXPECT_EQ(b.model.Data().buttonState, kStateUp);
  b.model.Click();
  EXPECT_EQ(b.events.raised, (Events{"MouseDown 1 0 5 6", "MouseUp 1 0 5 6", "Click"}));
  // Exactly one synchronous refresh is expected, made on MouseUp, so the released look is on
  // screen before the Click handler runs.
  EXPECT_EQ(b.site.refreshes, 1) << "the released look shows before Click runs";
}

// Button 2 raises MouseDown and repaints once but leaves the state up. The Click and DoubleClick
// that follow raise nothing because the last press was not with button 1.
TEST(CommandInput, RightButtonRaisesMouseDownWithoutPressing) {
  Button b;
  const int before = b.site.imageChanges;
  b.model.MouseDown(2, 0, 5, 6);
  EXPECT_EQ(b.model.Data().buttonState, kStateUp);
  EXPECT_EQ(b.site.imageChanges, before + 1);
  b.model.MouseUp(2, 0, 5, 6);
  b.model.Click();  // a click after a right press does nothing
  b.model.DoubleClick();
  EXPECT_EQ(b.events.raised, (Events{"MouseDown 2 0 5 6", "MouseUp 2 0 5 6"}));
  // The access key still clicks: it is a keyboard activation.
  b.model.AccessKeyPress();
  EXPECT_EQ(b.events.raised.back(), "Click");
}

// After a click, DoubleClick presses the button again and raises a MouseDown with the arguments 1
// 1 1 1. The MouseUp that ends this press raises no second Click.
TEST(CommandInput, DoubleClickPressesAgainWithoutASecondClick) {
  Button b;
  b.model.MouseDown(1, 0, 5, 6);
  b.model.MouseUp(1, 0, 5, 6);
  b.model.Click();
  b.model.DoubleClick();
  EXPECT_EQ(b.model.Data().buttonState, kStateDown);
  b.model.MouseUp(1, 0, 5, 6);
  EXPECT_EQ(b.events.raised,
            (Events{"MouseDown 1 0 5 6", "MouseUp 1 0 5 6", "Click", "MouseDown 1 1 1 1", "MouseUp 1 0 5 6"}));
}

// KeyDown of the space bar (32) presses the button and raises a MouseDown 1 1 1 1 after the
// KeyDown. Its KeyUp raises KeyUp, MouseUp 1 1 1 1 and Click, in that order.
TEST(CommandInput, SpaceBarPressesAndClicks) {
  Button b;
  b.model.KeyDown(32, 0);
  EXPECT_EQ(b.model.Data().buttonState, kStateDown);
  b.model.KeyPress(32);
  b.model.KeyUp(32, 0);
  EXPECT_EQ(b.model.Data().buttonState, kStateUp);
  EXPECT_EQ(b.events.raised, (Events{"KeyDown 32", "MouseDown 1 1 1 1", "KeyPress 32", "KeyUp 32",
                                     "MouseUp 1 1 1 1", "Click"}));
  // Another key's release does not click.
  b.events.raised.clear();
  // Key 65 does not press the button, so the KeyUp of 32 that follows has no space press to end
  // and raises only KeyUp.
  b.model.KeyDown(65, 0);
  b.model.KeyUp(32, 0);
  EXPECT_EQ(b.events.raised, (Events{"KeyDown 65", "KeyUp 32"}));
}

// Codes 39 and 40 move the focus to the next control and 37 and 38 to the previous one, as
// recorded in the site's focus moves.
TEST(CommandInput, ArrowsMoveTheFocusUnlessAHandlerClearsTheKey) {
  Button b;
  for (int key : {39, 40, 37, 38}) b.model.KeyDown(static_cast<std::int16_t>(key), 0);
  EXPECT_EQ(b.site.focusMoves,
            (std::vector<FocusMove>{FocusMove::kNext, FocusMove::kNext, FocusMove::kPrevious, FocusMove::kPrevious}));

  Button cleared;
  // The handler gets the key code by reference, and the model acts on the value it leaves. With 0,
  // no arrow moves the focus, the space does not press, and the later KeyUp finds nothing to
  // click.
  cleared.events.onKeyDown = [](std::int16_t& keyCode, std::int16_t&) { keyCode = 0; };
  for (int key : {32, 39, 37}) cleared.model.KeyDown(static_cast<std::int16_t>(key), 0);
  cleared.model.KeyUp(32, 0);
  EXPECT_TRUE(cleared.site.focusMoves.empty());
  EXPECT_EQ(cleared.model.Data().buttonState, kStateUp);
  EXPECT_EQ(cleared.events.raised, (Events{"KeyDown 0", "KeyDown 0", "KeyDown 0", "KeyUp 32"}));

  // A handler may also turn a key into another.
  Button remapped;
  // Turning 13 into 32 in the handler makes the model press as it would for the space bar.
  remapped.events.onKeyDown = [](std::int16_t& keyCode, std::int16_t&) { keyCode = 32; };
  remapped.model.KeyDown(13, 0);
  EXPECT_EQ(remapped.model.Data().buttonState, kStateDown);
}

TEST(CommandInput, HoverTimerRunsOnlyWhileThePointerIsOver) {
  // The size of 97 by 25 fixes the edges used in the hover checks below.
  Button b(97, 25);
  EXPECT_FALSE(b.site.hoverTimer);
  // A move inside with no mouse button held starts the hover timer and repaints once on entry.
  // Later moves while hovering raise MouseMove but do not repaint.
  b.model.MouseMove(0, 0, 10, 10);
  EXPECT_TRUE(b.site.hoverTimer);
  EXPECT_TRUE(b.model.Data().hover);
  const int painted = b.site.imageChanges;
  b.model.MouseMove(0, 0, 11, 10);
  EXPECT_EQ(b.site.imageChanges, painted) << "hover entry repaints once";

  // Timer1Tick polls the site's cursor. x 97 and y 25 equal the width and height and still count
  // as inside. x -1 ends the hover, stops the timer, repaints and raises MouseOut.
  b.site.cursor = {97, 25};  // the right and bottom edges still count as over
  b.model.Timer1Tick();
  EXPECT_TRUE(b.site.hoverTimer);
  b.site.cursor = {-1, 10};
  b.model.Timer1Tick();
  EXPECT_FALSE(b.site.hoverTimer);
  EXPECT_FALSE(b.model.Data().hover);
  EXPECT_EQ(b.site.imageChanges, painted + 1);
  EXPECT_EQ(b.events.raised, (Events{"MouseMove 0 0 10 10", "MouseMove 0 0 11 10", "MouseOut"}));

  // A move outside starts the timer but raises nothing; other buttons held
  // are not hover at all.
  b.events.raised.clear();
  // x 98 is past the width of 97, so the move starts the timer without raising MouseMove.
  b.model.MouseMove(0, 0, 98, 10);
  EXPECT_TRUE(b.site.hoverTimer);
  EXPECT_TRUE(b.events.raised.empty());
  b.model.Timer1Tick();
  // With button 2 held the move is not a hover. After this tick and move the timer is off, and the
  // only event raised is a single MouseOut.
  b.model.MouseMove(2, 0, 10, 10);
  EXPECT_FALSE(b.site.hoverTimer);
  EXPECT_EQ(b.events.raised, Events{"MouseOut"});
}

// While button 1 is held, a move outside keeps the pressed look. Only the timer tick, seeing the
// cursor outside, lifts it and raises MouseOut, and a move back inside presses again.
TEST(CommandInput, DragOutAndBackWithTheButtonHeld) {
  Button b(97, 25);
  b.model.MouseDown(1, 0, 10, 10);
  b.model.MouseMove(1, 0, 120, 10);
  EXPECT_EQ(b.model.Data().buttonState, kStateDown);
  b.site.cursor = {120, 10};
  b.model.Timer1Tick();
  EXPECT_EQ(b.model.Data().buttonState, kStateUp) << "the pressed look goes as the pointer leaves";
  b.model.MouseMove(1, 0, 10, 10);
  EXPECT_EQ(b.model.Data().buttonState, kStateDown) << "and comes back with it";
  b.model.MouseMove(1, 0, 120, 10);
  // The release outside raises MouseUp and leaves the state up; the move out just before it raised
  // nothing.
  b.model.MouseUp(1, 0, 120, 10);
  EXPECT_EQ(b.model.Data().buttonState, kStateUp);
  EXPECT_EQ(b.events.raised, (Events{"MouseDown 1 0 10 10", "MouseOut", "MouseMove 1 0 10 10", "MouseUp 1 0 120 10"}));
}

// Once disabled, every input call raises nothing and refreshes nothing. A tick with the cursor
// outside still ends the earlier hover, raises MouseOut and stops the timer.
TEST(CommandInput, DisabledButtonIgnoresInputButEndsAHover) {
  Button b(97, 25);
  b.model.MouseMove(0, 0, 10, 10);
  b.model.SetEnabled(false);
  b.events.raised.clear();
  b.model.MouseDown(1, 0, 5, 5);
  b.model.MouseUp(1, 0, 5, 5);
  b.model.Click();
  b.model.DoubleClick();
  b.model.AccessKeyPress();
  b.model.MouseMove(0, 0, 5, 5);
  b.model.KeyDown(32, 0);
  b.model.KeyPress(32);
  b.model.KeyUp(32, 0);
  EXPECT_TRUE(b.events.raised.empty());
  EXPECT_EQ(b.model.Data().buttonState, kStateUp);
  EXPECT_EQ(b.site.refreshes, 0);

  b.site.cursor = {200, 10};
  b.model.Timer1Tick();
  EXPECT_EQ(b.events.raised, Events{"MouseOut"});
  EXPECT_FALSE(b.model.Data().hover);
  EXPECT_FALSE(b.site.hoverTimer);
  // Focus still repaints: the disabled look has no focus marks.
  const int painted = b.site.imageChanges;
  // GotFocus repaints once even while the button is disabled.
  b.model.GotFocus();
  EXPECT_EQ(b.site.imageChanges, painted + 1);
}

TEST(CommandInput, ResizeRoundsHalvesToEven) {
  Button b;
  b.model.Resize(96.5, 24.5);
  EXPECT_EQ(b.model.Width(), 96);
  EXPECT_EQ(b.model.Height(), 24);
  b.model.Resize(97.5, 25.5);
  EXPECT_EQ(b.model.Width(), 98);
  EXPECT_EQ(b.model.Height(), 26);
  EXPECT_EQ(b.model.Data().focusRect, (Rect{2, 2, 96, 24}));
  EXPECT_EQ(b.model.Data().textRect, (Rect{0, 0, 98, 26}));
  EXPECT_EQ(b.model.Data().pressedTextRect, (Rect{2, 2, 98, 26}));
  EXPECT_EQ(b.model.Surface().Width(), 98);
  // A zero size is accepted and leaves a surface with no rows.
  b.model.Resize(0, 0);
  EXPECT_EQ(b.model.Surface().Height(), 0);
}

}  // namespace
}  // namespace tarvelo::button
