// Where the running program lies, from the link the kernel keeps for it.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/posix/system_text.h"
#include "platform/system_disk.h"

namespace platform {

Status ProgramFolder(std::string& folder) {
  std::vector<char> path(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return posix::ErrorStatus(errno);
  std::string program(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos)
    return Status::Failure(FailureKind::kNotFound, "No folder");
  folder = slash == 0 ? "/" : program.substr(0, slash);
  return Status();
}

}  // namespace platform
