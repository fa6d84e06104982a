// The modal windows of the FLTK program: the message box that shows what
// the program tells the user, and About.
#pragma once

#include <FL/Fl_Window.H>

#include <filesystem>
#include <string>
#include <vector>

#include "install/messages.h"
#include "ui/fltk/template_widgets.h"

namespace fltk_ui {

// A message with one OK button, titled with the caption and marked with the
// sign of its kind: error, warning or information. Centred over `owner` when it
// is on screen, otherwise on the screen. Returns when OK, Enter, Escape or the
// close box dismisses it.
void RunMessageWindow(Fl_Window* owner, const std::string& text,
                      const std::string& caption, MessageKind kind);

// A folder as the player knows it: below the home folder ($HOME), "~/..."
// instead of the home folder's path.
std::string HomeAsTilde(const std::string& path);

// What the player did with the games offered.
struct GameChoice {
  enum class Answer { kChosen, kAnotherFolder, kCancel };
  Answer answer = Answer::kCancel;
  std::size_t index = 0;  // the game chosen, with kChosen
};

// The games found on the machine in a list, the first selected, with "Use
// this game" (the default button), "Another folder..." and "Cancel"; on the
// screen, before any other window. Escape and the close box cancel.
GameChoice RunGamesWindow(const std::vector<std::filesystem::path>& games);

// The About box of the template, centred over `owner`.
void RunAboutWindow(Fl_Window* owner, const AppIcon& icon);

}  // namespace fltk_ui
