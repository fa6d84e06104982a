// The FLTK side of the window's start: its command line, and the folder
// chooser and messages with which work_folder_choice asks the player.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace fltk_ui {

struct StartFolder {
  // The work folder; nothing when the program is to end at once, with
  // `exitStatus` (0 after --help or --version, 1 when the player cancelled
  // the chooser, 2 for a command line it does not take).
  std::optional<std::filesystem::path> folder;
  int exitStatus = 0;
};

// `args` are the arguments after the program name.
StartFolder FindStartFolder(std::span<const char* const> args);

// "Choose another game...": the games found, then the chooser; the work
// folder of the game chosen, remembered for the next start, or nothing when
// the player cancelled.
std::optional<std::filesystem::path> ChooseAnotherWorkFolder();

// A message window with the error sign, on no owner.
void ShowStartError(const std::string& text);

}  // namespace fltk_ui
