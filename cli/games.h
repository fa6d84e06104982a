// tolvex-cli games: the game folders found under the usual Wine prefixes,
// one a line, for a player or a script that does not know where a launcher
// put the game.
#pragma once

namespace cli {

// Prints each game folder found (or, with `json`, one object listing them);
// says on standard error, unless `quiet`, when none was found. Needs no
// work folder and writes nothing. The exit status: 0.
int RunGames(bool json, bool quiet);

}  // namespace cli
