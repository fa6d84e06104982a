// Reading the mission's unit types and units into the table a swap matches
// profile names against, and the table's two indexes.
#include "profiles/unit_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "layout/bounded_format.h"
#include "layout/layout.h"
#include "platform/ini_document.h"
#include "profiles/operation_support.h"

namespace {

constexpr const char* kCaption = "Error";
constexpr const char* kUnitTypeSectionFormat = "unit_type.%i";
constexpr const char* kUnitSectionFormat = "unit.%i";
constexpr const char* kTypeIdKey = "type_id";
constexpr const char* kMissionAllegianceKey = "allegiance";
constexpr const char* kNameKey = "name";

// The folding _strnicmp applies: ASCII letters only, every other byte as is.
unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

std::uint64_t EdgeKey(std::size_t node, char c) {
  return (static_cast<std::uint64_t>(node) << 8) | Fold(c);
}

// The mission, read and parsed once. A table is built from tens of thousands
// of its keys, and the profile functions would check the file on disk for
// each of them. Reads as GetPrivateProfileIntA and GetPrivateProfileStringA
// read: a missing mission reads as empty. One that is there but cannot be
// read is no mission without units (a swap that strips nothing and reports
// success): unreadable() says so, and readError() why.
class MissionFile {
 public:
  explicit MissionFile(const char* path) {
    std::string bytes;
    if (platform::ReadFileBytes(path, bytes)) {
      document_ = platform::IniDocument(std::move(bytes));
      return;
    }
    std::string reason = platform::LastErrorText();
    unreadable_ = FolderEnumeration(path).found();
    readError_ = std::move(reason);
  }

  bool unreadable() const { return unreadable_; }
  const std::string& readError() const { return readError_; }

  int Int(const char* section, const char* key, int def) const {
    auto value = document_.Find(section, key);
    return value ? platform::ParseProfileInt(*value, def) : def;
  }
  // Cut to size - 1 characters, as the profile function copies it.
  void String(const char* section, const char* key, char* buffer,
              std::size_t size) const {
    std::string_view value = document_.Find(section, key).value_or("");
    std::size_t count = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
  }

 private:
  platform::IniDocument document_;
  bool unreadable_ = false;
  std::string readError_;
};

int ReadFailure(const char* path, const std::string& reason) {
  return ShowFailure(kCaption,
                     std::string("Could not read ") + path + "\n" + reason);
}

}  // namespace

void UnitTypeTable::Append(std::int32_t typeId, std::int32_t allegiance,
                           const char* name) {
  UnitTypeEntry entry{typeId, allegiance, {}};
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
  std::size_t index = entries_.size();
  entries_.push_back(entry);

  firstOfType_.try_emplace(typeId, index);

  // Every prefix of the name that no earlier entry had gets this entry as
  // its first; prefixes already present keep their earlier entry.
  if (prefixFirst_.empty()) prefixFirst_.push_back(index);
  std::size_t node = 0;
  for (const char* c = entries_.back().name; *c; ++c) {
    auto [edge, added] = prefixEdges_.try_emplace(
        EdgeKey(node, *c), static_cast<std::uint32_t>(prefixFirst_.size()));
    if (added) prefixFirst_.push_back(index);
    node = edge->second;
  }
}

std::ptrdiff_t UnitTypeTable::FindType(std::int32_t typeId) const {
  auto it = firstOfType_.find(typeId);
  return it == firstOfType_.end() ? kNone
                                  : static_cast<std::ptrdiff_t>(it->second);
}

std::ptrdiff_t UnitTypeTable::FindNamePrefix(const char* prefix,
                                             std::size_t length) const {
  if (prefixFirst_.empty()) return kNone;
  std::size_t node = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // _strnicmp stops at a terminator: a shorter prefix matches no name
    // that goes on, so it can only fail here.
    if (prefix[i] == '\0') return kNone;
    auto edge = prefixEdges_.find(EdgeKey(node, prefix[i]));
    if (edge == prefixEdges_.end()) return kNone;
    node = edge->second;
  }
  return static_cast<std::ptrdiff_t>(prefixFirst_[node]);
}

void UnitTypeTable::StoreProfileSide(std::size_t entry, std::int32_t allegiance,
                                     const std::string& profileName) {
  entries_[entry].allegiance = allegiance;
  if (allegiance == -1)
    sideGivers_.erase(entry);
  else
    sideGivers_[entry] = profileName;
}

const std::string* UnitTypeTable::SideGivenBy(std::size_t entry) const {
  auto it = sideGivers_.find(entry);
  return it == sideGivers_.end() ? nullptr : &it->second;
}

int BuildUnitTypeTable(const char* missionPath, UnitTypeTable& table) {
  try {
    std::string idList;
    if (!FormatPath(idList, kCaption, "%s\\%s", g_workDir, kIdListFile))
      return 1;
    const char* idSection = g_edition == kEditionCfs ? "CFS" : "CFS2";
    const MissionFile mission(missionPath);
    if (mission.unreadable())
      return ReadFailure(missionPath, mission.readError());
    // Read now, so that one that cannot be read is not taken for one
    // without names; the lookups below find it parsed.
    if (!platform::ReadProfile(idList.c_str()))
      return ReadFailure(idList.c_str(), platform::LastErrorText());
    char section[32];

    for (int i = 0;; ++i) {
      std::snprintf(section, sizeof section, kUnitTypeSectionFormat, i);
      int typeId = mission.Int(section, kTypeIdKey, -1);
      if (typeId == -1) break;
      int allegiance = mission.Int(section, kMissionAllegianceKey, -1);
      char name[256];
      mission.String(section, kNameKey, name, sizeof name);
      table.Append(typeId, allegiance, name);
    }

    for (int i = 0;; ++i) {
      std::snprintf(section, sizeof section, kUnitSectionFormat, i);
      int typeId = mission.Int(section, kTypeIdKey, -1);
      if (typeId == -1) break;
      int allegiance = mission.Int(section, kMissionAllegianceKey, -1);
      std::ptrdiff_t found = table.FindType(typeId);
      if (found == UnitTypeTable::kNone) {
        char key[16];
        std::snprintf(key, sizeof key, "%i", typeId);
        char name[256];
        if (platform::GetPrivateProfileStringA(
                idSection, key, "", name, sizeof name, idList.c_str()) == 0) {
          std::string message;
          // "unit." and an int always fit.
          FormatBounded(message, kMaxMessage,
                        "Mission error, name of %s unknown", section);
          return ShowFailure(kCaption, message);
        }
        table.Append(typeId, allegiance, name);
        found = static_cast<std::ptrdiff_t>(table.count() - 1);
      }
      if (allegiance >= 0)
        table[static_cast<std::size_t>(found)].allegiance = allegiance;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return ShowFailure(kCaption, "Out of memory");
  }
}
