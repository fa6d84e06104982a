// Recorded disk calls, by path.
#include "support/disk_calls.h"

#include <algorithm>
#include <memory>

namespace testing_support {

std::string Slashed(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

bool PathEndsWith(std::string_view path, std::string_view end) {
  // Only `path` is slashed, so `end` must already use "/"; an `end` written with "\" never
  // matches.
  return Slashed(path).ends_with(end);
}

std::vector<std::string> PathsOf(const FaultDisk& disk, DiskOp op) {
  std::vector<std::string> paths;
  for (const DiskCall& call : disk.calls())
    if (call.op == op) paths.push_back(call.path);
  return paths;
}

std::vector<std::string> AllPaths(const FaultDisk& disk) {
  std::vector<std::string> paths;
  for (const DiskCall& call : disk.calls()) {
    // A batch call names no file, or one a write named already.
    if (call.op == DiskOp::kBeginBatch || call.op == DiskOp::kCommitBatch ||
        call.op == DiskOp::kAbandonBatch)
      continue;
    paths.push_back(call.path);
    // A Copy adds two entries, destination then source, so there can be more paths than calls.
    if (!call.source.empty()) paths.push_back(call.source);
  }
  return paths;
}

FaultDisk::PathTest NthEndingWith(std::string end, int occurrence) {
  // The count sits behind a shared_ptr so every copy of the returned function advances one
  // counter.
  auto seen = std::make_shared<int>(0);
  return [end = std::move(end), occurrence, seen](const std::string& path) {
    // && short-circuits, so only matching paths are counted: with occurrence 2, the matches give
    // false, true, then false for every later one.
    return PathEndsWith(path, end) && ++*seen == occurrence;
  };
}

}  // namespace testing_support
