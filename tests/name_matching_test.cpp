// Which names a folder enumeration delivers, and in which order: the rules
// both backends share.
#include "platform/name_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace {

// "*." matches names with no dot, plus "." and "..", so it lists folder-like names, while "*.dp"
// folds case and needs the literal ".dp" ending; the temporary names match neither pattern.
TEST(WildcardTest, MatchesAsWindowsDoesWithoutShortNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.dp", "bunker.dp", true},
      {"*.dp", "BUNKER.DP", true},
      {"*.dp", ".dp", true},
      {"*.dp", "a.b.dp", true},
      {"*.dp", "bunker.cdp", false},
      {"*.dp", "bunker.dpx", false},
      {"*.dp", "dp", false},
      {"*.", "yamato", true},
      {"*.", ".", true},
      {"*.", "..", true},
      {"*.", "ship.cfg", false},
      {"*.", ".hidden", false},
      {"*.", "a.b", false},
      {"b?nker.dp", "bunker.dp", true},
      {"*.dp", "~tolvex-1-0.tmp", false},
      {"*.", "~tolvex-1-0.tmp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
    EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match);
  }
}

// After folding, "_" (0x5F) compares above "A" (0x41), so "AAB.dp" sorts before "A_B.dp".
// Unfolded, "a" (0x61) would sort the other way.
TEST(NtfsOrderTest, FoldsLettersToUpperCaseThenComparesBytes) {
  std::vector<std::string> names = {"b.dp", "A_B.dp", "AAB.dp", "a.DP",
                                    "B.dp", "..",     ".",      "a.dp"};
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return platform::NtfsLess(a, b);
  });
  // "_" sorts after the letters once they are upper case; names equal
  // ignoring case keep their exact bytes' order.
  EXPECT_EQ(names,
            (std::vector<std::string>{".", "..", "a.DP", "a.dp", "AAB.dp",
                                      "A_B.dp", "B.dp", "b.dp"}));
}

// Checks that SortInNtfsOrder agrees with NtfsLess on its hardest inputs: the empty name, bytes
// 0x7F and 0xE9, and "[" and "~", which lie beside the letter range.
TEST(NtfsOrderTest, AFolderSortsAsNamesCompare) {
  // Ties ignoring case, prefixes, bytes above 0x7F and below the letters.
  const std::vector<std::string> names = {
      "b.dp",  "A_B.dp", "AAB.dp", "a.DP",    "B.dp", "..", ".",
      "a.dp",  "A.dp",   "a",      "\xE9.dp", "Z",    "z",  "[x]",
      "a.dpx", "~tmp",   "a b",    "\x7F",    "",     "aB", "Ab"};
  // Each entry carries only its name, so only the name can decide its place.
  std::vector<platform::Entry> entries;
  for (const std::string& name : names) entries.push_back({name});
  platform::SortInNtfsOrder(entries);
  std::vector<std::string> expected = names;
  // A plain std::sort is enough for the expected order: NtfsLess breaks case ties by the exact
  // bytes, and the list holds no exact duplicates, so every order is strict.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return platform::NtfsLess(a, b);
  });
  std::vector<std::string> sorted;
  for (const platform::Entry& entry : entries) sorted.push_back(entry.name);
  EXPECT_EQ(sorted, expected);
}

}  // namespace
