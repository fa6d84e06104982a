// The compiled companions (".cdp") of the profiles in one live folder. The
// game rebuilds a companion from its profile, so every profile put back has
// its companion deleted; most have none. The folder is listed once instead
// of being searched once per profile.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/disk.h"

class CompanionFiles {
 public:
  // Lists the ".cdp" files of `folder` (a game folder path, "\" separated).
  CompanionFiles(platform::Disk& disk, const std::string& folder);

  // Whether the listing held `companion` (a bare file name), ignoring case
  // as Windows does.
  bool Listed(std::string_view companion) const;

 private:
  std::unordered_set<std::string> folded_;
};
