// Companion files listed once per live folder.
#include "profiles/companion_files.h"

#include "install/layout.h"
#include "platform/name_matching.h"

CompanionFiles::CompanionFiles(platform::Disk& disk,
                               const std::string& folder) {
  // A pattern too long for a path lists nothing; no companion in that
  // folder fits a path either, and the caller stops at the first one.
  const std::string pattern = folder + "\\*.cdp";
  if (pattern.size() >= kMaxPath) return;
  for (const platform::Entry& entry : disk.List(pattern))
    folded_.insert(platform::FoldedName(entry.name));
}

bool CompanionFiles::Listed(std::string_view companion) const {
  return folded_.count(platform::FoldedName(companion)) != 0;
}
