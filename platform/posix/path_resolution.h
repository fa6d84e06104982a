// Windows-style paths on a POSIX file system: "\" separators, and every
// component matched ignoring ASCII case when the exact name is missing.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// The path with "/" separators, each existing component spelled as it is on
// disk. Components from the first one that exists in no case on are kept as
// given, so a new file is created under the name the caller chose.
// `found`, when given, is set false when the path is sure not to exist.
std::string ResolvePath(std::string_view path, bool* found = nullptr);

// NTFS's order of names: ASCII letters folded to upper case, byte by byte;
// names equal that way by their exact bytes.
bool NtfsLess(std::string_view a, std::string_view b);

// Windows wildcard match ignoring ASCII case: "*" and "?", and a pattern
// ending in "." matches names without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform::posix
