// Name order and wildcards for the Windows backend. Windows' own matching
// also tries each entry's 8.3 short name (".hidden" is HIDDEN~1, which "*."
// matches), and FAT and network folders list entries in any order, so the
// backend selects and sorts the entries itself.
#include "platform/name_matching.h"

#include <algorithm>
#include <cstdint>

#include "platform/disk.h"

namespace platform {
namespace {

unsigned char Upper(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

}  // namespace

bool NtfsLess(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = Upper(a[i]), cb = Upper(b[i]);
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void SortInNtfsOrder(std::vector<Entry>& entries) {
  // Folded names compare as NtfsLess does: byte by byte as unsigned, then
  // the shorter first; names that fold alike by their exact bytes.
  struct Folded {
    std::string name;
    std::uint32_t index;
  };
  std::vector<Folded> folded;
  folded.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    folded.push_back(
        {FoldedName(entries[i].name), static_cast<std::uint32_t>(i)});
  std::sort(folded.begin(), folded.end(),
            [&entries](const Folded& a, const Folded& b) {
              if (const int c = a.name.compare(b.name); c != 0) return c < 0;
              return entries[a.index].name < entries[b.index].name;
            });
  std::vector<Entry> sorted;
  sorted.reserve(entries.size());
  for (const Folded& f : folded) sorted.push_back(std::move(entries[f.index]));
  entries.swap(sorted);
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (!pattern.empty() && pattern.back() == '.' &&
      pattern.find_first_of("*?") != std::string_view::npos) {
    if (name == "." || name == "..") return true;
    if (name.find('.') != std::string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  // Iterative match, backtracking to the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(Upper(c));
  return folded;
}

int _strnicmp(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace platform
