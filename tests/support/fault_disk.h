// A Disk that wraps another, for tests: records every call in order and
// fails the calls a test chooses, as a failing disk would.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/batching_disk.h"
#include "platform/disk.h"

namespace testing_support {

// The reason an injected failure gives, and the failure: a device that
// failed to read or write.
inline constexpr const char* kInjectedFault = "Input/output error (injected)";
inline platform::Status InjectedFault() {
  return platform::Status::Failure(platform::FailureKind::kInputOutput,
                                   kInjectedFault);
}

enum class DiskOp {
  kList,
  kExists,
  kCanRead,
  kRead,
  kStamp,
  kReplace,
  kCopy,
  kRemove,
  kMakeFolder,
  kBeginBatch,
  kCommitBatch,
  kAbandonBatch,
  kLock,
  kFollow,
};

const char* OpName(DiskOp op);  // "List", "Read", ...

struct DiskCall {
  DiskOp op = DiskOp::kRead;
  // The path the call names as the caller spelled it; for a Copy, the
  // destination (the file written); for a CommitBatch, the first file the
  // batch wrote ("" for none); "" for the other batch calls.
  std::string path;
  std::string source;   // a Copy's source; "" for other calls
  bool failed = false;  // this call was made to fail
  bool operator==(const DiskCall&) const = default;
};

class FaultDisk : public platform::Disk {
 public:
  explicit FaultDisk(platform::Disk& disk) : disk_(disk) {}
  ~FaultDisk() override;
  FaultDisk(const FaultDisk&) = delete;
  FaultDisk& operator=(const FaultDisk&) = delete;

  // A failing call does not reach the wrapped disk. One that returns a
  // Status gives InjectedFault(); List gives no entries,
  // Exists, CanRead and Stamp false: what a folder or file that cannot be
  // read gives. A failing CommitBatch is a first barrier that failed: the
  // wrapped disk's batch is abandoned, nothing is put in place, and the
  // failure names the first file the batch wrote.
  std::vector<platform::Entry> List(std::string_view pattern) override;
  bool Exists(std::string_view path) override;
  bool CanRead(std::string_view path) override;
  platform::Status Read(std::string_view path, std::string& bytes,
                        platform::FileStamp* stamp = nullptr) override;
  bool Stamp(std::string_view path, platform::FileStamp& stamp) override;
  platform::Status Replace(
      std::string_view path, std::string_view bytes,
      const std::string* current = nullptr,
      const platform::FileStamp* currentStamp = nullptr) override;
  platform::Status Copy(std::string_view source, std::string_view destination,
                        const std::string* read = nullptr) override;
  platform::Status Remove(std::string_view path) override;
  platform::Status MakeFolder(std::string_view path) override;
  platform::Status Follow(std::string_view path, bool wholePath,
                          platform::Destination& where) override;
  void BeginBatch() override;
  platform::Status CommitBatch(std::string* failedPath) override;
  void AbandonBatch() noexcept override;
  void StageAhead(bool ahead) override { disk_.StageAhead(ahead); }
  void KeepChangedTargets(ChangedTargetKeeper keeper) override {
    disk_.KeepChangedTargets(std::move(keeper));
  }
  // Records a kLock call; a failing one fails as the lock file failing to
  // open would (of the input/output kind, not busy), and takes nothing.
  platform::Status Lock(std::string_view path, platform::LockMode mode,
                        platform::LockWait wait,
                        std::unique_ptr<platform::HeldLock>& held) override;

  using PathTest = std::function<bool(const std::string& path)>;
  // Fails every later call of `op` whose path passes `test` (every one
  // when it is empty). Rules add up.
  void FailWhen(DiskOp op, PathTest test = {});
  // Fails the call that will be `calls()[n - 1]`: the `n`th counted from
  // 1 since the start or the last ClearCalls (`calls().size() + 1` is the
  // next one).
  void FailCall(std::size_t n);
  // Fails every later `primitive` of the wrapped disk's commits (and its
  // moves made outside a batch) whose file passes `test` (every one when
  // it is empty), below the calls: a commit then goes on as the batch
  // protocol does after such a failure. The wrapped disk must be a
  // BatchingDisk, as every Disk of the program and of the tests is.
  using Primitive = platform::BatchingDisk::Primitive;
  void FailPrimitiveWhen(Primitive primitive, PathTest test = {});
  // Fails nothing from now on.
  void ClearFaults();

  // Every call so far, in order.
  const std::vector<DiskCall>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // How many calls of `op` were made.
  std::size_t Count(DiskOp op) const;

 private:
  // Records the call; true when it is to fail.
  bool Record(DiskOp op, std::string_view path, std::string_view source = {});

  struct Rule {
    DiskOp op;
    PathTest test;
  };

  struct PrimitiveRule {
    Primitive primitive;
    PathTest test;
  };

  platform::Disk& disk_;
  // The wrapped disk, once a primitive is to fail.
  platform::BatchingDisk* primitives_ = nullptr;
  std::vector<PrimitiveRule> primitiveRules_;
  int batchDepth_ = 0;
  std::vector<std::string> batchWrites_;  // of the open batch, in order
  std::vector<DiskCall> calls_;
  std::vector<Rule> rules_;
  std::vector<std::size_t> failingCalls_;
};

}  // namespace testing_support
