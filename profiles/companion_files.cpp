// Companion files and letter-case twins, from one listing per live
// folder.
#include "profiles/companion_files.h"

#include "install/layout.h"
#include "platform/name_matching.h"
#include "profiles/listing_snapshot.h"
#include "profiles/operation_support.h"

namespace {

bool EndsWithFolded(const std::string& folded, std::string_view end) {
  return folded.size() >= end.size() &&
         std::string_view(folded).substr(folded.size() - end.size()) == end;
}

}  // namespace

CompanionFiles::CompanionFiles(platform::Disk& disk, const std::string& folder,
                               const ListingSnapshot* listings) {
  // A pattern too long for a path lists nothing; no companion in that
  // folder fits a path either, and the caller stops at the first one.
  // "*.*dp" takes the profiles and their companions in one listing.
  const std::string pattern = folder + "\\*.*dp";
  if (pattern.size() >= kMaxPath) return;
  const std::vector<platform::Entry> entries =
      listings ? listings->List(pattern) : disk.List(pattern);
  // In the listing's order names equal but for letter case are neighbours.
  std::string previousProfile;
  const std::string* previousName = nullptr;
  for (const platform::Entry& entry : entries) {
    std::string folded = platform::FoldedName(entry.name);
    if (EndsWithFolded(folded, ".CDP")) {
      folded_.insert(std::move(folded));
      continue;
    }
    if (entry.kind != platform::EntryKind::kFile ||
        !EndsWithFolded(folded, ".DP"))
      continue;
    if (previousName && twins_[0].empty() && folded == previousProfile) {
      twins_[0] = *previousName;
      twins_[1] = entry.name;
    }
    previousProfile = std::move(folded);
    previousName = &entry.name;
  }
}

bool CompanionFiles::Listed(std::string_view companion) const {
  return folded_.count(platform::FoldedName(companion)) != 0;
}

platform::Status CompanionFiles::TwinsFailure(const char* caption,
                                              const std::string& where) const {
  return BoundedFailure(
      platform::FailureKind::kInvalidArgument, caption,
      {FormatText("%s holds both %s and %s, whose names differ only in "
                  "letter case; the game uses one of them. Remove the one "
                  "the game should not use, then try again. No profile was "
                  "changed.",
                  where.c_str(), twins_[0].c_str(), twins_[1].c_str()),
       FormatText("%s holds two profiles whose names differ only in letter "
                  "case; the game uses one of them. Remove the one the game "
                  "should not use, then try again. No profile was changed.",
                  where.c_str()),
       "A game folder holds two profiles whose names differ only in letter "
       "case. Remove the one the game should not use, then try again. No "
       "profile was changed."});
}
