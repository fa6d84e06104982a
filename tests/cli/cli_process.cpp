// The child process runs with its standard streams on pipes, read together
// with poll so that neither can fill up and stall the program.
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

// The test's own environment, handed to the child by posix_spawn.
extern char** environ;

namespace cli_test {
namespace fs = std::filesystem;

namespace {

// Reads both pipes until each reaches end of file. An errFd of -1 (merged mode) leaves one stream
// to wait for, since poll ignores negative descriptors.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = errFd >= 0 ? 2 : 1;
  while (open > 0) {
    // A timeout of -1 blocks until a pipe has data or is closed. A failed or interrupted poll
    // throws.
    if (::poll(fds, 2, -1) < 0) throw std::runtime_error("poll failed");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      // A read of 0 (the writer is gone) or an error closes that pipe and stops counting it.
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        // With a negative descriptor, poll skips this entry from now on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, bool merged) {
  int outPipe[2], errPipe[2] = {-1, -1};
  // With `merged` the second pipe is never made, and errPipe stays {-1, -1}.
  if (::pipe(outPipe) != 0 || (!merged && ::pipe(errPipe) != 0))
    throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  // In merged mode, descriptors 1 and 2 share one pipe, so the two streams keep the program's
  // write order.
  posix_spawn_file_actions_adddup2(&actions, merged ? outPipe[1] : errPipe[1],
                                   2);
  // The child keeps only the write ends.
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  if (!merged) posix_spawn_file_actions_addclose(&actions, errPipe[0]);

  std::vector<char*> argv;
  std::string program = TOLVEX_CLI_PATH;
  argv.push_back(program.data());
  // argv needs mutable char pointers. These copies stay alive until posix_spawn returns.
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                            argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  if (!merged) ::close(errPipe[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  CliResult result;
  Drain(outPipe[0], merged ? -1 : errPipe[0], result.out, result.err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // -1 when the child ended by a signal rather than by exit.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Paths are relative to `root` with "/" separators. A folder maps to "" under a name ending in
// "/", so an added empty folder changes the snapshot. std::map orders the keys, so the walk's
// order does not matter.
TreeSnapshot Snapshot(const fs::path& root) {
  TreeSnapshot tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).generic_string();
    if (entry.is_directory()) {
      tree[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return tree;
}

}  // namespace cli_test
