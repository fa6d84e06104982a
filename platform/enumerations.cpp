// The enumerations both backends hand out: the entries a folder listing
// selected, in NTFS order, behind a handle until _findclose.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/name_matching.h"
#include "platform/platform.h"
#include "platform/seam_internal.h"

namespace platform {
namespace {

struct Enumeration {
  std::vector<FindData> entries;
  std::size_t next = 0;
};
std::map<std::intptr_t, Enumeration> g_enumerations;
std::intptr_t g_nextHandle = 1;

}  // namespace

namespace internal {

std::intptr_t OpenEnumeration(std::vector<FindData> entries, FindData* first) {
  if (entries.empty()) return -1;
  std::sort(entries.begin(), entries.end(),
            [](const FindData& a, const FindData& b) {
              return NtfsLess(a.name, b.name);
            });
  *first = entries[0];
  const std::intptr_t handle = g_nextHandle++;
  g_enumerations.emplace(handle, Enumeration{std::move(entries), 1});
  return handle;
}

}  // namespace internal

int _findnext(std::intptr_t handle, FindData* data) {
  auto it = g_enumerations.find(handle);
  if (it == g_enumerations.end()) return -1;
  Enumeration& e = it->second;
  if (e.next >= e.entries.size()) return -1;
  *data = e.entries[e.next++];
  return 0;
}

int _findclose(std::intptr_t handle) {
  return g_enumerations.erase(handle) ? 0 : -1;
}

}  // namespace platform
