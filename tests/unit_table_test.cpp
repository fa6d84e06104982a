// The mission unit table: what BuildUnitTypeTable reads from small missions
// and id lists, its indexes against the plain first-match scans, and the
// strip decision's answer and reasons for one profile.
#include "profiles/unit_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "install/layout.h"
#include "platform/name_matching.h"
#include "platform/status.h"
#include "profiles/strip_decision.h"
#include "support/install_fixture.h"

namespace {
using testing_support::InstallFixture;

using Entry = std::tuple<std::int32_t, std::int32_t, std::string>;

// Flattens the table into (typeId, allegiance, name) tuples in index order, so one EXPECT_EQ
// compares a whole table and a failure prints every field of every entry.
std::vector<Entry> Entries(const UnitTypeTable& table) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < table.count(); ++i)
    entries.emplace_back(table[i].typeId, table[i].allegiance, table[i].name);
  return entries;
}

// The mission is named through the work folder's parent, a path containing "..", and
// BuildUnitTypeTable receives it in that form.
std::string MissionPath(const InstallFixture& install) {
  return install.WorkDir() + "\\..\\m.mis";
}

// Each case fixes the edition, the mission text, the id-list text and the entries expected in
// table order; the id list is read only for units whose type no unit_type section describes.
TEST(UnitTableTest, BuildsFromMissionAndIdList) {
  struct Case {
    const char* name;
    int edition;
    std::string mission;
    std::string idList;
    std::vector<Entry> expected;
  } cases[] = {
      {"both lists end at index 0",
       2,
       "[unit_type.1]\ntype_id=5\nname=x\n",
       "",
       {}},
      {"unit types in order, repeats and empty names kept",
       2,
       "[unit_type.0]\ntype_id=7\nname=Bunker\nallegiance=1\n"
       "[unit_type.1]\ntype_id=7\nname=Bunker Large\n"
       "[unit_type.2]\ntype_id=8\n",
       "",
       {{7, 1, "Bunker"}, {7, -1, "Bunker Large"}, {8, -1, ""}}},
      {"a gap, a missing type_id or -1 ends each list",
       2,
       "[unit_type.0]\ntype_id=1\nname=a\n[unit_type.2]\ntype_id=2\nname=b\n"
       "[unit.0]\ntype_id=1\nallegiance=2\n[unit.1]\nallegiance=1\n"
       "[unit.2]\ntype_id=1\nallegiance=1\n",
       "",
       {{1, 2, "a"}}},
      {"explicit -1 ends the list",
       2,
       "[unit_type.0]\ntype_id=-1\nname=a\n[unit_type.1]\ntype_id=2\nname=b\n",
       "",
       {}},
      {"a described type never consults the id list",
       2,
       "[unit_type.0]\ntype_id=3\nname=Pillbox\n[unit.0]\ntype_id=3\n",
       "[CFS2]\n3=Other\n",
       {{3, -1, "Pillbox"}}},
      {"two units of one undescribed type: one entry from the id list",
       2,
       "[unit.0]\ntype_id=40\nallegiance=1\n[unit.1]\ntype_id=40\n",
       "[CFS2]\n40=Flak Tower\n",
       {{40, 1, "Flak Tower"}}},
      {"unit sides 2, -1, 1 leave 1",
       2,
       "[unit_type.0]\ntype_id=3\nname=Pillbox\n"
       "[unit.0]\ntype_id=3\nallegiance=2\n[unit.1]\ntype_id=3\nallegiance=-1\n"
       "[unit.2]\ntype_id=3\nallegiance=1\n",
       "",
       {{3, 1, "Pillbox"}}},
      {"a unit-type side other than -1 stays as read",
       2,
       "[unit_type.0]\ntype_id=3\nname=Pillbox\nallegiance=-2\n"
       "[unit.0]\ntype_id=3\nallegiance=-1\n",
       "",
       {{3, -2, "Pillbox"}}},
      {"units update only the first entry of a type id",
       2,
       "[unit_type.0]\ntype_id=9\nname=A\n[unit_type.1]\ntype_id=9\nname=B\n"
       "allegiance=2\n[unit.0]\ntype_id=9\nallegiance=1\n",
       "",
       {{9, 1, "A"}, {9, 2, "B"}}},
      {"an appended unit keeps a negative side as read",
       2,
       "[unit.0]\ntype_id=-2\nallegiance=-5\n",
       "[CFS2]\n-2=Decoy\n",
       {{-2, -5, "Decoy"}}},
      {"edition 1 reads the CFS section",
       1,
       "[unit.0]\ntype_id=4\nallegiance=2\n",
       "[CFS2]\n4=Wrong\n[CFS]\n4=Right\n",
       {{4, 2, "Right"}}},
      {"an id-list name is cut to 255 characters",
       2,
       "[unit.0]\ntype_id=4\n",
       "[CFS2]\n4=" + std::string(300, 'n') + "\n",
       {{4, -1, std::string(255, 'n')}}},
  };
  // A fresh fixture per case keeps one case's mission and id list from reaching the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    // The edition picks the id-list section: the cases show edition 1 reading [CFS] and edition 2
    // reading [CFS2].
    install.install().edition = c.edition;
    install.Write("m.mis", c.mission);
    // An empty id-list text leaves the file unwritten, so those cases build with no id list at
    // all.
    if (!c.idList.empty()) install.Write("tolvex/idlist.txt", c.idList);
    UnitTypeTable table;
    const platform::Status built = BuildUnitTypeTable(
        install.install(), MissionPath(install).c_str(), table);
    EXPECT_TRUE(built.ok()) << built.text();
    EXPECT_EQ(Entries(table), c.expected);
    // A successful build records no messages of its own.
    EXPECT_TRUE(install.recorder.messages.empty());
  }
}

