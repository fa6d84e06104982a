/*
 * Read lists a pattern from the disk once and keeps the result; List, being const, returns a copy
 * of that kept listing or lists the disk anew for a pattern never read.
 */
#include "profiles/listing_snapshot.h"

const std::vector<platform::Entry>& ListingSnapshot::Read(
    std::string_view pattern) {
  const auto found = kept_.find(pattern);
  if (found != kept_.end()) return found->second;
  return kept_.emplace(std::string(pattern), disk_.List(pattern)).first->second;
}

std::vector<platform::Entry> ListingSnapshot::List(
    std::string_view pattern) const {
  const auto found = kept_.find(pattern);
  return found != kept_.end() ? found->second : disk_.List(pattern);
}
