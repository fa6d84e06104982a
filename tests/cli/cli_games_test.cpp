// tolvex-cli games: the game folders under the usual Wine prefixes of the
// home and $WINEPREFIX it is given, as lines and as JSON, needing no work
// folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "json_value.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CliResult;
using cli_test::RunCli;

// Sets an environment variable for the programs the test starts, and puts
// it back when it goes.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "";
}

TEST(CliGamesTest, ListsTheGamesUnderTheUsualPrefixes) {
  const fs::path root =
      fs::temp_directory_path() /
      ("tolvex-games-" +
       std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home";
  const fs::path prefix = root / "prefix";
  Touch(home / ".wine/drive_c/Program Files/Microsoft Games/CFS2/CFS2.EXE");
  Touch(prefix / "drive_c/CFS/combatfs.exe");
  fs::create_directories(root / "elsewhere");
  const fs::path before = fs::current_path();
  fs::current_path(root / "elsewhere");
  {
    ScopedEnv homeSet("HOME", home.string());
    ScopedEnv prefixSet("WINEPREFIX", prefix.string());
    const CliResult lines = RunCli({"games"});
    EXPECT_EQ(lines.out,
              (prefix / "drive_c/CFS").string() + "\n" +
                  (home / ".wine/drive_c/Program Files/Microsoft Games/CFS2")
                      .string() +
                  "\n");
    EXPECT_EQ(lines.err, "");
    EXPECT_EQ(lines.status, 0);

    const CliResult json = RunCli({"games", "--json"});
    EXPECT_EQ(json.status, 0);
    const cli_test::JsonValue parsed = cli_test::ParseJson(json.out);
    EXPECT_EQ(parsed.keys, (std::vector<std::string>{"ok", "games"}));
    EXPECT_TRUE(parsed["ok"].boolean);
    EXPECT_EQ(parsed["games"].Strings(),
              (std::vector<std::string>{
                  (prefix / "drive_c/CFS").string(),
                  (home / ".wine/drive_c/Program Files/Microsoft Games/CFS2")
                      .string()}));
  }
  {
    // None found: nothing on standard output, a warning, status 0; -q
    // leaves the warning out.
    ScopedEnv homeSet("HOME", (root / "elsewhere").string());
    ScopedEnv prefixSet("WINEPREFIX", (root / "elsewhere").string());
    const CliResult none = RunCli({"games"});
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no CFS or CFS2 game found"), std::string::npos);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(RunCli({"-q", "games"}).err, "");
  }
  // Nothing was written where it ran.
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  fs::current_path(before);
  fs::remove_all(root);
}

}  // namespace
