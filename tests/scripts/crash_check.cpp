// tolvex-crash-check: the crash test's hands and eyes. It runs a program and
// kills it with SIGKILL after a given time, checks that an install a killed
// run left is undamaged, and compares an install with a clean run's.
//
//   tolvex-crash-check kill-after MICROSECONDS PROGRAM [ARGS...]
//       prints "killed" or "exited STATUS"
//   tolvex-crash-check check-killed GAME PRISTINE
//       every live profile equals its backup copy or that copy stripped,
//       every other file is as in PRISTINE (a companion .cdp may be gone),
//       the backup copies equal the originals, the state file (when there
//       is one) holds only its own sections and a mode, and nothing new
//       lies anywhere but the program's "~tolvex-*.tmp" temporaries and its
//       empty lock file; prints
//       "temporaries=N state=present|absent" and each fault found
//   tolvex-crash-check compare GAME REFERENCE
//       the two trees hold the same folders and the same bytes
// Exit status 0 when all is well, 1 when a check fails, 2 on a usage error.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "install/layout.h"
#include "platform/ini_document.h"

namespace {
namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files (bytes) and folders (ending in "/", empty) under `root`, by their
// "/"-separated relative path.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  const std::size_t prefix = root.native().size() + 1;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().native().substr(prefix);
    if (entry.symlink_status().type() == fs::file_type::directory)
      tree[name + "/"] = "";
    else
      tree[name] = ReadAll(entry.path());
  }
  return tree;
}

bool IsTemporary(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  return name.rfind("~tolvex-", 0) == 0 && name.size() > 12 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::string Stripped(const std::string& profile) {
  platform::IniDocument document(profile);
  if (!document.ReplaceSection(kGunstationsSection, {kStrippedLine})) return {};
  return document.text();
}

struct Report {
  int faults = 0;
  void Fault(const std::string& what) {
    ++faults;
    std::printf("DAMAGE: %s\n", what.c_str());
  }
};

// The state file: [MAIN] with LAST_SAVE a mode, [STRIPPED_DPS] with
// "<backed-up profile>=guns stripped" lines, blank lines; nothing else.
void CheckStateFile(const std::string& text,
                    const std::map<std::string, bool>& backedUpNames,
                    Report& report) {
  platform::IniDocument document(text);
  auto mode = document.Find(kMainSection, kLastSaveKey);
  int value = mode ? platform::ParseProfileInt(*mode, 0) : 0;
  if (value != AlliedFriendly && value != AxisFriendly && value != Restore)
    report.Fault("state file: LAST_SAVE is not a mode");
  std::string section;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (line.empty()) continue;
    if (line == "[MAIN]" || line == "[STRIPPED_DPS]") {
      section = line;
    } else if (section == "[MAIN]" && line.rfind("LAST_SAVE=", 0) == 0) {
    } else if (section == "[STRIPPED_DPS]" && line.size() > 14 &&
               line.compare(line.size() - 14, 14, "=guns stripped") == 0 &&
               backedUpNames.count(Lower(line.substr(0, line.size() - 14)))) {
    } else {
      report.Fault("state file: unexpected line \"" + line + "\"");
    }
  }
}

int CheckKilled(const fs::path& game, const fs::path& pristine) {
  Report report;
  const auto live = Tree(game);
  const auto original = Tree(pristine);
  std::map<std::string, std::string> originalByLower;
  for (const auto& [name, bytes] : original)
    originalByLower[Lower(name)] = name;

  // The backup tree: each copy equals the original it was taken from.
  const std::string backups = "tolvex/backups/";
  std::map<std::string, std::string> backupByLower;  // live path -> copy
  std::map<std::string, bool> backedUpNames;
  int temporaries = 0;
  for (const auto& [name, bytes] : live) {
    if (name.rfind(backups, 0) != 0 || name.back() == '/') continue;
    if (IsTemporary(name)) {
      ++temporaries;
      continue;
    }
    std::string origin = Lower(name.substr(backups.size()));
    auto it = originalByLower.find(origin);
    if (it == originalByLower.end()) {
      report.Fault("backup copy of nothing: " + name);
    } else if (original.at(it->second) != bytes) {
      report.Fault("backup copy differs from the original: " + name);
    } else {
      backupByLower[origin] = bytes;
      backedUpNames[Lower(origin.substr(origin.rfind('/') + 1))] = true;
    }
  }

  for (const auto& [name, bytes] : live) {
    if (name.rfind(backups, 0) == 0) continue;
    if (name.back() == '/') {
      if (!original.count(name)) report.Fault("new folder: " + name);
      continue;
    }
    if (IsTemporary(name)) {
      ++temporaries;
      continue;
    }
    if (name == "tolvex/tolvex.ini") {
      CheckStateFile(bytes, backedUpNames, report);
      continue;
    }
    // The lock every writing run holds: made empty, never written.
    if (name == std::string("tolvex/") + kLockFile) {
      if (!bytes.empty()) report.Fault("lock file holds bytes: " + name);
      continue;
    }
    auto copy = backupByLower.find(Lower(name));
    if (copy != backupByLower.end()) {
      if (bytes != copy->second && bytes != Stripped(copy->second))
        report.Fault("live profile is neither its backup nor that stripped: " +
                     name);
      continue;
    }
    auto it = original.find(name);
    if (it == original.end())
      report.Fault("new file: " + name);
    else if (it->second != bytes)
      report.Fault("changed file without a backup copy: " + name);
  }
  for (const auto& [name, bytes] : original) {
    bool companion =
        name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".cdp";
    if (!live.count(name) && !companion)
      report.Fault("file or folder gone: " + name);
  }
  bool state = live.count("tolvex/tolvex.ini") != 0;
  std::printf("temporaries=%d state=%s\n", temporaries,
              state ? "present" : "absent");
  return report.faults == 0 ? 0 : 1;
}

int Compare(const fs::path& game, const fs::path& reference) {
  const auto a = Tree(game);
  const auto b = Tree(reference);
  int differences = 0;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end() || it->second != bytes) {
      std::printf("%s: %s\n", it == b.end() ? "only here" : "differs",
                  name.c_str());
      ++differences;
    }
  }
  for (const auto& [name, bytes] : b) {
    if (!a.count(name)) {
      std::printf("missing: %s\n", name.c_str());
      ++differences;
    }
  }
  return differences == 0 ? 0 : 1;
}

int KillAfter(long microseconds, char** command) {
  pid_t child = ::fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    std::FILE* sink = std::freopen("/dev/null", "w", stdout);
    sink = std::freopen("/dev/null", "w", stderr);
    (void)sink;
    ::execv(command[0], command);
    ::_exit(127);
  }
  ::usleep(static_cast<useconds_t>(microseconds));
  ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
    std::puts("killed");
  else
    std::printf("exited %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "kill-after") == 0)
    return KillAfter(std::atol(argv[2]), argv + 3);
  if (argc == 4 && std::strcmp(argv[1], "check-killed") == 0)
    return CheckKilled(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
    return Compare(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: tolvex-crash-check kill-after MICROSECONDS PROGRAM "
               "[ARGS...]\n"
               "       tolvex-crash-check check-killed GAME PRISTINE\n"
               "       tolvex-crash-check compare GAME REFERENCE\n");
  return 2;
}
