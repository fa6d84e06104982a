// The Linux window's keyboard on the real templates: what Enter, Escape, Tab
// and the arrows do from each place the focus can be.
#include "ui/fltk/dialog_keyboard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace fltk_ui {

// Readable failures: "focus Axis, checked" rather than bytes.
void PrintTo(const KeyAction& action, std::ostream* out) {
  // Indexed by the integer value of the action's kind, so these names must keep the order of
  // KeyAction::Kind's enumerators, with the default kind first.
  static constexpr const char* kKinds[] = {"none", "focus", "press", "cancel"};
  *out << kKinds[static_cast<int>(action.kind)] << " " << action.control
       << (action.check ? " checked" : "");
}

namespace {

// Indexes of the main dialog's controls, in template order.
enum Main : int {
  // Passed as `focused` when no control has the focus, or as `checked` when no radio button is
  // checked.
  kNowhere = -1,
  kSwap = 0,
  kQuit = 1,
  kAllied = 2,
  // The group box sits between Allied and the other two radio buttons, so the arrow cases below
  // show that moving within the group steps over it, as Down from Allied lands on Axis.
  kFrame = 3,
  kAxis = 4,
  kRestore = 5,
  kReBackup = 6,
};

// The order these tests assume is the template's.
TEST(DialogKeyboardTest, MainTemplateHoldsTheControlsTheTablesName) {
  // Every index in Main is checked against the template here, so if the template is reordered this
  // test fails before the key cases below give misleading results.
  const auto& controls = ui::kMainDialog.controls;
  ASSERT_EQ(controls.size(), 7u);
  EXPECT_EQ(controls[kSwap].id, ui::kIdOk);
  EXPECT_EQ(controls[kQuit].id, ui::kIdCancel);
  EXPECT_EQ(controls[kAllied].id, IDC_ALLIED);
  EXPECT_EQ(controls[kFrame].kind, ui::ControlKind::kGroupBox);
  EXPECT_EQ(controls[kAxis].id, IDC_AXIS);
  EXPECT_EQ(controls[kRestore].id, IDC_RESTORE);
  EXPECT_EQ(controls[kReBackup].id, IDC_REBACKUP);
}

// Expected actions built as ActOnKey's results are: Focus and Press leave `check` false, while
// Cancel and Nothing keep the default control and flag.
KeyAction Focus(int control) { return {KeyAction::Kind::kFocus, control}; }
KeyAction FocusAndCheck(int control) {
  return {KeyAction::Kind::kFocus, control, true};
}
KeyAction Press(int control) { return {KeyAction::Kind::kPress, control}; }
KeyAction Cancel() { return {KeyAction::Kind::kCancel}; }
KeyAction Nothing() { return {}; }

// `focused` and `checked` hold Main indexes or kNowhere; `name` becomes the test's name and its
// printout.
struct KeyCase {
  const char* name;
  int focused;
  int checked;
  DialogKey key;
  KeyAction expected;
};

// Without this, gtest would print the whole case as bytes when a parameter is shown.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class MainDialogKeyTest : public testing::TestWithParam<KeyCase> {};

// Each case runs one key against the main template with the given focus and checked button, and
// compares the whole action: kind, control and check flag.
TEST_P(MainDialogKeyTest, ActsAsAWindowsDialog) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(ActOnKey(ui::kMainDialog, c.focused, c.checked, c.key), c.expected);
}

