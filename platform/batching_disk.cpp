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

void BatchingDisk::RefuseCommitIfUnwritable(std::string_view spelled,
                                            const Status& why) {
  if (!InBatch() || !refused_.ok()) return;
  const FailureKind kind = why.kind();
  if (kind != FailureKind::kAccessDenied && kind != FailureKind::kReadOnly &&
      kind != FailureKind::kNotAFile)
    return;
  refusedPath_ = spelled;
  refused_ = why;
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

// Every temporary durable at one barrier; every target checked, and those
// changed since they were read handed to the keeper; the renames in order,
// those staged ahead first and made durable by a barrier of their own
// before the first of the rest; a barrier after the last rename. The first
// failure ends it: a failed first barrier, a target that cannot be
// replaced or a keeper that fails puts nothing in place, a failed rename
// nothing after it; the renames made are still made durable, and every
// temporary not put in place is removed.
Status BatchingDisk::CommitBatch(std::string* failedPath) {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return Status();
  // Open until the end: should anything below throw, the caller's
  // AbandonBatch removes what is left. The keeper stages into it.
  ++batchDepth_;
  // Those staged ahead go first, each part in the order staged.
  std::vector<StagedFile*> files;
  std::size_t ahead = 0;
  auto order = [&] {
    files.clear();
    files.reserve(staged_.size());
    for (StagedFile& file : staged_)
      if (file.ahead) files.push_back(&file);
    ahead = files.size();
    for (StagedFile& file : staged_)
      if (!file.ahead) files.push_back(&file);
  };
  order();
  auto fail = [&](const StagedFile& file, const Status& status) {
    if (failedPath) *failedPath = file.spelled;
    return status;
  };

  Status result;
  std::size_t placed = 0;
  if (!refused_.ok()) {
    // A write the batch could not stage: it cannot finish.
    if (failedPath) *failedPath = refusedPath_;
    result = refused_;
  } else if (!files.empty()) {
    std::size_t failed = 0;
    if (Status s = TemporariesDurable(files, failed); !s.ok()) {
      result = fail(*files[std::min(failed, files.size() - 1)], s);
    } else if (Status checked = CheckTargets(0, failed); !checked.ok()) {
      result = fail(staged_[failed], checked);
    }
    // The keeper may have staged more.
    order();
    if (result.ok()) {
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
      const std::span<StagedFile* const> all(files);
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
    if (Status s = RenamesDurable(
            std::span<StagedFile* const>(files).subspan(from, placed - from));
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

Status BatchingDisk::TemporariesDurable(std::span<StagedFile* const> files,
                                        std::size_t& failed) {
  failed = 0;
  if (Status s =
          InjectedFault(Primitive::kTemporariesDurable, files[0]->target);
      !s.ok())
    return s;
  return MakeTemporariesDurable(files, failed);
}

// One check per target, just before the renames: a run that cannot finish
// finds out before it has changed anything, and an edit saved since the
// caller read a file is kept before the file is replaced. A target gone
// meanwhile holds nothing to keep.
Status BatchingDisk::CheckTargets(std::size_t from, std::size_t& failed) {
  std::vector<std::size_t> changed;
  for (std::size_t i = from; i < staged_.size(); ++i) {
    FileStamp now;
    Status s = InjectedFault(Primitive::kCheckTarget, staged_[i].target);
    if (s.ok()) s = CanReplace(staged_[i], now);
    if (!s.ok()) {
      failed = i;
      return s;
    }
    staged_[i].targetAbsent = now == FileStamp{};
    if (staged_[i].stamped && now != staged_[i].read && now != FileStamp{})
      changed.push_back(i);
  }
  if (changed.empty() || !keeper_) return Status();
  const std::size_t before = staged_.size();
  for (const std::size_t i : changed) {
    std::string bytes;
    Status s = ReadTarget(staged_[i], bytes);
    if (s.ok()) {
      // The keeper stages into staged_: no reference into it is held.
      const std::string spelled = staged_[i].spelled;
      s = keeper_(spelled, bytes);
    }
    if (!s.ok()) {
      failed = i;
      return s;
    }
  }
  if (staged_.size() == before) return Status();
  std::vector<StagedFile*> kept;
  for (std::size_t i = before; i < staged_.size(); ++i)
    kept.push_back(&staged_[i]);
  std::size_t index = 0;
  if (Status s = TemporariesDurable(kept, index); !s.ok()) {
    failed = before + std::min(index, kept.size() - 1);
    return s;
  }
  return CheckTargets(before, failed);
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
  keeper_ = nullptr;
  refusedPath_.clear();
  refused_ = Status();
  batchDepth_ = 0;
}

}  // namespace platform
