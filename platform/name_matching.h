// How both backends order and select a folder's entries, as NTFS and
// Windows' wildcards do, whatever file system the folder lives on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Entry;

// NTFS's order of names: ASCII letters folded to upper case, byte by byte;
// names equal that way by their exact bytes.
bool NtfsLess(std::string_view a, std::string_view b);

// A folder's entries put in NtfsLess order of their names, each name folded
// once instead of at every comparison.
void SortInNtfsOrder(std::vector<Entry>& entries);

// Wildcard match ignoring ASCII case: "*" and "?", and a pattern ending in
// "." matches names without a dot ("." and ".." included). Unlike
// FindFirstFileA it never matches through a short 8.3 name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// `name` with its ASCII letters folded to upper case: names that Windows
// takes for the same file fold alike.
std::string FoldedName(std::string_view name);

// The C runtime's comparison of the first `n` characters ignoring ASCII case
// (it stops at a terminator); 0 when equal.
int _strnicmp(const char* a, const char* b, std::size_t n);

}  // namespace platform
