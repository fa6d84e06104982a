// Where the window works, asked of the player with FLTK's windows: the
// native folder chooser (GTK's where it is installed, FLTK's own otherwise)
// and the message window.
#include "ui/fltk/start_folder.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_finder.h"
#include "app/start_arguments.h"
#include "app/texts.h"
#include "platform/system_disk.h"
#include "ui/fltk/modal_windows.h"
#include "ui/fltk/work_folder_choice.h"

namespace fltk_ui {
namespace {

std::filesystem::path Memory() {
  return work_folder::MemoryFile(std::getenv("XDG_CONFIG_HOME"),
                                 std::getenv("HOME"));
}

// FLTK 1.3 keeps its preferences in $HOME/.fltk, and writes them when it
// first reads its options and when its own file chooser is made. Runs
// `make` with HOME naming tolvex's configuration folder, so that they go
// there ($XDG_CONFIG_HOME/tolvex/.fltk) and nothing into the home folder.
template <class Make>
auto WithFltkPreferencesHome(Make make) {
  const std::filesystem::path folder = Memory().parent_path();
  const char* home = std::getenv("HOME");
  const std::optional<std::string> saved =
      home != nullptr ? std::optional<std::string>(home) : std::nullopt;
  if (!folder.empty()) ::setenv("HOME", folder.c_str(), 1);
  auto made = make();
  if (saved)
    ::setenv("HOME", saved->c_str(), 1);
  else
    ::unsetenv("HOME");
  return made;
}

std::optional<std::filesystem::path> AskForGameFolder(
    const std::filesystem::path& startIn) {
  const auto made = WithFltkPreferencesHome([] {
    return std::make_unique<Fl_Native_File_Chooser>(
        Fl_Native_File_Chooser::BROWSE_DIRECTORY);
  });
  Fl_Native_File_Chooser& chooser = *made;
  chooser.title(work_folder::kChooserTitle);
  // Games live in a Wine prefix most often: its drive_c (in a hidden
  // folder, ~/.wine, which the chooser then need not show), else the home
  // folder.
  if (!startIn.empty()) {
    chooser.directory(startIn.c_str());
  } else {
    const char* home = std::getenv("HOME");
    const char* prefix = std::getenv("WINEPREFIX");
    std::vector<std::filesystem::path> places;
    if (prefix != nullptr && *prefix == '/')
      places.push_back(std::filesystem::path(prefix) / "drive_c");
    if (home != nullptr && *home == '/') {
      places.push_back(std::filesystem::path(home) / ".wine" / "drive_c");
      places.push_back(home);
    }
    for (const std::filesystem::path& place : places) {
      std::error_code error;
      if (std::filesystem::is_directory(place, error)) {
        chooser.directory(place.c_str());
        break;
      }
    }
  }
  switch (chooser.show()) {
    case 0:
      return std::filesystem::path(chooser.filename());
    case -1:
      std::fprintf(stderr, "tolvex: the folder chooser failed: %s\n",
                   chooser.errmsg());
      return std::nullopt;
    default:  // cancelled
      return std::nullopt;
  }
}

// Where the window cannot be shown, the command line can still do the work.
constexpr const char* kUseTheCommandLine =
    "tolvex: the window needs a display. Without one, use the command line "
    "instead: tolvex-cli --help\n";

// FLTK ends the program through Fl::fatal when it cannot reach the display
// ("Can't open display: :1"): its words, then what to use instead.
void FatalWithHint(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("tolvex: ", stderr);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fputs(kUseTheCommandLine, stderr);
  std::exit(1);
}

work_folder::GameOffer OfferGames(
    const std::vector<std::filesystem::path>& games) {
  const GameChoice choice = RunGamesWindow(games);
  switch (choice.answer) {
    case GameChoice::Answer::kChosen:
      return {work_folder::GameOffer::Answer::kChosen, games.at(choice.index)};
    case GameChoice::Answer::kAnotherFolder:
      return {work_folder::GameOffer::Answer::kAnotherFolder, {}};
    case GameChoice::Answer::kCancel:
      break;
  }
  return {};
}

std::vector<std::filesystem::path> GamesOnThisMachine() {
  std::vector<std::filesystem::path> found;
  const auto disk = platform::NewSystemDisk();
  for (const std::string& game : FindGamesOnThisMachine(*disk))
    found.emplace_back(game);
  return found;
}

}  // namespace

std::optional<std::filesystem::path> ChooseAnotherWorkFolder() {
  work_folder::Player player{AskForGameFolder, ShowStartError, OfferGames};
  return work_folder::ChooseAnotherGame(Memory(), player, GamesOnThisMachine());
}

void ShowStartError(const std::string& text) {
  RunMessageWindow(nullptr, text, app_text::kErrorCaption, MessageKind::kError);
}

StartFolder FindStartFolder(std::span<const char* const> args) {
  StartArguments parsed = ParseStartArguments(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "tolvex: %s\n%s", parsed.error.c_str(),
                 work_folder::kUsage);
    return {std::nullopt, 2};
  }
  switch (parsed.action) {
    case StartArguments::Action::kHelp:
      std::fputs(work_folder::kUsage, stdout);
      return {std::nullopt, 0};
    case StartArguments::Action::kVersion:
      std::puts("tolvex " TOLVEX_VERSION);
      return {std::nullopt, 0};
    case StartArguments::Action::kRun:
      break;
  }
  // Before any window: without a display there is nothing to show.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') &&
      (wayland == nullptr || *wayland == '\0')) {
    std::fputs("tolvex: no display (DISPLAY is not set).\n", stderr);
    std::fputs(kUseTheCommandLine, stderr);
    return {std::nullopt, 1};
  }
  Fl::fatal = FatalWithHint;
  // FLTK's options, read once here, before any window asks for one.
  WithFltkPreferencesHome([] { return Fl::option(Fl::OPTION_FNFC_USES_GTK); });
  // As the command line's -C: the folder as given, checked by the start.
  if (!parsed.directory.empty()) return {parsed.directory, 0};

  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) current = ".";
  work_folder::Player player{AskForGameFolder, ShowStartError, OfferGames};
  std::vector<std::filesystem::path> found;
  if (!work_folder::IsWorkFolder(current)) found = GamesOnThisMachine();
  std::optional<std::filesystem::path> work =
      work_folder::ChooseWorkFolder(current, Memory(), player, found);
  if (!work) return {std::nullopt, 1};
  return {*work, 0};
}

}  // namespace fltk_ui