TEST(UnitTableTest, UnknownTypeFailsNamingTheUnitSection) {
  InstallFixture install;
  install.install().edition = kEditionCfs2;
  // Unit 1's type is described nowhere; the id list only knows it for CFS.
  install.Write("m.mis",
                "[unit_type.0]\ntype_id=3\nname=Pillbox\n"
                "[unit.0]\ntype_id=3\n[unit.1]\ntype_id=12\n"
                "[unit.2]\ntype_id=13\n");
  // Under [CFS2], type 12 has an empty name, so for this edition it counts as unknown even though
  // [CFS] names it.
  install.Write("tolvex/idlist.txt", "[CFS]\n12=Tank\n[CFS2]\n12=\n");
  // The failure comes back to the caller; the table shows nothing itself.
  UnitTypeTable table;
  platform::Status failed = BuildUnitTypeTable(
      install.install(), MissionPath(install).c_str(), table);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.caption(), "Error");
  // Unit 1 is the first unit whose type has no name, so it is the one reported; unit 2, type 13,
  // is never reached.
  EXPECT_EQ(failed.text(), "Mission error, name of unit.1 unknown");
  // The failure is only returned, not shown through the recorder.
  EXPECT_TRUE(install.recorder.messages.empty());

  // Without any id list, the first undescribed unit fails the same way.
  install.Remove("tolvex/idlist.txt");
  UnitTypeTable again;
  failed = BuildUnitTypeTable(install.install(), MissionPath(install).c_str(),
                              again);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.caption() + ": " + failed.text(),
            "Error: Mission error, name of unit.1 unknown");
}

// The first-match answers a swap relies on, by the plain scans.
std::ptrdiff_t ScanType(const UnitTypeTable& table, std::int32_t typeId) {
  // Scans in index order and returns the lowest matching index, the first-match answer FindType
  // must agree with.
  for (std::size_t i = 0; i < table.count(); ++i)
    if (table[i].typeId == typeId) return static_cast<std::ptrdiff_t>(i);
  return UnitTypeTable::kNone;
}

// Compares only the first base.size() characters, ignoring case, so an empty base matches entry 0
// of any non-empty table.
std::ptrdiff_t ScanPrefix(const UnitTypeTable& table, const std::string& base) {
  for (std::size_t i = 0; i < table.count(); ++i)
    if (platform::_strnicmp(table[i].name, base.c_str(), base.size()) == 0)
      return static_cast<std::ptrdiff_t>(i);
  return UnitTypeTable::kNone;
}

// Builds a random table and checks that both indexed lookups return exactly the scans' first match
// for every query.
TEST(UnitTableTest, IndexesGiveTheScansFirstMatch) {
  // Few letters in mixed case, "_" and "@" (which sit next to the letters
  // and fold to nothing), a byte above ASCII and a space, so that names
  // share prefixes, differ only in case, and repeat.
  const std::string alphabet = "aAbB_@ \xE9";
  // A fixed seed makes the table and the queries the same on every run, so a failure repeats.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t bound) {
    // A linear congruential step; the low 8 bits are dropped because the low bits of such a
    // generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  auto randomName = [&](std::size_t maxLength) {
    // The length is 0 to maxLength inclusive, so empty names are stored and queried too.
    std::string name(next(static_cast<std::uint32_t>(maxLength) + 1), ' ');
    for (char& c : name)
      c = alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
    return name;
  };

  UnitTypeTable table;
  // An empty table answers kNone even for the empty base.
  EXPECT_EQ(table.FindNamePrefix("", 0), UnitTypeTable::kNone);
  std::vector<std::string> names;
  // Type ids fall in -5..34 (next(40) minus 5) across 300 entries, so ids repeat and FindType must
  // give the earliest.
  for (int i = 0; i < 300; ++i) {
    names.push_back(randomName(6));
    table.Append(static_cast<std::int32_t>(next(40)) - 5, -1,
                 names.back().c_str());
  }
  table.Append(99, -1, std::string(300, 'a').c_str());  // cut to 255

  // The range -8..39 also covers ids that no entry has, which must give kNone from both lookups.
  for (std::int32_t id = -8; id < 40; ++id)
    EXPECT_EQ(table.FindType(id), ScanType(table, id)) << id;

  // 255 'A' can match the cut all-'a' entry only when case is ignored; 256 'a' is longer than any
  // stored name, so it must find nothing.
  std::vector<std::string> queries = {"", std::string(255, 'A'),
                                      std::string(256, 'a')};
  for (const auto& name : names)
    for (std::size_t n = 0; n <= name.size(); ++n) {
      std::string prefix = name.substr(0, n);
      for (char& c : prefix)
        if (next(2) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      queries.push_back(prefix);
    }
  // Random names up to 8 long mostly miss, which supplies the kNone answers.
  for (int i = 0; i < 2000; ++i) queries.push_back(randomName(8));
  int matched = 0;
  for (const auto& base : queries) {
    std::ptrdiff_t found = table.FindNamePrefix(base.c_str(), base.size());
    EXPECT_EQ(found, ScanPrefix(table, base)) << '"' << base << '"';
    matched += found != UnitTypeTable::kNone;
  }
  // Both answers occur often enough to mean something.
  EXPECT_GT(matched, 500);
  // At least 500 queries must also miss, so a lookup that always matches would fail here.
  EXPECT_LT(matched, static_cast<int>(queries.size()) - 500);
  // The empty base name of a file called ".dp" matches the first entry.
  EXPECT_EQ(table.FindNamePrefix(".dp", 0), 0);
}

