// Every failure message of the operations fits the program's 256-character
// messages: a file that cannot be named whole within it is named by its file
// name, or described, and the failure keeps the kind of the call that
// failed.
#include "profiles/operation_support.h"

#include <gtest/gtest.h>

#include <string>

#include "install/layout.h"
#include "platform/display_path.h"
#include "support/disk_calls.h"
#include "support/failure_kind.h"
#include "support/install_fixture.h"

namespace {

using platform::FailureKind;
using platform::Status;
using testing_support::InstallFixture;

TEST(FailureMessageTest, AFileFailureNamesWhatFitsAndKeepsTheKind) {
  const std::string folder = "C:\\Games\\" + std::string(240, 'f');
  const std::string shortName = "bunker.dp";
  const std::string longName = std::string(240, 'n') + ".dp";
  const Status busy = Status::Failure(FailureKind::kBusy, "Device busy");
  const Status verbose =
      Status::Failure(FailureKind::kNoSpace, std::string(250, 'r'));
  struct Case {
    const char* name;
    std::string path;
    Status cause;
    std::string message;  // the path as DisplayPath shows it: {P}
  } cases[] = {
      {"a path that fits", "C:\\Games\\bunker.dp", busy,
       "Could not read {P}\nDevice busy"},
      {"a path too long, named by its file name", folder + "\\" + shortName,
       busy, "Could not read bunker.dp\nDevice busy"},
      {"a file name too long as well", folder + "\\" + longName, busy,
       "Could not read a file whose name is too long to show\nDevice busy"},
      {"a reason too long for any", "C:\\Games\\bunker.dp", verbose,
       "Could not read a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status failure =
        FileFailure("Unable", "Could not read", c.path, c.cause);
    std::string expected = c.message;
    if (auto at = expected.find("{P}"); at != std::string::npos)
      expected.replace(at, 3, platform::DisplayPath(c.path));
    EXPECT_EQ(failure.text(), expected);
    EXPECT_LT(failure.text().size(), kMaxMessage);
    EXPECT_EQ(failure.caption(), "Unable");
    EXPECT_EQ(failure.kind(), c.cause.kind());
  }
}

// The backup's reads go through the same bound: a profile whose path, shown
// with the reason, would not fit is named by its file name.
TEST(FailureMessageTest, TheBackupNamesAProfileItCannotReadWithinTheBound) {
  InstallFixture install;
  // The formed path fits its 260 characters; the message with the whole
  // path would not fit its 256.
  const std::size_t room = kMaxPath - 1 - install.WorkDir().size() -
                           std::string("\\..\\objects_dp\\").size();
  const std::string name = std::string(room - 3, 'b') + ".dp";
  install.Write("objects_dp/" + name, InstallFixture::Profile(true));
  testing_support::FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  disk.FailWhen(testing_support::DiskOp::kRead,
                testing_support::NthEndingWith(name, 1));
  ASSERT_EQ(install.Backup(0), 1);
  ASSERT_EQ(install.recorder.messages.size(), 1u);
  const Message& shown = install.recorder.messages[0];
  EXPECT_EQ(shown.caption, "Unable to complete backup");
  EXPECT_EQ(shown.text,
            "Could not read " + name + "\n" + testing_support::kInjectedFault);
  EXPECT_EQ(shown.failure.kind(), FailureKind::kInputOutput);
}

}  // namespace
