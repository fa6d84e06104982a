// A profile tolvex stripped is never taken as an original: how such a
// profile is told.
#include <gtest/gtest.h>

#include <string>

#include "profiles/strip_decision.h"
#include "support/game_files.h"
#include "support/install_fixture.h"

namespace {
using testing_support::Crlf;
using testing_support::InstallFixture;
using testing_support::StrippedProfile;

TEST(StrippedByTolvexTest, OnlyTolvexsLineInTheGunStations) {
  const std::string original = Crlf(InstallFixture::Profile(true));
  const struct Case {
    const char* rule;
    std::string profile;
    bool stripped;
  } cases[] = {
      {"an original", original, false},
      {"as a swap strips it", StrippedProfile(original), true},
      {"stripped, then edited elsewhere",
       StrippedProfile(original) + "[smoke]\r\ncolour=2\r\n", true},
      {"line endings of its own",
       StrippedProfile(InstallFixture::Profile(true)), true},
      {"blanks around the line and blank lines",
       "[gunstations] ; guns\n\n  ;deleted by TOLVEX\t\n\n[x]\n", true},
      {"the line twice",
       "[GunStations]\n;deleted by TOLVEX\n;deleted by TOLVEX\n", true},
      {"last line without a break", "[gunstations]\r\n;deleted by TOLVEX",
       true},
      {"a station beside the line",
       "[gunstations]\n;deleted by TOLVEX\nstation.0=1,2,3\n", false},
      {"another comment beside the line",
       "[gunstations]\n; mine\n;deleted by TOLVEX\n", false},
      {"the line in another letter case", "[gunstations]\n;DELETED BY TOLVEX\n",
       false},
      {"the line in another section", "[effects]\n;deleted by TOLVEX\n", false},
      {"an empty gun stations section", "[gunstations]\n\n[x]\n", false},
      {"the first section of the name decides",
       "[gunstations]\nstation.0=1\n[gunstations]\n;deleted by TOLVEX\n",
       false},
      {"the first section of the name decides, the other way",
       "[gunstations]\n;deleted by TOLVEX\n[GUNSTATIONS]\nstation.0=1\n", true},
      {"the line before any section", ";deleted by TOLVEX\n[gunstations]\n",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrippedByTolvex(c.profile), c.stripped) << c.rule;
  }
}

}  // namespace
