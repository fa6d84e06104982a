// The fault-injecting Disk: every call is recorded, then either fails as
// chosen or goes to the wrapped disk.
#include "support/fault_disk.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {

using platform::Status;

const char* OpName(DiskOp op) {
  switch (op) {
    case DiskOp::kList:
      return "List";
    case DiskOp::kExists:
      return "Exists";
    case DiskOp::kCanRead:
      return "CanRead";
    case DiskOp::kRead:
      return "Read";
    case DiskOp::kStamp:
      return "Stamp";
    case DiskOp::kReplace:
      return "Replace";
    case DiskOp::kCopy:
      return "Copy";
    case DiskOp::kRemove:
      return "Remove";
    case DiskOp::kMakeFolder:
      return "MakeFolder";
    case DiskOp::kBeginBatch:
      return "BeginBatch";
    case DiskOp::kCommitBatch:
      return "CommitBatch";
    case DiskOp::kAbandonBatch:
      return "AbandonBatch";
    case DiskOp::kLock:
      return "Lock";
    case DiskOp::kFollow:
      return "Follow";
  }
  // Reached only for a value outside the named enumerators, since the switch has no default.
  return "?";
}

void FaultDisk::FailWhen(DiskOp op, PathTest test) {
  rules_.push_back({op, std::move(test)});
}

// The number is matched against `calls_.size() + 1` at each Record and is never removed, so after
// ClearCalls the same number fails a call again.
void FaultDisk::FailCall(std::size_t n) { failingCalls_.push_back(n); }

FaultDisk::~FaultDisk() {
  // Installs an empty predicate so the wrapped disk stops calling the lambda that captured this
  // object.
  if (primitives_) primitives_->FailPrimitivesWhen({});
}

void FaultDisk::FailPrimitiveWhen(Primitive primitive, PathTest test) {
  if (!primitives_) {
    // Looked up and hooked once, on the first primitive rule; later rules only append to
    // primitiveRules_, which the callback reads at each primitive, so they take effect too.
    primitives_ = dynamic_cast<platform::BatchingDisk*>(&disk_);
    if (!primitives_)
      throw std::logic_error("FaultDisk: the wrapped disk has no primitives");
    primitives_->FailPrimitivesWhen(
        [this](Primitive made, const std::string& target) {
          return std::any_of(primitiveRules_.begin(), primitiveRules_.end(),
                             [&](const PrimitiveRule& rule) {
                               // An empty test matches every target.
                               return rule.primitive == made &&
                                      (!rule.test || rule.test(target));
                             });
        });
  }
  primitiveRules_.push_back({primitive, std::move(test)});
}

// The primitive callback stays installed, but with no rules left it fails nothing; recorded calls
// are kept.
void FaultDisk::ClearFaults() {
  rules_.clear();
  failingCalls_.clear();
  primitiveRules_.clear();
}

std::size_t FaultDisk::Count(DiskOp op) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(),
                    [op](const DiskCall& call) { return call.op == op; }));
}

bool FaultDisk::Record(DiskOp op, std::string_view path,
                       std::string_view source) {
  DiskCall call{op, std::string(path), std::string(source), false};
  // The 1-based position this call takes in calls_, the number FailCall names.
  const std::size_t number = calls_.size() + 1;
  call.failed =
      std::find(failingCalls_.begin(), failingCalls_.end(), number) !=
          failingCalls_.end() ||
      std::any_of(rules_.begin(), rules_.end(), [&](const Rule& rule) {
        // Rule tests get the path as the caller spelled it, with "\" separators unchanged.
        return rule.op == op && (!rule.test || rule.test(call.path));
      });
  // A failing call is recorded too, marked failed, so tests see it in calls() and Count.
  calls_.push_back(call);
  return call.failed;
}

std::vector<platform::Entry> FaultDisk::List(std::string_view pattern) {
  if (Record(DiskOp::kList, pattern)) return {};
  return disk_.List(pattern);
}

