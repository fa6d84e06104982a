// The current multiplayer mission read into a table of unit types and their
// sides, with the indexes that keep a swap linear in the mission's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "install/install.h"
#include "platform/status.h"

// One unit type as the mission (or the id list) names it.
struct UnitTypeEntry {
  std::int32_t typeId;
  // -1: the mission gives no side, and only then does the swap fall back to
  // the profile's own "misc_data" side.
  std::int32_t allegiance;
  char name[256];  // at most 255 characters, cut as a 256-character buffer
};

// The unit types in the order they were appended; repeated type ids give
// further entries. Belongs to one swap run, which may change sides in it.
class UnitTypeTable {
 public:
  static constexpr std::ptrdiff_t kNone = -1;

  // Throws std::bad_alloc when there is no memory for one more entry.
  void Append(std::int32_t typeId, std::int32_t allegiance, const char* name);

  std::size_t count() const { return entries_.size(); }
  UnitTypeEntry& operator[](std::size_t i) { return entries_[i]; }
  const UnitTypeEntry& operator[](std::size_t i) const { return entries_[i]; }

  // The first entry with this type id, or kNone.
  std::ptrdiff_t FindType(std::int32_t typeId) const;
  // The first entry, in table order, whose name begins with the first
  // `length` characters of `prefix`, ASCII letter case ignored: the entry a
  // scan with _strnicmp(name, prefix, length) would stop at. An empty prefix
  // matches the first entry. kNone when no name begins so.
  std::ptrdiff_t FindNamePrefix(const char* prefix, std::size_t length) const;

  // Stores a side that a profile's own "misc_data" gave an entry, and
  // remembers which profile it was, so a preview can say why.
  void StoreProfileSide(std::size_t entry, std::int32_t allegiance,
                        const std::string& profileName);
  // The profile whose side the entry holds, or null when the side (or the
  // lack of one) is the mission's.
  const std::string* SideGivenBy(std::size_t entry) const;

 private:
  std::vector<UnitTypeEntry> entries_;
  std::unordered_map<std::int32_t, std::size_t> firstOfType_;
  // Every non-empty prefix of every case-folded name, with the first entry
  // whose name begins with it, in an open-addressing table found by a hash
  // of the prefix: a lookup reads a slot or two and one entry's name,
  // however large the table. A slot packs entry + 1 (high half), a 24-bit
  // piece of the hash and the prefix length; 0 is free.
  void IndexPrefixes(std::size_t entry);
  std::vector<std::uint64_t> prefixSlots_;
  std::size_t prefixCount_ = 0;
  std::unordered_map<std::size_t, std::string> sideGivers_;
};

// Reads the mission at `missionPath` into `table` (which starts empty): the
// "unit_type.%i" sections, then the "unit.%i" sections, naming types the
// mission does not describe from the id list (the install's, in the
// section of its edition). Fails with "Mission error, name of unit.N
// unknown" or "Out of memory".
platform::Status BuildUnitTypeTable(Install& install, const char* missionPath,
                                    UnitTypeTable& table);
