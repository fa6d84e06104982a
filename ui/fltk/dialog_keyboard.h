// The keys of a Windows dialog over a template's controls: Tab between the
// tab stops and the radio group, arrows inside the group, Enter and Escape.
#pragma once

#include "ui/dialog_template.h"

namespace fltk_ui {

enum class DialogKey {
  kTab,
  kShiftTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kEnter,
  kEscape
};

// What a key does. Controls are named by their index in the template.
struct KeyAction {
  enum class Kind {
    kNone,    // the key is the dialog's, and does nothing here
    kFocus,   // focus `control`; a radio button reached by an arrow is
              // checked as well (`check`), as in an automatic radio group
    kPress,   // press the push button `control`
    kCancel,  // the dialog's cancel command, whatever button has it
  };
  Kind kind = Kind::kNone;
  int control = -1;
  bool check = false;
  bool operator==(const KeyAction&) const = default;
};

// The template's radio buttons form one group, which takes a single place in
// the tab order (that of its first button) and is entered at the checked
// button. Push buttons with a tab stop take their own places; other controls
// take no focus. `focused` and `checked` are indexes of the template's
// controls, or -1 for none.
KeyAction ActOnKey(const ui::DialogTemplate& dialog, int focused, int checked,
                   DialogKey key);

}  // namespace fltk_ui