bool FaultDisk::Exists(std::string_view path) {
  // When Record says fail, && skips the wrapped disk entirely.
  return !Record(DiskOp::kExists, path) && disk_.Exists(path);
}

bool FaultDisk::CanRead(std::string_view path) {
  return !Record(DiskOp::kCanRead, path) && disk_.CanRead(path);
}

Status FaultDisk::Read(std::string_view path, std::string& bytes,
                       platform::FileStamp* stamp) {
  if (Record(DiskOp::kRead, path)) return InjectedFault();
  return disk_.Read(path, bytes, stamp);
}

bool FaultDisk::Stamp(std::string_view path, platform::FileStamp& stamp) {
  return !Record(DiskOp::kStamp, path) && disk_.Stamp(path, stamp);
}

Status FaultDisk::Replace(std::string_view path, std::string_view bytes,
                          const std::string* current,
                          const platform::FileStamp* currentStamp) {
  if (Record(DiskOp::kReplace, path)) return InjectedFault();
  Status status = disk_.Replace(path, bytes, current, currentStamp);
  // Only successful writes inside an open batch are kept, so a failing outermost CommitBatch can
  // name the first.
  if (status.ok() && batchDepth_ > 0) batchWrites_.emplace_back(path);
  return status;
}

Status FaultDisk::Copy(std::string_view source, std::string_view destination,
                       const std::string* read) {
  // Recorded under the destination, with the source kept beside it.
  if (Record(DiskOp::kCopy, destination, source)) return InjectedFault();
  Status status = disk_.Copy(source, destination, read);
  if (status.ok() && batchDepth_ > 0) batchWrites_.emplace_back(destination);
  return status;
}

Status FaultDisk::Remove(std::string_view path) {
  if (Record(DiskOp::kRemove, path)) return InjectedFault();
  return disk_.Remove(path);
}

Status FaultDisk::MakeFolder(std::string_view path) {
  if (Record(DiskOp::kMakeFolder, path)) return InjectedFault();
  return disk_.MakeFolder(path);
}

Status FaultDisk::Follow(std::string_view path, bool wholePath,
                         platform::Destination& where) {
  if (Record(DiskOp::kFollow, path)) return InjectedFault();
  return disk_.Follow(path, wholePath, where);
}

void FaultDisk::BeginBatch() {
  Record(DiskOp::kBeginBatch, {});
  ++batchDepth_;
  disk_.BeginBatch();
}

Status FaultDisk::CommitBatch(std::string* failedPath) {
  // Decided before the decrement: Begin, Begin, Replace a, Replace b, then the first Commit (depth
  // 2 to 1) records "" and the second (1 to 0) records "a".
  const bool outermost = batchDepth_ == 1;
  if (batchDepth_ > 0) --batchDepth_;
  std::string first;
  if (outermost) {
    if (!batchWrites_.empty()) first = batchWrites_.front();
    batchWrites_.clear();
  }
  if (Record(DiskOp::kCommitBatch, first)) {
    // Outermost: the wrapped batch is abandoned so nothing lands; nested: the wrapped disk's inner
    // level is still committed, its status ignored, so its nesting stays in step with batchDepth_.
    if (outermost)
      disk_.AbandonBatch();
    else
      (void)disk_.CommitBatch(nullptr);
    if (failedPath) *failedPath = first;
    return InjectedFault();
  }
  return disk_.CommitBatch(failedPath);
}

void FaultDisk::AbandonBatch() noexcept {
  // Record can throw while allocating, but this method is noexcept.
  try {
    Record(DiskOp::kAbandonBatch, {});
  } catch (...) {
    // Out of memory for the record: the batch still goes.
  }
  // Abandoning drops every nesting level at once, not just the innermost.
  batchDepth_ = 0;
  batchWrites_.clear();
  disk_.AbandonBatch();
}

}  // namespace testing_support
