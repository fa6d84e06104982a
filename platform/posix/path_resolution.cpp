// Case-insensitive path resolution and wildcard matching for game folders
// that come from Windows.
#include "platform/posix/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace platform::posix {
namespace {

unsigned char Upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The entry of `dir` that equals `name` ignoring case; of several, the
// first in NTFS order, so the choice never depends on the file system.
bool FindIgnoringCase(const std::string& dir, std::string_view name,
                      std::string& found) {
  // Closed on every exit, a failed allocation in the loop included.
  std::unique_ptr<DIR, int (*)(DIR*)> d(
      ::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view entry = e->d_name;
    if (!EqualIgnoringCase(entry, name)) continue;
    if (!any || NtfsLess(entry, found)) found = entry;
    any = true;
  }
  return any;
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

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (!pattern.empty() && pattern.back() == '.' &&
      pattern.find_first_of("*?") != std::string_view::npos) {
    // "*." : names without an extension; "." and ".." are listed too.
    if (name != "." && name != ".." && name.find('.') != std::string_view::npos)
      return false;
    if (name == "." || name == "..") return true;
    pattern.remove_suffix(1);
  }
  // Iterative match with backtracking to the last "*".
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

std::string ResolvePath(std::string_view path) {
  std::string unix(path);
  std::replace(unix.begin(), unix.end(), '\\', '/');
  if (unix.empty() || Exists(unix)) return unix;

  std::string resolved;
  std::size_t pos = 0;
  if (unix[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  bool resolving = true;
  while (pos <= unix.size()) {
    std::size_t slash = unix.find('/', pos);
    if (slash == std::string::npos) slash = unix.size();
    std::string_view component(unix.data() + pos, slash - pos);
    std::string next = resolved;
    if (!next.empty() && next.back() != '/') next += '/';
    if (resolving && !component.empty() && component != "." &&
        component != "..") {
      std::string candidate = next + std::string(component);
      std::string actual;
      if (Exists(candidate)) {
        next = std::move(candidate);
      } else if (FindIgnoringCase(resolved, component, actual)) {
        next += actual;
      } else {
        next = std::move(candidate);
        resolving = false;
      }
    } else {
      next += component;
    }
    resolved = std::move(next);
    if (slash == unix.size()) break;
    pos = slash + 1;
  }
  return resolved;
}

}  // namespace platform::posix
