// Reading the mission's unit types and units into the table a swap matches
// profile names against, and the table's two indexes.
#include "profiles/unit_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/ini_document.h"
#include "profiles/operation_support.h"

namespace {

constexpr const char* kCaption = "Error";
constexpr std::string_view kUnitTypeSectionPrefix = "unit_type.";
constexpr std::string_view kUnitSectionPrefix = "unit.";
constexpr std::string_view kTypeIdKey = "type_id";
constexpr std::string_view kMissionAllegianceKey = "allegiance";
constexpr std::string_view kNameKey = "name";

// "unit_type." or "unit." and the number, as "%i" writes it, into `buffer`.
const char* SectionName(std::string_view prefix, int i, char (&buffer)[32]) {
  std::memcpy(buffer, prefix.data(), prefix.size());
  char* end =
      std::to_chars(buffer + prefix.size(), buffer + sizeof buffer - 1, i).ptr;
  *end = '\0';
  return buffer;
}

// The folding _strnicmp applies: ASCII letters only, every other byte as is.
unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

// FNV-1a over the folded bytes, one byte at a time, so that the hash of
// every prefix of a name comes on the way to the next.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
std::uint64_t HashOn(std::uint64_t hash, char c) {
  return (hash ^ Fold(c)) * 1099511628211ull;
}

std::uint64_t Slot(std::size_t entry, std::uint64_t hash, std::size_t length) {
  return (static_cast<std::uint64_t>(entry + 1) << 32) | ((hash >> 40) << 8) |
         length;
}
std::size_t SlotEntry(std::uint64_t slot) { return (slot >> 32) - 1; }
// The hash piece and the length, to compare with a prefix's before its bytes.
std::uint32_t SlotTag(std::uint64_t slot) {
  return static_cast<std::uint32_t>(slot);
}

// Whether `name` begins with the first `length` characters of `prefix`,
// ASCII letter case ignored.
bool BeginsWith(const char* name, const char* prefix, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (name[i] == '\0' || Fold(name[i]) != Fold(prefix[i])) return false;
  return true;
}

constexpr std::size_t kMinPrefixSlots = 64;  // a power of two

// The mission, read and parsed once. A table is built from tens of thousands
// of its keys, and the profile functions would check the file on disk for
// each of them. Reads as GetPrivateProfileIntA and GetPrivateProfileStringA
// read: a missing mission reads as empty. One that is there but cannot be
// read is no mission without units (a swap that strips nothing and reports
// success): unreadable() says so, and readError() why.
class MissionFile {
 public:
  MissionFile(platform::Disk& disk, const char* path) {
    std::string bytes;
    platform::Status read = disk.Read(path, bytes);
    if (read.ok()) {
      // A few keys of each of thousands of sections, read once.
      document_ = platform::IniDocument(std::move(bytes),
                                        platform::IniDocument::Keys::kScanned);
      return;
    }
    unreadable_ = read.kind() != platform::FailureKind::kNotFound;
    readError_ = std::move(read);
  }

  bool unreadable() const { return unreadable_; }
  const platform::Status& readError() const { return readError_; }

  // A unit's or unit type's three keys, read together: its type id and
  // allegiance as GetPrivateProfileIntA reads them (-1 when missing), its
  // name cut to 255 characters, as GetPrivateProfileStringA copies it.
  struct Unit {
    int typeId = -1;
    int allegiance = -1;
    char name[256];
  };
  void Read(const char* section, Unit& unit) const {
    static constexpr std::string_view kKeys[] = {
        kTypeIdKey, kMissionAllegianceKey, kNameKey};
    std::optional<std::string_view> values[std::size(kKeys)];
    document_.FindEach(section, kKeys, values);
    unit.typeId = values[0] ? platform::ParseProfileInt(*values[0], -1) : -1;
    unit.allegiance =
        values[1] ? platform::ParseProfileInt(*values[1], -1) : -1;
    const std::string_view name = values[2].value_or("");
    const std::size_t count = std::min(name.size(), sizeof unit.name - 1);
    std::memcpy(unit.name, name.data(), count);
    unit.name[count] = '\0';
  }

 private:
  platform::IniDocument document_;
  bool unreadable_ = false;
  platform::Status readError_;
};

}  // namespace

void UnitTypeTable::Append(std::int32_t typeId, std::int32_t allegiance,
                           const char* name) {
  UnitTypeEntry entry{typeId, allegiance, {}};
  const std::size_t length = std::min(std::strlen(name), sizeof entry.name - 1);
  std::memcpy(entry.name, name, length);
  std::size_t index = entries_.size();
  entries_.push_back(entry);

  firstOfType_.try_emplace(typeId, index);

  IndexPrefixes(index);
}

