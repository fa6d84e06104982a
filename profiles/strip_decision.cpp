// The strip decision for one profile against the mission's unit table.
#include "profiles/strip_decision.h"

#include <cstring>
#include <optional>
#include <stdexcept>

#include "install/layout.h"
#include "platform/ini_document.h"

StripDecision DecideStrip(platform::ProfileFiles& profiles,
                          UnitTypeTable& table, const char* fileName,
                          const char* savedCopyPath, ProfileMode mode,
                          const std::string* savedCopyBytes) {
  StripDecision decision;
  // In restore mode the decision stays as default-constructed: strip false, entry kNone, source
  // NotLooked, side -1.
  if (!StripsGuns(mode)) return decision;

  // The base name: the file name without its ".dp". Names come from a
  // "*.dp" enumeration, so they are never shorter than that.
  std::size_t length = std::strlen(fileName);
  // "bunker.dp" has length 9, so baseLength is 6 and the lookup matches the first entry whose name
  // begins with "bunker".
  std::size_t baseLength = length >= 3 ? length - 3 : 0;
  decision.entry = table.FindNamePrefix(fileName, baseLength);
  if (decision.entry == UnitTypeTable::kNone) return decision;

  auto index = static_cast<std::size_t>(decision.entry);
  UnitTypeEntry& entry = table[index];
  decision.entryName = entry.name;
  // An allegiance of -1 means the mission gave this entry no side, so the profile's own
  // "allegiance" decides; a missing or unparsable value reads as -1.
  if (entry.allegiance == -1) {
    int own = -1;
    if (savedCopyBytes) {
      auto value = platform::IniDocument::FindIn(*savedCopyBytes, kMiscSection,
                                                 kAllegianceKey);
      if (value) own = platform::ParseProfileInt(*value, -1);
    } else {
      own = profiles.GetPrivateProfileIntA(kMiscSection, kAllegianceKey, -1,
                                           savedCopyPath);
    }
    table.StoreProfileSide(index, own, fileName);
    decision.source = SideSource::OwnProfile;
  } else if (const std::string* giver = table.SideGivenBy(index)) {
    decision.source = SideSource::EarlierProfile;
    decision.sideGivenBy = *giver;
  } else {
    decision.source = SideSource::Mission;
  }
  // `entry` refers into the table, so after StoreProfileSide this gives the side now stored there,
  // and StripsSide decides on it.
  decision.side = entry.allegiance;
  decision.strip = StripsSide(mode, decision.side);
  return decision;
}

std::string StripGunstations(std::string profile) {
  std::optional<std::string> stripped =
      platform::IniDocument::WithSectionReplaced(
          std::move(profile), kGunstationsSection, {kStrippedLine});
  // Replacing the section with the fixed line is not expected to be refused; if it is, the
  // exception reaches the caller instead of a half-stripped profile being written.
  if (!stripped) throw std::logic_error("the stripped line was refused");
  return std::move(*stripped);
}

bool StrippedByTolvex(std::string_view profile) {
  // Most profiles are told apart without being parsed.
  if (profile.find(kStrippedLine) == std::string_view::npos) return false;
  const platform::IniDocument document{std::string(profile)};
  const std::optional<std::string_view> lines =
      document.SectionText(kGunstationsSection);
  // A profile with no "gunstations" section was never stripped.
  if (!lines) return false;
  bool stripped = false;
  std::size_t begin = 0;
  while (begin < lines->size()) {
    // With "\r\n" the gap between the two characters yields an empty line, skipped below; a last
    // line without a line end runs to the section's end.
    std::size_t end = lines->find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = lines->size();
    std::string_view line = lines->substr(begin, end - begin);
    begin = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (line.empty()) continue;
    // Any other non-blank line, such as a gun entry, means the guns are there; a section of only
    // blank lines leaves `stripped` false.
    if (line != kStrippedLine) return false;
    stripped = true;
  }
  return stripped;
}
