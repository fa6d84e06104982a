// Where a run's writes would land: before an operation replaces anything,
// every file and folder it may write is followed through its links.
#pragma once

#include "install/install.h"
#include "platform/status.h"

class ListingSnapshot;

// Stops a run, under `caption`, before it writes, when a symbolic link (or
// a chain of them) among what tolvex writes would take a write elsewhere:
// - a game folder or live profile that leads outside the game folder (to a
//   device, to a file outside, or dangling towards a name outside);
// - one that leads into the work folder (a profile that is a backup copy);
// - two live profiles that are one file;
// - a file or folder of the work folder (the state file, the backups and
//   changed folders, a backup copy) that leads outside the work folder.
// The failure names the entry and where it leads, and nothing is written.
// A link that stays inside the game folder is written through. The folders'
// listings tell which names are links: only those are followed, with the
// places of the work folder and the game's two folders of profiles.
// `listings`, when given, keeps the listings read, for the run's walk.
platform::Status CheckWhereWritesLead(Install& install, const char* caption,
                                      ListingSnapshot* listings = nullptr);
