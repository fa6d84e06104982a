// The message of a run that finds its install taken, or cannot take it.
#include "profiles/run_lock.h"

#include <string>
#include <string_view>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/operation_support.h"

namespace {

constexpr const char* kCaption = "Error";

static_assert(std::string_view(kLockFile).size() <=
                  std::string_view(kStateFile).size(),
              "a work folder whose lock path fits must fit every file the "
              "program writes there");

}  // namespace

platform::Status LockInstall(Install& install, platform::LockMode mode,
                             platform::LockWait wait,
                             std::unique_ptr<platform::HeldLock>& held) {
  // Where the lock's path does not fit the program's paths, neither does
  // that of any file a run could write (the lock's name is the shortest),
  // so there is nothing to hold.
  std::string path;
  if (!FormatBounded(path, kMaxPath, "%s\\%s", install.workDir.c_str(),
                     kLockFile))
    return {};
  if (mode == platform::LockMode::kShared && !install.disk.Exists(path) &&
      install.disk.Exists(install.Place(kStateFile))) {
    // A shared lock holds nothing where there is no lock file, and a run
    // that began meanwhile would make one and write unseen. Where tolvex
    // has written (a state file, from a version that made no lock file),
    // the file is made first, by an exclusive lock let go at once; where it
    // has not, no backup is recorded as complete until its run ends.
    std::unique_ptr<platform::HeldLock> making;
    (void)install.disk.Lock(path, platform::LockMode::kExclusive,
                            platform::LockWait::kNo, making);
  }
  platform::Status s = install.disk.Lock(path, mode, wait, held);
  if (s.ok()) return s;
  if (s.kind() != platform::FailureKind::kBusy)
    return FileFailure(kCaption, "Could not lock", path, s);
  // A run that only looks would show the files half-way.
  const char* then = mode == platform::LockMode::kExclusive
                         ? "Nothing was changed: try again when it has "
                           "finished."
                         : "Try again when it has finished: until then its "
                           "files are half-way.";
  const std::string folder = platform::DisplayPath(install.workDir);
  return BoundedFailure(
      platform::FailureKind::kBusy, kCaption,
      {std::string(kInstallBusyText) + " (" + folder + "). " + then,
       std::string(kInstallBusyText) + ". " + then});
}
