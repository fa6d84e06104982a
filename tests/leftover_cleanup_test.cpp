// The temporaries a killed run leaves are cleared from every folder the
// program writes, and nothing else is touched.
#include "profiles/leftover_cleanup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/install_fixture.h"

namespace {
using testing_support::InstallFixture;

TEST(LeftoverCleanupTest, RemovesTemporariesWhereverTheProgramWrites) {
  InstallFixture install;
  const std::vector<std::string> leftovers = {
      "tolvex/~tolvex-41-0.tmp",
      "tolvex/backups/~tolvex-41-1.tmp",
      "tolvex/backups/objects_dp/~tolvex-41-2.tmp",
      "tolvex/backups/ships/kongo/~tolvex-41-3.tmp",
      "objects_dp/~tolvex-41-4.tmp",
      "objects_dp/~TOLVEX-7-9.TMP",
      "ships/kongo/~tolvex-41-5.tmp",
      "ships/Yamato/~tolvex-41-6.tmp",
  };
  const std::vector<std::string> kept = {
      "objects_dp/bunker.dp",
      "objects_dp/~tolvex-notes.txt",
      "objects_dp/tolvex-41-7.tmp",
      "ships/kongo/ship.cfg",
      "tolvex/tolvex.ini",
      "tolvex/backups/objects_dp/bunker.dp",
      // Folders the program never writes into.
      "~tolvex-41-8.tmp",
      "ships/kongo/parts/~tolvex-41-9.tmp",
      "ships/kongo.old/~tolvex-41-10.tmp",
  };
  for (const auto& name : leftovers) install.WriteRaw(name, "half");
  for (const auto& name : kept) install.WriteRaw(name, "kept");
  install.WriteRaw("objects_dp/~tolvex-41-11.tmp/inside.dp", "kept");

  RemoveLeftoverTemporaries();

  for (const auto& name : leftovers) EXPECT_FALSE(install.Exists(name)) << name;
  for (const auto& name : kept) EXPECT_EQ(install.Read(name), "kept") << name;
  EXPECT_EQ(install.Read("objects_dp/~tolvex-41-11.tmp/inside.dp"), "kept");
}

TEST(LeftoverCleanupTest, MissingFoldersAreNoFailure) {
  InstallFixture install;
  RemoveLeftoverTemporaries();
  EXPECT_FALSE(install.Exists("tolvex/backups"));
}

}  // namespace
