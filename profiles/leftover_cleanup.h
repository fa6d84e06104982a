// Clearing away what a killed run left: the temporary files ("~tolvex-*.tmp")
// that stood beside the files it was replacing when it stopped.
#pragma once

// Removes every "~tolvex-*.tmp" from the folders the program writes: the
// work folder, the backup tree and the game's object and ship folders. Run
// it once at start, before the backup: no other run of the program is
// writing then, and the leftovers of a run killed mid-write go. Silent: a
// leftover that stays is harmless, since no wildcard the program or the game
// enumerates matches its name.
void RemoveLeftoverTemporaries();
