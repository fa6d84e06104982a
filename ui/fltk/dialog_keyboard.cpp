// The dialog manager's keyboard rules on a template, kept apart from FLTK so
// that they are tested without a display.
#include "ui/fltk/dialog_keyboard.h"

#include <algorithm>
#include <vector>

namespace fltk_ui {
namespace {

using ui::ControlKind;

bool IsPushButton(const ui::ControlTemplate& control) {
  return control.kind == ControlKind::kDefaultButton ||
         control.kind == ControlKind::kButton;
}

bool IsRadio(const ui::ControlTemplate& control) {
  return control.kind == ControlKind::kRadioButton;
}

// The places in the tab order: a push button's own index, and for the radio
// group the index of its first button.
std::vector<int> TabStops(const ui::DialogTemplate& dialog) {
  std::vector<int> stops;
  bool groupPlaced = false;
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    const ui::ControlTemplate& control = dialog.controls[i];
    if (IsPushButton(control) && control.tabStop) {
      stops.push_back(i);
    } else if (IsRadio(control) && !groupPlaced) {
      stops.push_back(i);
      groupPlaced = true;
    }
  }
  return stops;
}

std::vector<int> RadioButtons(const ui::DialogTemplate& dialog) {
  std::vector<int> radios;
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    if (IsRadio(dialog.controls[i])) radios.push_back(i);
  }
  return radios;
}

// The next place after `at` in `places`, or before it, going round; from
// nowhere (-1) the first place, or the last one going back.
int Step(const std::vector<int>& places, int at, bool forward) {
  auto found = std::find(places.begin(), places.end(), at);
  int count = static_cast<int>(places.size());
  if (found == places.end()) return places[forward ? 0 : count - 1];
  int position = static_cast<int>(found - places.begin());
  return places[(position + (forward ? 1 : count - 1)) % count];
}

}  // namespace

KeyAction ActOnKey(const ui::DialogTemplate& dialog, int focused, int checked,
                   DialogKey key) {
  const int count = static_cast<int>(dialog.controls.size());
  auto valid = [count](int index) { return index >= 0 && index < count; };
  const bool onPushButton =
      valid(focused) && IsPushButton(dialog.controls[focused]);
  const bool onRadio = valid(focused) && IsRadio(dialog.controls[focused]);

  switch (key) {
    case DialogKey::kEnter: {
      if (onPushButton) return {KeyAction::Kind::kPress, focused};
      for (int i = 0; i < count; ++i) {
        if (dialog.controls[i].kind == ControlKind::kDefaultButton)
          return {KeyAction::Kind::kPress, i};
      }
      return {};
    }
    case DialogKey::kEscape:
      return {KeyAction::Kind::kCancel};
    case DialogKey::kTab:
    case DialogKey::kShiftTab: {
      std::vector<int> stops = TabStops(dialog);
      if (stops.empty()) return {};
      std::vector<int> radios = RadioButtons(dialog);
      // Inside the group, the focus stands on the group's place.
      int at = onRadio ? radios.front() : onPushButton ? focused : -1;
      int next = Step(stops, at, key == DialogKey::kTab);
      // Into the group: at its checked button, or its first.
      if (IsRadio(dialog.controls[next]) && valid(checked) &&
          IsRadio(dialog.controls[checked]))
        next = checked;
      return {KeyAction::Kind::kFocus, next};
    }
    case DialogKey::kUp:
    case DialogKey::kDown:
    case DialogKey::kLeft:
    case DialogKey::kRight: {
      // A push button is a group of its own: arrows leave it where it is.
      if (!onRadio) return {};
      bool forward = key == DialogKey::kDown || key == DialogKey::kRight;
      return {KeyAction::Kind::kFocus,
              Step(RadioButtons(dialog), focused, forward), true};
    }
  }
  return {};
}

}  // namespace fltk_ui
