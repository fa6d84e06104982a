// Listing the kept copies, folder by folder as the backends deliver them.
#include "cli/live_profiles.h"

#include "install/layout.h"
#include "platform/display_path.h"

namespace cli {
namespace {

// Deeper than the kept copies go (changed\ships\<ship>\<profile>), and a
// stop for a folder that leads back into itself.
constexpr int kMaxDepth = 8;

void ListKept(platform::Disk& disk, const std::string& folder,
              const std::string& relative, int depth,
              std::vector<std::string>& kept) {
  for (const platform::Entry& entry : disk.List(folder + "\\*")) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = relative + "\\" + entry.name;
    if (entry.kind == platform::EntryKind::kFile)
      kept.push_back(platform::DisplayPath(path));
    else if (entry.kind == platform::EntryKind::kFolder && depth < kMaxDepth)
      ListKept(disk, folder + "\\" + entry.name, path, depth + 1, kept);
  }
}

}  // namespace

std::vector<std::string> KeptCopies(Install& install) {
  std::vector<std::string> kept;
  ListKept(install.disk, install.Place(kChangedDir), kChangedDir, 0, kept);
  return kept;
}

}  // namespace cli
