// The games found on this machine, for tolvex-cli games.
#include "cli/games.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/game_finder.h"
#include "cli/json.h"
#include "platform/system_disk.h"

namespace cli {

int RunGames(bool json, bool quiet) {
  const auto disk = platform::NewSystemDisk();
  const std::vector<std::string> games = FindGamesOnThisMachine(*disk);
  if (json) {
    JsonObject report;
    report.Bool("ok", true).Value("games", JsonStrings(games));
    // With --json the report is the only output, even when no game is found: an empty "games"
    // array stands in for the warning below.
    std::printf("%s\n", report.text().c_str());
    return 0;
  }
  for (const std::string& game : games) std::printf("%s\n", game.c_str());
  // The warning goes to standard error, so standard output holds only folder paths; the exit
  // status stays 0 either way.
  if (games.empty() && !quiet)
    std::fputs(
        "Warning: no CFS or CFS2 game found under the usual Wine prefixes "
        "($WINEPREFIX, ~/.wine, Lutris, Bottles, PlayOnLinux, Steam); name "
        "the game's tolvex folder with -C\n",
        stderr);
  return 0;
}

}  // namespace cli