// Enter presses the focused push button; from a radio button, from no focus, or whatever button is
// checked, it presses Swap, which carries kIdOk.
INSTANTIATE_TEST_SUITE_P(
    Enter, MainDialogKeyTest,
    testing::Values(KeyCase{"OnSwapPressesSwap", kSwap, kAxis,
                            DialogKey::kEnter, Press(kSwap)},
                    KeyCase{"OnQuitPressesQuitNotSwap", kQuit, kAxis,
                            DialogKey::kEnter, Press(kQuit)},
                    KeyCase{"OnReBackupPressesReBackup", kReBackup, kAxis,
                            DialogKey::kEnter, Press(kReBackup)},
                    KeyCase{"OnARadioButtonPressesSwap", kAxis, kAxis,
                            DialogKey::kEnter, Press(kSwap)},
                    KeyCase{"OnAnUncheckedRadioButtonPressesSwap", kAllied,
                            kRestore, DialogKey::kEnter, Press(kSwap)},
                    KeyCase{"WithNoFocusPressesSwap", kNowhere, kRestore,
                            DialogKey::kEnter, Press(kSwap)}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape cancels from any focus, including none, whatever is checked.
INSTANTIATE_TEST_SUITE_P(
    Escape, MainDialogKeyTest,
    testing::Values(KeyCase{"OnSwapCancels", kSwap, kAxis, DialogKey::kEscape,
                            Cancel()},
                    KeyCase{"OnARadioButtonCancels", kAllied, kAllied,
                            DialogKey::kEscape, Cancel()},
                    KeyCase{"WithNoFocusCancels", kNowhere, kNowhere,
                            DialogKey::kEscape, Cancel()}),
    [](const auto& info) { return std::string(info.param.name); });

// The three radio buttons form one Tab stop, entered at the checked one, or at Allied when none is
// checked; from any button in the group, Tab goes on to ReBackup and Shift+Tab back to Quit. From
// no focus, Tab starts at Swap and Shift+Tab at ReBackup, and the ends wrap round.
INSTANTIATE_TEST_SUITE_P(
    Tab, MainDialogKeyTest,
    testing::Values(
        KeyCase{"SwapToQuit", kSwap, kAxis, DialogKey::kTab, Focus(kQuit)},
        KeyCase{"QuitToTheCheckedAxis", kQuit, kAxis, DialogKey::kTab,
                Focus(kAxis)},
        KeyCase{"QuitToTheCheckedRestore", kQuit, kRestore, DialogKey::kTab,
                Focus(kRestore)},
        KeyCase{"QuitToTheFirstWhenNoneIsChecked", kQuit, kNowhere,
                DialogKey::kTab, Focus(kAllied)},
        KeyCase{"AxisLeavesTheGroupForReBackup", kAxis, kAxis, DialogKey::kTab,
                Focus(kReBackup)},
        KeyCase{"LastRadioButtonLeavesTheGroupForReBackup", kRestore, kAllied,
                DialogKey::kTab, Focus(kReBackup)},
        KeyCase{"ReBackupRoundToSwap", kReBackup, kAxis, DialogKey::kTab,
                Focus(kSwap)},
        KeyCase{"FromNowhereToSwap", kNowhere, kAxis, DialogKey::kTab,
                Focus(kSwap)},
        KeyCase{"BackFromSwapRoundToReBackup", kSwap, kAxis,
                DialogKey::kShiftTab, Focus(kReBackup)},
        KeyCase{"BackFromReBackupToTheCheckedRestore", kReBackup, kRestore,
                DialogKey::kShiftTab, Focus(kRestore)},
        KeyCase{"BackFromAlliedToQuit", kAllied, kAllied, DialogKey::kShiftTab,
                Focus(kQuit)},
        KeyCase{"BackFromRestoreToQuit", kRestore, kRestore,
                DialogKey::kShiftTab, Focus(kQuit)},
        KeyCase{"BackFromQuitToSwap", kQuit, kAxis, DialogKey::kShiftTab,
                Focus(kSwap)},
        KeyCase{"BackFromNowhereToReBackup", kNowhere, kAxis,
                DialogKey::kShiftTab, Focus(kReBackup)}),
    [](const auto& info) { return std::string(info.param.name); });

// Up, Down, Left and Right move the focus within the radio group and check the button reached,
// wrapping at both ends; on a push button, or with no focus, they do nothing.
INSTANTIATE_TEST_SUITE_P(
    Arrows, MainDialogKeyTest,
    testing::Values(KeyCase{"DownFromAlliedChecksAxis", kAllied, kAllied,
                            DialogKey::kDown, FocusAndCheck(kAxis)},
                    KeyCase{"DownFromAxisChecksRestore", kAxis, kAxis,
                            DialogKey::kDown, FocusAndCheck(kRestore)},
                    KeyCase{"DownFromRestoreGoesRoundToAllied", kRestore,
                            kRestore, DialogKey::kDown, FocusAndCheck(kAllied)},
                    KeyCase{"RightActsAsDown", kAllied, kAllied,
                            DialogKey::kRight, FocusAndCheck(kAxis)},
                    KeyCase{"UpFromRestoreChecksAxis", kRestore, kRestore,
                            DialogKey::kUp, FocusAndCheck(kAxis)},
                    KeyCase{"UpFromAlliedGoesRoundToRestore", kAllied, kAllied,
                            DialogKey::kUp, FocusAndCheck(kRestore)},
                    KeyCase{"LeftActsAsUp", kAxis, kAxis, DialogKey::kLeft,
                            FocusAndCheck(kAllied)},
                    // The focused button moves, whichever was checked before.
                    KeyCase{"DownFromAnUncheckedFocusedButton", kAllied,
                            kRestore, DialogKey::kDown, FocusAndCheck(kAxis)},
                    KeyCase{"DownOnSwapDoesNothing", kSwap, kAxis,
                            DialogKey::kDown, Nothing()},
                    KeyCase{"UpOnQuitDoesNothing", kQuit, kAxis, DialogKey::kUp,
                            Nothing()},
                    KeyCase{"RightOnReBackupDoesNothing", kReBackup, kAxis,
                            DialogKey::kRight, Nothing()},
                    KeyCase{"DownFromNowhereDoesNothing", kNowhere, kAxis,
                            DialogKey::kDown, Nothing()}),
    [](const auto& info) { return std::string(info.param.name); });

// Every choice can be reached, and left, without the mouse.
TEST(DialogKeyboardTest, TabAloneReachesEveryButtonAndTheGroup) {
  // For each checked button, four Tabs from Swap must visit Quit, the checked button, ReBackup and
  // Swap again; with Axis checked, `visited` reads "1 4 6 0 ".
  for (int checked : {kAllied, kAxis, kRestore}) {
    int focused = kSwap;
    std::string visited;
    for (int i = 0; i < 4; ++i) {
      KeyAction action =
          ActOnKey(ui::kMainDialog, focused, checked, DialogKey::kTab);
      // A Tab that returned no focus would leave `focused` meaningless for the next step, so this
      // is fatal.
      ASSERT_EQ(action.kind, KeyAction::Kind::kFocus);
      focused = action.control;
      visited += std::to_string(focused) + " ";
    }
    EXPECT_EQ(visited, std::to_string(kQuit) + " " + std::to_string(checked) +
                           " " + std::to_string(kReBackup) + " " +
                           std::to_string(kSwap) + " ");
  }
}

// A dialog without radio buttons: the About box.
TEST(DialogKeyboardTest, AboutBoxHasOneStopAndEnterPressesOk) {
  // OK's index in the About template, checked against kIdOk on the next line.
  constexpr int kOk = 3;
  ASSERT_EQ(ui::kAboutDialog.controls[kOk].id, ui::kIdOk);
  // With OK as the only stop, Tab and Shift+Tab both land on it again.
  EXPECT_EQ(ActOnKey(ui::kAboutDialog, kOk, kNowhere, DialogKey::kTab),
            Focus(kOk));
  EXPECT_EQ(ActOnKey(ui::kAboutDialog, kOk, kNowhere, DialogKey::kShiftTab),
            Focus(kOk));
  // Enter with no focus still presses OK, the About box's only button with kIdOk.
  EXPECT_EQ(ActOnKey(ui::kAboutDialog, kNowhere, kNowhere, DialogKey::kEnter),
            Press(kOk));
  // The About box has no radio group, so an arrow key does nothing.
  EXPECT_EQ(ActOnKey(ui::kAboutDialog, kOk, kNowhere, DialogKey::kDown),
            Nothing());
}

}  // namespace
}  // namespace fltk_ui
