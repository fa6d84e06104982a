// The listings a run's link check reads, handed on to the walk that follows
// it, so that a run reads each folder once. Nothing a listing shows changes
// between the two: the run holds the install's lock, and the files it
// stages show in no listing until its commit.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"

class ListingSnapshot {
 public:
  explicit ListingSnapshot(platform::Disk& disk) : disk_(disk) {}
  ListingSnapshot(const ListingSnapshot&) = delete;
  ListingSnapshot& operator=(const ListingSnapshot&) = delete;

  // Lists `pattern` (see Disk::List) and keeps the listing.
  const std::vector<platform::Entry>& Read(std::string_view pattern);

  // The listing kept for exactly `pattern`, or when there is none, the
  // disk's listing now.
  std::vector<platform::Entry> List(std::string_view pattern) const;

 private:
  platform::Disk& disk_;
  std::map<std::string, std::vector<platform::Entry>, std::less<>> kept_;
};
