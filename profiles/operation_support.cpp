// Bounded failures, file failures, profile listings and commits shared by
// the operations.
#include "profiles/operation_support.h"

#include <cstdarg>
#include <vector>

#include "install/layout.h"
#include "platform/display_path.h"

platform::Status BoundedFailure(platform::FailureKind kind, const char* caption,
                                std::initializer_list<std::string> texts,
                                std::string subject) {
  const std::string* shown = nullptr;
  // The loop stops at the first text shorter than kMaxMessage; when none is, shown is left at the
  // last text, and an empty list gives an empty message.
  for (const std::string& text : texts) {
    shown = &text;
    if (text.size() < kMaxMessage) break;  // the terminator must fit too
  }
  return platform::Status::Failure(kind, shown ? *shown : std::string(),
                                   caption, std::move(subject));
}

platform::Status FileFailure(const char* caption, const char* action,
                             const std::string& formed,
                             const platform::Status& cause) {
  const std::string path = platform::DisplayPath(formed);
  // Both separators are searched, so "C:\a\b.dp" leaves bare as "b.dp", and a path with neither is
  // kept whole.
  std::size_t slash = path.find_last_of("\\/");
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  const char* reason = cause.text().c_str();
  // The candidates run from fullest to barest; the last holds no path and no reason, so it is the
  // one that stands when even the described form is too long.
  return BoundedFailure(
      cause.kind(), caption,
      {FormatText("%s %s\n%s", action, path.c_str(), reason),
       FormatText("%s %s\n%s", action, bare.c_str(), reason),
       FormatText("%s a file whose name is too long to show\n%s", action,
                  reason),
       std::string(action) + " a file"});
}

std::vector<platform::Entry> ProfileEntries(platform::Disk& disk,
                                            std::string_view pattern) {
  return ProfileEntries(disk.List(pattern));
}

std::vector<platform::Entry> ProfileEntries(
    std::vector<platform::Entry> entries) {
  // Only kFile entries stay, in the listing's order.
  std::erase_if(entries, [](const platform::Entry& entry) {
    return entry.kind != platform::EntryKind::kFile;
  });
  return entries;
}

platform::Status CommitWrites(platform::DiskBatch& batch, const char* caption) {
  std::string failed;
  // failed receives the path Commit reports, which FileFailure names; on success an empty Status
  // is returned.
  if (platform::Status s = batch.Commit(&failed); !s.ok())
    return FileFailure(caption, "Could not write", failed, s);
  return {};
}
