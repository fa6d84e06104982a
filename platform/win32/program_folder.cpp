// Where the running program lies, as the system loaded it.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/system_disk.h"
#include "platform/win32/system_text.h"

namespace platform {

Status ProgramFolder(std::string& folder) {
  // A longer buffer each time the name fills the one given.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::string path(size, '\0');
    const DWORD n = ::GetModuleFileNameA(nullptr, path.data(), size);
    if (n == 0) return win32::ErrorStatus(::GetLastError());
    if (n >= size) continue;
    path.resize(n);
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
      return Status::Failure(FailureKind::kNotFound, "No folder");
    folder = path.substr(0, separator);
    return Status();
  }
  return win32::ErrorStatus(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace platform
