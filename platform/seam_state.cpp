// The state both halves of the seam share: the last error and the fault hook.
#include <utility>

#include "platform/seam_internal.h"

namespace platform {
namespace {
// The reason of the last failure; each SetLastError replaces it and LastErrorText returns a copy.
std::string g_lastError;
FaultHook g_faultHook;
}  // namespace

std::string LastErrorText() { return g_lastError; }

FaultHook SetFaultHook(FaultHook hook) {
  // Installs the new hook and returns the previous one, so a caller can put it back afterwards.
  return std::exchange(g_faultHook, std::move(hook));
}

namespace internal {

void SetLastError(std::string reason) { g_lastError = std::move(reason); }

bool InjectedFault(FaultOp op, const std::string& path) {
  if (!g_faultHook || !g_faultHook(op, path)) return false;
  SetLastError("Input/output error (injected)");
  return true;
}

bool HoldsLineBreak(const char* text) {
  for (; *text; ++text)
    if (*text == '\r' || *text == '\n') return true;
  return false;
}

}  // namespace internal

// Compares unsigned bytes and folds only ASCII A to Z: "Abc" against "aBD" with n = 3 returns -1,
// since 'c' < 'd'.
int _strnicmp(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both strings ended together here, so no byte past a terminator is read.
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace platform
