// Forming bounded paths.
#include "install/paths.h"

#include <cstdarg>

#include "install/layout.h"

namespace {

platform::Status Bounded(std::string path, const char* caption,
                         std::string& out) {
  // kMaxPath counts the terminator, so 259 characters is the longest path accepted; the failure
  // names the whole path under the caller's caption, and `out` keeps its old value.
  if (path.size() >= kMaxPath)
    return platform::Status::Failure(
        platform::FailureKind::kPathTooLong,
        "Path too long (over 259 characters): " + path, caption);
  out = std::move(path);
  return {};
}

}  // namespace

platform::Status PlacePath(std::string& out, const char* caption,
                           std::string_view workDir, const char* place,
                           std::initializer_list<std::string_view> names) {
  // Example: workDir "C:\CFS2\tolvex", place "backups\ships" and names {"kagero", "kagero.dp"}
  // give "C:\CFS2\tolvex\backups\ships\kagero\kagero.dp".
  std::string path(workDir);
  path += '\\';
  path += place;
  for (std::string_view name : names) {
    path += '\\';
    path += name;
  }
  return Bounded(std::move(path), caption, out);
}

platform::Status FormatPath(std::string& out, const char* caption,
                            const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatted without a limit first, so an over-long path is reported whole rather than cut short.
  std::string path = FormatTextV(format, args);
  va_end(args);
  return Bounded(std::move(path), caption, out);
}
