// The fault-injecting disk that the operations' tests stand on: it records
// every call in order, fails what it is told to fail and nothing else, and
// a failing call never reaches the disk it wraps.
#include "support/fault_disk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_disk.h"

namespace {
using testing_support::DiskCall;
using testing_support::DiskOp;
using testing_support::FaultDisk;
using testing_support::kInjectedFault;
using testing_support::MemoryDisk;

// One call of each kind, in a fixed order, on a disk holding "a.dp" in a
// folder "f"; the Statuses' texts and kinds ("" when ok), or for the other
// calls "true", "false" or the number of entries listed.
std::vector<std::string> CallEach(platform::Disk& disk) {
  auto text = [](const platform::Status& s) {
    return s.ok() ? std::string()
                  : s.text() + " [" + platform::FailureKindName(s.kind()) + "]";
  };
  std::string bytes;
  platform::FileStamp stamp;
  return {std::to_string(disk.List("f\\*.dp").size()),
          disk.Exists("f\\a.dp") ? "true" : "false",
          disk.CanRead("f\\a.dp") ? "true" : "false",
          text(disk.Read("f\\a.dp", bytes)),
          disk.Stamp("f\\a.dp", stamp) ? "true" : "false",
          text(disk.Replace("f\\b.dp", "b")),
          text(disk.Copy("f\\a.dp", "f\\c.dp")),
          text(disk.Remove("f\\c.dp")),
          text(disk.MakeFolder("f\\g"))};
}

TEST(FaultDiskTest, RecordsEveryCallAndFailsOnlyThoseChosen) {
  MemoryDisk memory;
  memory.WriteFile("f\\a.dp", "a");
  FaultDisk disk(memory);
  const std::vector<std::string> ok = {"1", "true", "true", "", "true",
                                       "",  "",     "",     ""};
  EXPECT_EQ(CallEach(disk), ok);
  const std::vector<DiskCall> expected = {
      {DiskOp::kList, "f\\*.dp", "", false},
      {DiskOp::kExists, "f\\a.dp", "", false},
      {DiskOp::kCanRead, "f\\a.dp", "", false},
      {DiskOp::kRead, "f\\a.dp", "", false},
      {DiskOp::kStamp, "f\\a.dp", "", false},
      {DiskOp::kReplace, "f\\b.dp", "", false},
      {DiskOp::kCopy, "f\\c.dp", "f\\a.dp", false},
      {DiskOp::kRemove, "f\\c.dp", "", false},
      {DiskOp::kMakeFolder, "f\\g", "", false},
  };
  EXPECT_EQ(disk.calls(), expected);

  // Each call failed alone, by its number: it alone gives a failure, and
  // it does not reach the disk.
  for (std::size_t n = 1; n <= expected.size(); ++n) {
    SCOPED_TRACE(testing_support::OpName(expected[n - 1].op));
    MemoryDisk fresh;
    fresh.WriteFile("f\\a.dp", "a");
    FaultDisk failing(fresh);
    failing.FailCall(n);
    std::vector<std::string> results = CallEach(failing);
    std::vector<std::string> wanted = ok;
    const bool status = wanted[n - 1].empty();
    wanted[n - 1] = status   ? std::string(kInjectedFault) + " [input/output]"
                    : n == 1 ? "0"
                             : "false";
    if (n == 7) wanted[7] = "No such file or directory [not found]";  // no copy
    EXPECT_EQ(results, wanted);
    ASSERT_EQ(failing.calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(failing.calls()[i].failed, i == n - 1) << i;
    EXPECT_EQ(fresh.FileExists("f\\b.dp"), n != 6);
    EXPECT_EQ(fresh.FolderExists("f\\g"), n != 9);
  }
}

TEST(FaultDiskTest, RulesPickCallsByOperationAndPath) {
  MemoryDisk memory;
  memory.WriteFile("objects_dp\\a.dp", "a");
  memory.WriteFile("objects_dp\\b.dp", "b");
  FaultDisk disk(memory);
  disk.FailWhen(DiskOp::kReplace,
                [](const std::string& path) { return path.ends_with("b.dp"); });
  EXPECT_TRUE(disk.Replace("objects_dp\\a.dp", "new").ok());
  EXPECT_EQ(disk.Replace("objects_dp\\b.dp", "new").text(), kInjectedFault);
  std::string bytes;
  EXPECT_TRUE(disk.Read("objects_dp\\b.dp", bytes).ok());
  EXPECT_EQ(bytes, "b");
  EXPECT_EQ(disk.Count(DiskOp::kReplace), 2u);
  disk.ClearFaults();
  EXPECT_TRUE(disk.Replace("objects_dp\\b.dp", "new").ok());
  disk.ClearCalls();
  disk.FailWhen(DiskOp::kRead);
  disk.FailCall(2);
  EXPECT_FALSE(disk.Read("objects_dp\\a.dp", bytes).ok());
  EXPECT_FALSE(disk.Remove("objects_dp\\a.dp").ok());
  EXPECT_TRUE(disk.Remove("objects_dp\\b.dp").ok());
  EXPECT_EQ(memory.Names("objects_dp"), std::vector<std::string>{"a.dp"});
}

}  // namespace
