// FaultDisk's lock: recorded and failed like any other call.
#include "support/fault_disk.h"

namespace testing_support {

platform::Status FaultDisk::Lock(std::string_view path, platform::LockMode mode,
                                 platform::LockWait wait,
                                 std::unique_ptr<platform::HeldLock>& held) {
  held.reset();
  if (Record(DiskOp::kLock, path)) return InjectedFault();
  return disk_.Lock(path, mode, wait, held);
}

}  // namespace testing_support
