// The line that follows an error is chosen by the failure the error shows:
// its kind and the unit section it names, never its words.
#include "app/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display_path.h"
#include "platform/status.h"
#include "support/install_fixture.h"

namespace {

using platform::FailureKind;
using platform::Status;
using testing_support::InstallFixture;

// An error as a front end receives it from Messages::Failure.
Message ErrorShowing(const Status& failure) {
  return {MessageKind::kError, failure.caption(), failure.text(), false,
          failure};
}

TEST(HintsTest, AMissionErrorIsKnownByItsKindNotItsWords) {
  InstallFixture install;
  install.Write("multiplayer.mis", "[unit.3]\ntype_id=7\n");
  install.Write("tolvex/idlist.txt", "[CFS2]\n");
  ASSERT_EQ(install.DetectEdition(), 0);
  const std::string words = "Mission error, name of unit.3 unknown";
  struct Case {
    const char* name;
    Message error;
    bool hinted;
  } cases[] = {
      {"a mission error",
       ErrorShowing(Status::Failure(FailureKind::kMissionError, words, "Error",
                                    "unit.3")),
       true},
      {"a mission error in other words",
       ErrorShowing(Status::Failure(FailureKind::kMissionError,
                                    "Erreur de mission : unit.3 inconnue",
                                    "Erreur", "unit.3")),
       true},
      {"another failure in a mission error's words",
       ErrorShowing(Status::Failure(FailureKind::kOther, words, "Error")),
       false},
      {"a message of no failure in a mission error's words",
       {MessageKind::kError, "Error", words, false},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Message> hint = ExplainError(install.install(), c.error);
    if (!c.hinted) {
      EXPECT_TRUE(hint.empty());
      continue;
    }
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0].caption, "Hint");
    // The unit and its type come from the section the failure names.
    EXPECT_TRUE(hint[0].text.starts_with(
        "unit.3 is of type 7, which the mission does not describe"))
        << hint[0].text;
    EXPECT_NE(hint[0].text.find("has no name for it in its [CFS2] section"),
              std::string::npos)
        << hint[0].text;
  }
}

// The line after "Invalid installation!!!" follows a game not found in the
// folder above the work folder, known by its kind and the folder it names.
TEST(HintsTest, AGameNotFoundNamesWhereItWasLookedFor) {
  InstallFixture install;
  const std::string gameFolder = install.install().Place("..");
  const Message notFound = ErrorShowing(
      Status::Failure(FailureKind::kNotFound, "no game", "Error", gameFolder));
  const std::vector<Message> hint = ExplainError(install.install(), notFound);
  ASSERT_EQ(hint.size(), 1u);
  EXPECT_EQ(hint[0].caption, "Hint");
  EXPECT_TRUE(hint[0].text.starts_with(
      "tolvex looked for cfs2.exe or combatfs.exe (in any letter case) in " +
      platform::DisplayPath(gameFolder) + ", the folder above its work folder"))
      << hint[0].text;
  // Another missing file, or another folder, is no game not found.
  for (const Status& other :
       {Status::Failure(FailureKind::kNotFound, "no game", "Error"),
        Status::Failure(FailureKind::kNotFound, "no game", "Error",
                        install.install().Place("backups")),
        Status::Failure(FailureKind::kOther, "no game", "Error", gameFolder)})
    EXPECT_TRUE(ExplainError(install.install(), ErrorShowing(other)).empty());
}

}  // namespace
