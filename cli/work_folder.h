// The start shared by the commands that only look: the work folder and the
// edition, found as the dialog finds them, with nothing written.
#pragma once

namespace cli {

// Reads the current directory into g_workDir and detects the edition.
// 0 on success; 1 after the failure has been shown.
int LookAtWorkFolder();

// Whether the state file exists, which marks a complete backup.
bool BackupComplete();

}  // namespace cli
