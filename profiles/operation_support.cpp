// File failures, profile listings and commits shared by the operations.
#include "profiles/operation_support.h"

#include <cstdarg>
#include <vector>

#include "install/layout.h"
#include "platform/display_path.h"

platform::Status FileFailure(const char* caption, const char* action,
                             const std::string& formed,
                             const std::string& reason) {
  const std::string path = platform::DisplayPath(formed);
  std::size_t slash = path.find_last_of("\\/");
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string message;
  if (FormatBounded(message, kMaxMessage, "%s %s\n%s", action, path.c_str(),
                    reason.c_str()) ||
      FormatBounded(message, kMaxMessage, "%s %s\n%s", action, bare.c_str(),
                    reason.c_str()) ||
      FormatBounded(message, kMaxMessage,
                    "%s a file whose name is too long to show\n%s", action,
                    reason.c_str()))
    return platform::Status::Failure(message, caption);
  return platform::Status::Failure(std::string(action) + " a file", caption);
}

std::vector<platform::Entry> ProfileEntries(platform::Disk& disk,
                                            std::string_view pattern) {
  std::vector<platform::Entry> entries = disk.List(pattern);
  std::erase_if(entries, [](const platform::Entry& entry) {
    return entry.kind != platform::EntryKind::kFile;
  });
  return entries;
}

platform::Status CommitWrites(platform::DiskBatch& batch, const char* caption) {
  std::string failed;
  if (platform::Status s = batch.Commit(&failed); !s.ok())
    return FileFailure(caption, "Could not write", failed, s.text());
  return {};
}