void UnitTypeTable::IndexPrefixes(std::size_t entry) {
  // Never more than half full, so every probe ends on a free slot.
  const std::size_t length = std::strlen(entries_[entry].name);
  if ((prefixCount_ + length) * 2 > prefixSlots_.size()) {
    std::size_t size = std::max(kMinPrefixSlots, prefixSlots_.size());
    while ((prefixCount_ + length) * 2 > size) size *= 2;
    std::vector<std::uint64_t> old(size, 0);
    old.swap(prefixSlots_);
    // Each slot goes where its prefix's hash puts it in the larger table.
    for (std::uint64_t slot : old) {
      if (slot == 0) continue;
      const char* name = entries_[SlotEntry(slot)].name;
      std::uint64_t hash = kHashStart;
      for (std::size_t i = 0; i < (slot & 0xFF); ++i)
        hash = HashOn(hash, name[i]);
      std::size_t at = hash & (prefixSlots_.size() - 1);
      while (prefixSlots_[at] != 0) at = (at + 1) & (prefixSlots_.size() - 1);
      prefixSlots_[at] = slot;
    }
  }
  // A prefix that an earlier entry's name already began with keeps that
  // entry; this one becomes the first of the others.
  const char* name = entries_[entry].name;
  const std::size_t mask = prefixSlots_.size() - 1;
  std::uint64_t hash = kHashStart;
  for (std::size_t n = 1; n <= length; ++n) {
    hash = HashOn(hash, name[n - 1]);
    const std::uint64_t slot = Slot(entry, hash, n);
    std::size_t at = hash & mask;
    bool known = false;
    for (; prefixSlots_[at] != 0; at = (at + 1) & mask) {
      const std::uint64_t other = prefixSlots_[at];
      if (SlotTag(other) == SlotTag(slot) &&
          BeginsWith(entries_[SlotEntry(other)].name, name, n)) {
        known = true;
        break;
      }
    }
    if (known) continue;
    prefixSlots_[at] = slot;
    ++prefixCount_;
  }
}

std::ptrdiff_t UnitTypeTable::FindType(std::int32_t typeId) const {
  auto it = firstOfType_.find(typeId);
  return it == firstOfType_.end() ? kNone
                                  : static_cast<std::ptrdiff_t>(it->second);
}

std::ptrdiff_t UnitTypeTable::FindNamePrefix(const char* prefix,
                                             std::size_t length) const {
  if (entries_.empty()) return kNone;
  if (length == 0) return 0;
  if (prefixSlots_.empty()) return kNone;  // every name so far is empty
  // Names hold at most 255 characters.
  if (length >= sizeof(UnitTypeEntry::name)) return kNone;
  std::uint64_t hash = kHashStart;
  for (std::size_t i = 0; i < length; ++i) {
    // _strnicmp stops at a terminator: a shorter prefix matches no name
    // that goes on.
    if (prefix[i] == '\0') return kNone;
    hash = HashOn(hash, prefix[i]);
  }
  const std::uint32_t tag = SlotTag(Slot(0, hash, length));
  const std::size_t mask = prefixSlots_.size() - 1;
  for (std::size_t at = hash & mask; prefixSlots_[at] != 0;
       at = (at + 1) & mask) {
    const std::uint64_t slot = prefixSlots_[at];
    if (SlotTag(slot) == tag &&
        BeginsWith(entries_[SlotEntry(slot)].name, prefix, length))
      return static_cast<std::ptrdiff_t>(SlotEntry(slot));
  }
  return kNone;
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

platform::Status BuildUnitTypeTable(Install& install, const char* missionPath,
                                    UnitTypeTable& table) {
  try {
    std::string idList;
    if (platform::Status s = install.Path(idList, kCaption, kIdListFile);
        !s.ok())
      return s;
    const char* idSection = install.edition == kEditionCfs ? "CFS" : "CFS2";
    const MissionFile mission(install.disk, missionPath);
    if (mission.unreadable())
      return FileFailure(kCaption, "Could not read", missionPath,
                         mission.readError());
    // Read now, so that one that cannot be read is not taken for one
    // without names; the lookups below find it parsed.
    if (platform::Status s = install.profiles.ReadProfile(idList.c_str());
        !s.ok())
      return FileFailure(kCaption, "Could not read", idList, s);
    char section[32];

    MissionFile::Unit unit;

    for (int i = 0;; ++i) {
      mission.Read(SectionName(kUnitTypeSectionPrefix, i, section), unit);
      if (unit.typeId == -1) break;
      table.Append(unit.typeId, unit.allegiance, unit.name);
    }

    for (int i = 0;; ++i) {
      mission.Read(SectionName(kUnitSectionPrefix, i, section), unit);
      const int typeId = unit.typeId, allegiance = unit.allegiance;
      if (typeId == -1) break;
      std::ptrdiff_t found = table.FindType(typeId);
      if (found == UnitTypeTable::kNone) {
        char key[16];
        std::snprintf(key, sizeof key, "%i", typeId);
        char name[256];
        if (install.profiles.GetPrivateProfileStringA(
                idSection, key, "", name, sizeof name, idList.c_str()) == 0) {
          // "unit." and an int always fit. The section goes with the
          // failure for what a front end adds to it.
          return BoundedFailure(
              platform::FailureKind::kMissionError, kCaption,
              {FormatText("Mission error, name of %s unknown", section)},
              section);
        }
        table.Append(typeId, allegiance, name);
        found = static_cast<std::ptrdiff_t>(table.count() - 1);
      }
      if (allegiance >= 0)
        table[static_cast<std::size_t>(found)].allegiance = allegiance;
    }
    return {};
  } catch (const std::bad_alloc&) {
    return platform::Status::Failure(platform::FailureKind::kOutOfMemory,
                                     "Out of memory", kCaption);
  }
}