// One table and one profile store are shared across calls, so each decision sees the sides stored
// by the earlier ones.
TEST(UnitTableTest, StripDecisionSaysWhyAndStoresTheProfileSide) {
  InstallFixture install;
  install.Write("a.dp", "[misc_data]\nallegiance=2\n");
  install.Write("b.dp", "[misc_data]\nallegiance=1\n");
  install.Write("none.dp", "[general]\nname=x\n");
  // Full paths of the profile copies are passed alongside the file names that are matched against
  // entries.
  std::string a = (install.game() / "a.dp").string();
  std::string b = (install.game() / "b.dp").string();
  std::string none = (install.game() / "none.dp").string();

  platform::ProfileFiles& profiles = install.install().profiles;
  // Only Pillbox has a side from the mission; the other two entries start at -1.
  UnitTypeTable table;
  table.Append(1, -1, "Gun Battery");
  table.Append(2, 2, "Pillbox");
  table.Append(3, -1, "Flak");

  // No entry begins with "tank": nothing read, nothing stored.
  StripDecision d =
      DecideStrip(profiles, table, "tank.dp", a.c_str(), AxisFriendly);
  // With no matching entry, neither the mission nor a.dp is consulted.
  EXPECT_FALSE(d.strip);
  EXPECT_EQ(d.entry, UnitTypeTable::kNone);
  EXPECT_EQ(d.source, SideSource::NotLooked);

  // The base "PILLBOX" matches "Pillbox" ignoring case; side 2 from the mission with AxisFriendly
  // means strip.
  d = DecideStrip(profiles, table, "PILLBOX.DP", a.c_str(), AxisFriendly);
  EXPECT_TRUE(d.strip);
  EXPECT_EQ(d.entry, 1);
  EXPECT_EQ(d.entryName, "Pillbox");
  EXPECT_EQ(d.side, 2);
  EXPECT_EQ(d.source, SideSource::Mission);

  // A copy without a side leaves the entry open for the next profile.
  d = DecideStrip(profiles, table, "flak.dp", none.c_str(), AlliedFriendly);
  // none.dp has no allegiance, so the side stays -1 and nothing is stripped.
  EXPECT_FALSE(d.strip);
  EXPECT_EQ(d.side, -1);
  EXPECT_EQ(d.source, SideSource::OwnProfile);
  // "fl" is a prefix of "Flak", which is still open; b.dp's side 1 with AlliedFriendly strips.
  d = DecideStrip(profiles, table, "fl.dp", b.c_str(), AlliedFriendly);
  EXPECT_TRUE(d.strip);
  EXPECT_EQ(d.source, SideSource::OwnProfile);

  // The first copy with a side decides for the rest of the run.
  d = DecideStrip(profiles, table, "gun.dp", b.c_str(), AxisFriendly);
  // b.dp gives side 1, which AxisFriendly keeps, and the side is stored on entry 0.
  EXPECT_FALSE(d.strip);
  EXPECT_EQ(d.side, 1);
  EXPECT_EQ(d.source, SideSource::OwnProfile);
  // a.dp says 2, but the side 1 stored from gun.dp wins and is named as its source.
  d = DecideStrip(profiles, table, "gun battery.dp", a.c_str(), AxisFriendly);
  EXPECT_FALSE(d.strip);
  EXPECT_EQ(d.side, 1);
  EXPECT_EQ(d.source, SideSource::EarlierProfile);
  EXPECT_EQ(d.sideGivenBy, "gun.dp");
  // The decision writes the side into the table entry itself, where later calls find it.
  EXPECT_EQ(table[0].allegiance, 1);

  // Restore looks at nothing.
  d = DecideStrip(profiles, table, "PILLBOX.DP", a.c_str(), Restore);
  // Restore matches no entry, even for a name that matched before.
  EXPECT_FALSE(d.strip);
  EXPECT_EQ(d.entry, UnitTypeTable::kNone);
}

}  // namespace
