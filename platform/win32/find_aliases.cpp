// MinGW's <io.h> turns _findfirst and _findnext into macros for its own
// 64-bit-time variants, so a file that includes it before platform.h (gtest
// does) calls platform::_findfirst64i32. Those names lead here, to ours.
#include <io.h>

#pragma push_macro("_findfirst")
#pragma push_macro("_findnext")
#undef _findfirst
#undef _findnext
#include "platform/platform.h"

namespace {
auto* const kFindFirst = &platform::_findfirst;
auto* const kFindNext = &platform::_findnext;
}  // namespace
#pragma pop_macro("_findfirst")
#pragma pop_macro("_findnext")

// With the macros back, these are the runtime's names in namespace platform.
#if defined(_findfirst) && defined(_findnext)
namespace platform {

std::intptr_t _findfirst(const char* pattern, FindData* data) {
  return kFindFirst(pattern, data);
}

int _findnext(std::intptr_t handle, FindData* data) {
  return kFindNext(handle, data);
}

}  // namespace platform
#endif
