// Bounded paths and file failures shared by the operations.
#include "profiles/operation_support.h"

#include <cstdarg>
#include <cstdio>

#include "install/layout.h"

platform::Status FormatPath(std::string& out, const char* caption,
                            const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string path(needed > 0 ? static_cast<std::size_t>(needed) : 0, '\0');
  if (needed > 0) std::vsnprintf(path.data(), path.size() + 1, format, args);
  va_end(args);
  if (needed < 0 || static_cast<unsigned>(needed) >= kMaxPath)
    return platform::Status::Failure(
        "Path too long (over 259 characters): " + path, caption);
  out = std::move(path);
  return {};
}

platform::Status FileFailure(const char* caption, const char* action,
                             const std::string& path,
                             const std::string& reason) {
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

platform::Status CommitWrites(platform::DiskBatch& batch, const char* caption) {
  std::string failed;
  if (platform::Status s = batch.Commit(&failed); !s.ok())
    return FileFailure(caption, "Could not write", failed, s.text());
  return {};
}
