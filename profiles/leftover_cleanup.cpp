// Removing the temporary files of a killed run, folder by folder.
#include "profiles/leftover_cleanup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/operation_support.h"

namespace {

// Both backends name their temporaries so; the pattern matches nothing the
// game or the program keeps.
constexpr const char* kTemporaryPattern = "~tolvex-*.tmp";
constexpr const char* kWritingMarkName = "~tolvex-w.tmp";

// The temporaries in `folder`, by name.
std::vector<std::string> TemporariesIn(const std::string& folder) {
  std::string pattern;
  if (!FormatBounded(pattern, kMaxPath, "%s\\%s", folder.c_str(),
                     kTemporaryPattern))
    return {};
  std::vector<std::string> leftovers;
  FolderEnumeration entries(pattern.c_str());
  if (!entries.found()) return {};
  do {
    if ((entries.entry().attrib & platform::kAttribSubdir) == 0)
      leftovers.emplace_back(entries.entry().name);
  } while (entries.Next());
  return leftovers;
}

void RemoveTemporaries(const std::string& folder,
                       const std::vector<std::string>& names) {
  for (const auto& name : names) {
    std::string path;
    if (FormatBounded(path, kMaxPath, "%s\\%s", folder.c_str(), name.c_str()))
      platform::remove(path.c_str());
  }
}

void RemoveTemporariesIn(const std::string& folder) {
  RemoveTemporaries(folder, TemporariesIn(folder));
}

// The folder and each of its sub-folders that the program can name ("*.":
// names without a dot, as the ship enumerations see them).
void RemoveTemporariesUnder(const std::string& folder) {
  RemoveTemporariesIn(folder);
  std::string pattern;
  if (!FormatBounded(pattern, kMaxPath, "%s\\*.", folder.c_str())) return;
  std::vector<std::string> subfolders;
  {
    FolderEnumeration entries(pattern.c_str());
    if (!entries.found()) return;
    do {
      const char* name = entries.entry().name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
          (entries.entry().attrib & platform::kAttribSubdir) != 0)
        subfolders.emplace_back(name);
    } while (entries.Next());
  }
  for (const auto& name : subfolders) RemoveTemporariesIn(folder + "\\" + name);
}

}  // namespace

void RemoveLeftoverTemporaries() {
  const std::string work = g_workDir;
  const std::vector<std::string> inWork = TemporariesIn(work);
  if (inWork.empty()) return;
  RemoveTemporariesIn(work + "\\" + kBackupDir);
  RemoveTemporariesIn(work + "\\" + kBackupObjectsDir);
  RemoveTemporariesUnder(work + "\\" + kBackupShipsDir);
  RemoveTemporariesIn(work + "\\" + kGameObjectsDir);
  RemoveTemporariesUnder(work + "\\" + kGameShipsDir);
  // Last, the mark among them: a start killed before this point sweeps
  // again.
  RemoveTemporaries(work, inWork);
}

WritingMark::WritingMark() {
  std::string path;
  if (!FormatBounded(path, kMaxPath, "%s\\%s", g_workDir, kWritingMarkName))
    return;
  std::FILE* mark = platform::fopen(path.c_str(), "wb");
  if (!mark) return;
  platform::fclose(mark);
  path_ = std::move(path);
}

WritingMark::~WritingMark() {
  if (path_.empty()) return;
  // Should the path not even be formed now (memory), the mark stays, and
  // the next start only sweeps once more.
  try {
    platform::remove(path_.c_str());
  } catch (...) {
  }
}
