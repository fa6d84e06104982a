// The mission's unit table from any mission and id list: the same entries,
// sides and failure as a plain reading of the two files by the table's
// rules, and indexes that answer as a scan of the table would.
//
// Input: one byte whose bit 0 picks the edition (set: CFS), then the mission,
// then "%%%%" and the id list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ini_reference.h"
#include "fuzz/scratch_install.h"
#include "install/layout.h"
#include "platform/name_matching.h"
#include "platform/status.h"
#include "profiles/unit_table.h"

namespace {

using fuzz_support::ReadReference;
using fuzz_support::ReferenceIni;
using fuzz_support::Require;

struct ExpectedEntry {
  std::int32_t typeId, allegiance;
  std::string name;
};

struct Expected {
  std::vector<ExpectedEntry> entries;
  std::vector<std::string> messages;
};

int ReadInt(const ReferenceIni& ini, const std::string& section,
            const char* key) {
  auto value = ini.Find(section, key);
  return value ? fuzz_support::ReferenceInt(*value, -1) : -1;
}

// A value as a 256-character buffer and then a C string see it.
std::string ReadName(const std::string& value) {
  std::string cut = value.substr(0, 255);
  return cut.substr(0, cut.find('\0'));
}

Expected BuildByTheRules(const ReferenceIni& mission, const ReferenceIni& ids,
                         bool cfs) {
  Expected expected;
  auto& table = expected.entries;
  for (int i = 0;; ++i) {
    std::string section = "unit_type." + std::to_string(i);
    int typeId = ReadInt(mission, section, "type_id");
    if (typeId == -1) break;
    table.push_back({typeId, ReadInt(mission, section, "allegiance"),
                     ReadName(mission.Find(section, "name").value_or(""))});
  }
  for (int i = 0;; ++i) {
    std::string section = "unit." + std::to_string(i);
    int typeId = ReadInt(mission, section, "type_id");
    if (typeId == -1) break;
    int allegiance = ReadInt(mission, section, "allegiance");
    std::size_t found = 0;
    while (found < table.size() && table[found].typeId != typeId) ++found;
    if (found == table.size()) {
      auto name = ids.Find(cfs ? "CFS" : "CFS2", std::to_string(typeId));
      if (!name || name->empty()) {
        expected.messages.push_back("Error: Mission error, name of " + section +
                                    " unknown");
        return expected;
      }
      table.push_back({typeId, allegiance, ReadName(*name)});
    }
    if (allegiance >= 0) table[found].allegiance = allegiance;
  }
  return expected;
}

std::ptrdiff_t ScanForPrefix(const UnitTypeTable& table, const char* prefix,
                             std::size_t length) {
  for (std::size_t i = 0; i < table.count(); ++i)
    if (platform::_strnicmp(table[i].name, prefix, length) == 0)
      return static_cast<std::ptrdiff_t>(i);
  return UnitTypeTable::kNone;
}

void RequirePrefixAnswers(const UnitTypeTable& table,
                          const std::string& prefix) {
  // As a swap asks: a file's base name, never cut short by a terminator.
  std::string name = prefix.substr(0, prefix.find('\0'));
  for (std::size_t length = 0; length <= name.size() && length < 48; ++length)
    Require(table.FindNamePrefix(name.c_str(), length) ==
                ScanForPrefix(table, name.c_str(), length),
            "the name index disagrees with a scan");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  auto& install = fuzz_support::ScratchInstall::Get();
  const bool cfs = (data[0] & 1) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t split = rest.find("%%%%");
  std::string mission(rest.substr(0, split));
  std::string ids(split == std::string_view::npos ? std::string_view()
                                                  : rest.substr(split + 4));
  install.Write("multiplayer.mis", mission);
  install.Write("tolvex/idlist.txt", ids);
  install.install().edition = cfs ? kEditionCfs : kEditionCfs2;

  const std::string missionPath =
      install.install().Place("..\\multiplayer.mis");
  UnitTypeTable table;
  const platform::Status result =
      BuildUnitTypeTable(install.install(), missionPath.c_str(), table);
  Require(install.TakeMessages().empty(), "the table showed a message itself");
  // What a front end shows: the failure that came back, under its caption.
  std::vector<std::string> messages;
  if (!result.ok()) messages.push_back(result.caption() + ": " + result.text());
  const Expected expected =
      BuildByTheRules(ReadReference(mission), ReadReference(ids), cfs);

  Require(result.ok() == expected.messages.empty(),
          "the result differs from the rules'");
  Require(messages == expected.messages, "the messages differ");
  if (!result.ok()) return 0;
  Require(table.count() == expected.entries.size(),
          "the table has another number of entries");
  for (std::size_t i = 0; i < table.count(); ++i) {
    Require(table[i].typeId == expected.entries[i].typeId, "a type id differs");
    Require(table[i].allegiance == expected.entries[i].allegiance,
            "a side differs");
    Require(table[i].name == expected.entries[i].name, "a name differs");
    std::size_t first = 0;
    while (table[first].typeId != table[i].typeId) ++first;
    Require(
        table.FindType(table[i].typeId) == static_cast<std::ptrdiff_t>(first),
        "the type index disagrees with a scan");
  }
  for (std::size_t i = 0; i < table.count() && i < 16; ++i)
    RequirePrefixAnswers(table, table[i].name);
  // Prefixes that are not names: every line of both files.
  for (const std::string* text : {&mission, &ids}) {
    const auto lines = fuzz_support::SplitLines(*text);
    for (std::size_t i = 0; i < lines.size() && i < 64; ++i)
      RequirePrefixAnswers(table, lines[i].content);
  }
  return 0;
}
