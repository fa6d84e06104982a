// The program's notices as the user reads them, typed here once for every
// suite rather than taken from app/texts.h: a change of the program's words
// fails the suites. Fyi() gives the line a recorder or the command line shows
// for one.
#pragma once

#include <string>

namespace testing_support::shown {

inline const std::string kBackedUp = "DP's successfully backed up.";
inline const std::string kAlliedSwapped =
    "Allied mission objects and\nships are now friendly.";
inline const std::string kAxisSwapped =
    "Axis mission objects and\nships are now friendly.";
inline const std::string kRestored = "Original damage profiles restored";
inline const std::string kReBackedUp = "DP's successfuly re-backed up";

inline std::string KeptChanged(int count) {
  return std::to_string(count) +
         " changed profile(s) saved in the changed folder before being "
         "replaced.";
}
inline std::string KeptBackupCopies(int count) {
  return std::to_string(count) +
         " backed-up profile(s) saved in the changed folder before being "
         "replaced.";
}
inline std::string AlreadyStripped(int count) {
  return std::to_string(count) +
         " profile(s) were already stripped by tolvex when backed up; "
         "reinstall them to restore their guns.";
}

// "FYI: <text>": a notice as MessageRecorder::Lines gives it and, with a
// line break after it, as tolvex-cli prints it.
inline std::string Fyi(const std::string& text) { return "FYI: " + text; }

}  // namespace testing_support::shown
