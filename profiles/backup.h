// The one-time backup of the game's gun-carrying damage profiles into the
// work folder's backup tree, and the edition detection that precedes it.
#pragma once

// Detects the edition (sets g_edition) and, unless the state file already
// marks a complete backup, copies every gun-carrying object and ship profile
// into "backups" and writes the state file last. showNotice 1 announces
// success. 0 on success; 1 after the failure has been shown.
int BackupGameProfiles(int showNotice);

// The backup's first step alone, for front ends that must write nothing:
// sets g_edition from the game executable beside the work folder. 0 on
// success; 1 after showing the failure, g_edition then unchanged.
int DetectGameEdition();
