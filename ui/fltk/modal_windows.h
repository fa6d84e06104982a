// The modal windows of the FLTK program: the message box that shows what
// the program tells the user, and About.
#pragma once

#include <FL/Fl_Window.H>
#include <string>

#include "ui/fltk/template_widgets.h"

namespace fltk_ui {

// A message with one OK button, titled with the caption and marked with an
// error or information icon. Centred over `owner` when it is on screen,
// otherwise on the screen. Returns when OK, Enter, Escape or the close box
// dismisses it.
void RunMessageWindow(Fl_Window* owner, const std::string& text,
                      const std::string& caption, bool error);

// The About box of the template, centred over `owner`.
void RunAboutWindow(Fl_Window* owner, const AppIcon& icon);

}  // namespace fltk_ui
