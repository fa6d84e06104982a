// The batch protocol over a backend's primitives: the commit's order of
// barriers and renames, and what a failure leaves.
#include "platform/batching_disk.h"

#include <algorithm>
#include <utility>

namespace platform {

const BatchingDisk::StagedFile* BatchingDisk::StagedAt(
    std::string_view spelled) const {
  if (staged_.empty()) return nullptr;
  auto it = stagedBySpelling_.find(std::string(spelled));
  return it == stagedBySpelling_.end() ? nullptr : &staged_[it->second];
}

const BatchingDisk::StagedFile* BatchingDisk::StagedFor(
    std::string_view targetKey) const {
  if (staged_.empty()) return nullptr;
  auto it = stagedByTarget_.find(std::string(targetKey));
  return it == stagedByTarget_.end() ? nullptr : &staged_[it->second];
}

const BatchingDisk::StagedFile* BatchingDisk::StagedNew(
    std::string_view newFileKey) const {
  if (staged_.empty()) return nullptr;
  auto it = stagedNewByKey_.find(std::string(newFileKey));
  return it == stagedNewByKey_.end() ? nullptr : &staged_[it->second];
}

void BatchingDisk::Stage(StagedFile file, std::string targetKey,
                         std::string newFileKey) {
  // Never ahead of an earlier write of the same file.
  const StagedFile* earlier = StagedFor(targetKey);
  file.ahead = ahead_ && !(earlier && !earlier->ahead);
  file.lastOfPart = false;
  const std::size_t index = staged_.size();
  // Held first: should a lookup's entry fail to be made, AbandonBatch still
  // removes the temporary.
  staged_.push_back(std::move(file));
  stagedBySpelling_[staged_.back().spelled] = index;
  stagedByTarget_[std::move(targetKey)] = index;
  if (!newFileKey.empty()) stagedNewByKey_[std::move(newFileKey)] = index;
}

Status BatchingDisk::InjectedFault(Primitive primitive,
                                   std::string_view target) const {
  if (!primitiveFault_) return Status();
  std::string forward(target);
  std::replace(forward.begin(), forward.end(), '\\', '/');
  if (!primitiveFault_(primitive, forward)) return Status();
  return Status::Failure(FailureKind::kInputOutput,
                         "Input/output error (injected)");
}

// Every temporary durable at one barrier; the renames in order, those
// staged ahead first and made durable by a barrier of their own before the
// first of the rest; a barrier after the last rename. The first failure
// ends it: a failed first barrier puts nothing in place, a failed rename
// nothing after it; the renames made are still made durable, and every
// temporary not put in place is removed.
Status BatchingDisk::CommitBatch(std::string* failedPath) {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return Status();
  // Open until the end: should anything below throw, the caller's
  // AbandonBatch removes what is left.
  ++batchDepth_;
  // Those staged ahead go first, each part in the order staged.
  std::vector<StagedFile*> files;
  files.reserve(staged_.size());
  for (StagedFile& file : staged_)
    if (file.ahead) files.push_back(&file);
  const std::size_t ahead = files.size();
  for (StagedFile& file : staged_)
    if (!file.ahead) files.push_back(&file);
  const std::span<StagedFile* const> all(files);
  auto fail = [&](const StagedFile& file, const Status& status) {
    if (failedPath) *failedPath = file.spelled;
    return status;
  };

  Status result;
  std::size_t placed = 0;
  if (!files.empty()) {
    std::size_t failed = 0;
    Status durable =
        InjectedFault(Primitive::kTemporariesDurable, files[0]->target);
    if (durable.ok()) durable = MakeTemporariesDurable(all, failed);
    if (Status s = durable; !s.ok()) {
      result = fail(*files[std::min(failed, files.size() - 1)], s);
    } else {
      // The last rename of each part on each file system.
      for (const auto& [from, to] :
           {std::pair{std::size_t{0}, ahead}, std::pair{ahead, files.size()}}) {
        std::vector<std::uint64_t> seen;
        for (std::size_t i = to; i-- > from;) {
          if (std::find(seen.begin(), seen.end(), files[i]->fileSystem) !=
              seen.end())
            continue;
          seen.push_back(files[i]->fileSystem);
          files[i]->lastOfPart = true;
        }
      }
      for (; placed < files.size(); ++placed) {
        if (placed == ahead && ahead > 0) {
          if (Status s = RenamesDurable(all.first(ahead)); !s.ok()) {
            result = fail(*files[0], s);
            break;
          }
        }
        Status moved = InjectedRenameFault(files[placed]->target);
        if (moved.ok()) moved = MoveIntoPlace(*files[placed]);
        if (!moved.ok()) {
          result = fail(*files[placed], moved);
          break;
        }
      }
    }
  }
  // The renames made since the last barrier are durable.
  if (placed > 0) {
    const std::size_t from = ahead > 0 && placed > ahead ? ahead : 0;
    if (Status s = RenamesDurable(all.subspan(from, placed - from));
        !s.ok() && result.ok())
      result = fail(*files[from], s);
  }
  // What was not put in place goes.
  for (std::size_t i = placed; i < files.size(); ++i)
    RemoveTemporary(*files[i]);
  staged_.clear();
  AbandonBatch();
  return result;
}

Status BatchingDisk::RenamesDurable(std::span<StagedFile* const> files) {
  if (Status s = InjectedFault(Primitive::kRenamesDurable, files[0]->target);
      !s.ok())
    return s;
  return MakeRenamesDurable(files);
}

void BatchingDisk::AbandonBatch() noexcept {
  for (const StagedFile& file : staged_) RemoveTemporary(file);
  staged_.clear();
  stagedBySpelling_.clear();
  stagedByTarget_.clear();
  stagedNewByKey_.clear();
  batchDepth_ = 0;
}

}  // namespace platform
