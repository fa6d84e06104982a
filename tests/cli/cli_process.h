// Runs the built tolvex-cli as a separate process and captures what it
// prints, and snapshots an install's files to prove a command wrote nothing.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cli_test {

struct CliResult {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out, err;
};

// Runs tolvex-cli with `args` in the current directory. With `merged`,
// standard error goes into `out` too, in the order the program wrote.
CliResult RunCli(const std::vector<std::string>& args, bool merged = false);

// Every file (with its bytes) and folder (with "/") under `root`.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot Snapshot(const std::filesystem::path& root);

}  // namespace cli_test
