// Where the window works when a menu starts it: its command line, what
// counts as a game, the remembered game folder, and the choice itself with a
// scripted player, on small folders made in a temporary directory.
#include "ui/fltk/work_folder_choice.h"

#include "app/start_arguments.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace work_folder {
namespace {

// A fresh temporary folder, removed with everything in it.
class Scratch {
 public:
  // Two random numbers in the name keep concurrent test runs from sharing a folder.
  Scratch() {
    std::random_device random;
    root_ = fs::temp_directory_path() /
            ("tolvex-choice-" + std::to_string(random()) + "-" +
             std::to_string(random()));
    fs::create_directories(root_);
  }
  ~Scratch() {
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Copying is deleted so that only one object ever removes the folder.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& root() const { return root_; }

  // A file at `relative`, with its folders.
  fs::path File(const std::string& relative,
                const std::string& text = "") const {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before File returns.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path Folder(const std::string& relative) const {
    fs::path path = root_ / relative;
    fs::create_directories(path);
    return path;
  }
  // A game folder holding `program`.
  fs::path Game(const std::string& relative,
                const std::string& program = "cfs2.exe") const {
    // The program is made as an empty file; only its name matters to the code under test.
    File(relative + "/" + program);
    return root_ / relative;
  }

 private:
  fs::path root_;
};

// Reads the whole file as bytes, so the comparisons below see a final "\n" or "\r\n" exactly as
// written.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- Command line ----------------------------------------------------------

struct ArgumentsCase {
  // `action` and `directory` are compared only when `ok` is true; `error` is always compared and
  // is "" on success.
  const char* name;
  std::vector<const char*> args;
  bool ok;
  StartArguments::Action action;
  std::string directory;
  std::string error;
};

class StartArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartArgumentsTest, ReadsTheCommandLine) {
  const ArgumentsCase& c = GetParam();
  // The cases list only the arguments, with no program name in front.
  StartArguments parsed = ParseStartArguments(c.args);
  EXPECT_EQ(parsed.ok, c.ok);
  EXPECT_EQ(parsed.error, c.error);
  if (c.ok) {
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.directory, c.directory);
  }
}

using Action = StartArguments::Action;
// -C takes its folder as the next argument or joined to it, spaces and all; a missing or empty
// folder, a second -C, an unknown option and any bare word all fail with the error shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartArgumentsTest,
    testing::Values(
        ArgumentsCase{"Nothing", {}, true, Action::kRun, "", ""},
        ArgumentsCase{"FolderApart",
                      {"-C", "G/tolvex"},
                      true,
                      Action::kRun,
                      "G/tolvex",
                      ""},
        ArgumentsCase{
            "FolderJoined", {"-CG/tolvex"}, true, Action::kRun, "G/tolvex", ""},
        ArgumentsCase{"FolderWithSpaces",
                      {"-C", "/games/Combat Flight/tolvex"},
                      true,
                      Action::kRun,
                      "/games/Combat Flight/tolvex",
                      ""},
        ArgumentsCase{"Help", {"--help"}, true, Action::kHelp, "", ""},
        ArgumentsCase{"ShortHelp", {"-h"}, true, Action::kHelp, "", ""},
        ArgumentsCase{"Version", {"--version"}, true, Action::kVersion, "", ""},
        ArgumentsCase{"FolderMissing",
                      {"-C"},
                      false,
                      Action::kRun,
                      "",
                      "-C needs a folder"},
        ArgumentsCase{"FolderEmpty",
                      {"-C", ""},
                      false,
                      Action::kRun,
                      "",
                      "-C needs a folder"},
        ArgumentsCase{"FolderTwice",
                      {"-C", "a", "-Cb"},
                      false,
                      Action::kRun,
                      "",
                      "-C given twice"},
        ArgumentsCase{"UnknownOption",
                      {"-q"},
                      false,
                      Action::kRun,
                      "",
                      "unknown option '-q'"},
        ArgumentsCase{"ACommandOfTheCommandLineProgram",
                      {"swap", "axis"},
                      false,
                      Action::kRun,
                      "",
                      "unexpected argument 'swap'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What is a game --------------------------------------------------------

struct GameCase {
  const char* name;
  const char* entry;  // made in the folder; a trailing "/" makes a folder
  bool holdsGame;
};

class HoldsGameTest : public testing::TestWithParam<GameCase> {};

TEST_P(HoldsGameTest, LooksForEitherProgramInAnyLetterCase) {
  Scratch scratch;
  fs::path game = scratch.Folder("game");
  // A trailing "/" makes the entry a folder, so the HoldsGame check runs against a folder as well
  // as a file.
  std::string entry = GetParam().entry;
  if (entry.ends_with("/")) {
    scratch.Folder("game/" + entry);
  } else {
    scratch.File("game/" + entry);
  }
  EXPECT_EQ(HoldsGame(game), GetParam().holdsGame);
  // Its folders are work folders exactly when it holds a game.
  EXPECT_EQ(IsWorkFolder(scratch.Folder("game/tolvex")), GetParam().holdsGame);
}

// The program's name must match whole, in any letter case, directly inside the folder:
// "cfs2.exe.bak", "cfs2" and "bin/cfs2.exe" do not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoldsGameTest,
    testing::Values(GameCase{"Cfs2", "cfs2.exe", true},
                    GameCase{"Cfs2Capitals", "CFS2.EXE", true},
                    GameCase{"Cfs", "combatfs.exe", true},
                    GameCase{"CfsMixedCase", "CombatFS.Exe", true},
                    // The game's start accepts any kind of entry.
                    GameCase{"AFolderNamedAsTheProgram", "cfs2.exe/", true},
                    GameCase{"LongerName", "cfs2.exe.bak", false},
                    GameCase{"OtherProgram", "cfs3.exe", false},
                    GameCase{"WithoutExtension", "cfs2", false},
                    GameCase{"InASubfolder", "bin/cfs2.exe", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoldsGameTest, MissingAndEmptyFoldersHoldNoGame) {
  Scratch scratch;
  EXPECT_FALSE(HoldsGame(scratch.root() / "missing"));
  EXPECT_FALSE(HoldsGame(scratch.Folder("empty")));
  // An empty path holds no game and is no work folder.
  EXPECT_FALSE(HoldsGame(fs::path()));
  EXPECT_FALSE(IsWorkFolder(fs::path()));
  // A game folder is not its own work folder.
  EXPECT_FALSE(IsWorkFolder(scratch.Game("cfs2")));
}

// ---- The remembered game folder --------------------------------------------

struct MemoryCase {
  const char* name;
  const char* xdgConfigHome;
  const char* home;
  const char* expected;
};

class MemoryFileTest : public testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryFileTest, FollowsTheXdgBaseDirectories) {
  const MemoryCase& c = GetParam();
  // MemoryFile builds the path from the two values it is given rather than reading the
  // environment, so every case here is fixed.
  EXPECT_EQ(MemoryFile(c.xdgConfigHome, c.home), fs::path(c.expected));
}

// XDG_CONFIG_HOME counts only when it is absolute; otherwise HOME/.config is used, and without an
// absolute HOME there is no file. "/cfg" gives "/cfg/tolvex/game-folder", while "cfg" falls back
// to "/home/pilot/.config/tolvex/game-folder".
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryFileTest,
    testing::Values(MemoryCase{"XdgConfigHome", "/cfg", "/home/pilot",
                               "/cfg/tolvex/game-folder"},
                    MemoryCase{"HomeWhenXdgIsUnset", nullptr, "/home/pilot",
                               "/home/pilot/.config/tolvex/game-folder"},
                    MemoryCase{"HomeWhenXdgIsEmpty", "", "/home/pilot",
                               "/home/pilot/.config/tolvex/game-folder"},
                    MemoryCase{"HomeWhenXdgIsRelative", "cfg", "/home/pilot",
                               "/home/pilot/.config/tolvex/game-folder"},
                    MemoryCase{"NoneWithoutEither", nullptr, nullptr, ""},
                    MemoryCase{"NoneWithARelativeHome", nullptr, "pilot", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RememberedGameFolderTest, WritesOneLineAndReadsItBack) {
  Scratch scratch;
  fs::path memory = scratch.root() / "config/tolvex/game-folder";
  // No file yet: nothing is remembered, and reading it makes nothing.
  EXPECT_EQ(ReadRememberedGameFolder(memory), std::nullopt);

  std::string error;
  // `error` is filled only on failure and shown in the failure message.
  ASSERT_TRUE(RememberGameFolder(memory, "/games/CFS2", error)) << error;
  // Stored as the path on one line, ended with "\n".
  EXPECT_EQ(Read(memory), "/games/CFS2\n");
  EXPECT_EQ(ReadRememberedGameFolder(memory), fs::path("/games/CFS2"));

  // A new choice replaces the old, and leaves nothing beside it.
  ASSERT_TRUE(RememberGameFolder(memory, "/games/Combat Flight", error));
  EXPECT_EQ(Read(memory), "/games/Combat Flight\n");
  EXPECT_EQ(ReadRememberedGameFolder(memory), fs::path("/games/Combat Flight"));
  // Lists every entry in the config folder, so any extra file left there by the second write would
  // show.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(memory.parent_path()))
    files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"game-folder"});
}

struct RememberedCase {
  const char* name;
  const char* content;
  std::optional<fs::path> expected;
};

class ReadRememberedTest : public testing::TestWithParam<RememberedCase> {};

// Only the first line is read, a trailing "\r" is dropped, and a relative or empty line reads as
// nothing.
TEST_P(ReadRememberedTest, TakesTheFirstLineWhenItIsAnAbsolutePath) {
  Scratch scratch;
  fs::path memory = scratch.File("game-folder", GetParam().content);
  EXPECT_EQ(ReadRememberedGameFolder(memory), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRememberedTest,
    testing::Values(RememberedCase{"WithoutLineBreak", "/games/CFS2",
                                   "/games/CFS2"},
                    RememberedCase{"CrLf", "/games/CFS2\r\n", "/games/CFS2"},
                    RememberedCase{"FirstLineOnly", "/games/CFS2\n/games/CFS\n",
                                   "/games/CFS2"},
                    RememberedCase{"Empty", "", std::nullopt},
                    RememberedCase{"Relative", "games/CFS2\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RememberedGameFolderTest, RefusesWhatItCouldNotReadBack) {
  Scratch scratch;
  fs::path memory = scratch.File("tolvex/game-folder", "/games/CFS2\n");
  std::string error;
  // A path holding a line break could not be read back as one line, so it is refused with a reason
  // and the stored line is kept.
  EXPECT_FALSE(RememberGameFolder(memory, "/games/two\nlines", error));
  EXPECT_NE(error, "");
  EXPECT_EQ(Read(memory), "/games/CFS2\n");
}

TEST(RememberedGameFolderTest, SaysWhyItCouldNotWrite) {
  Scratch scratch;
  // A file stands where the folder would be made.
  scratch.File("config/tolvex", "not a folder");
  std::string error;
  // The file at config/tolvex keeps the folder from being made, so the write fails and `error`
  // says why.
  EXPECT_FALSE(RememberGameFolder(scratch.root() / "config/tolvex/game-folder",
                                  "/games/CFS2", error));
  EXPECT_NE(error, "");
}

// ---- The tolvex folder in the game -----------------------------------------

TEST(EnsureWorkFolderTest, MakesTheFolderWhenMissing) {
  Scratch scratch;
  fs::path game = scratch.Game("cfs2");
  std::string error;
  // The folder is made inside the game folder and returned, and `error` stays "".
  EXPECT_EQ(EnsureWorkFolder(game, error), game / "tolvex");
  EXPECT_TRUE(fs::is_directory(game / "tolvex"));
  EXPECT_EQ(error, "");
  // Once there, it is found again.
  EXPECT_EQ(EnsureWorkFolder(game, error), game / "tolvex");
}

TEST(EnsureWorkFolderTest, TakesTheFolderInAnyLetterCase) {
  Scratch scratch;
  fs::path game = scratch.Game("cfs2");
  scratch.Folder("cfs2/TOLVEX");
  std::string error;
  // An existing folder in another letter case is returned as it stands rather than making a second
  // one.
  EXPECT_EQ(EnsureWorkFolder(game, error), game / "TOLVEX");
  EXPECT_FALSE(fs::exists(game / "tolvex"));
}

TEST(EnsureWorkFolderTest, SaysWhyWhenAFileStandsInTheWay) {
  Scratch scratch;
  fs::path game = scratch.Game("cfs2");
  scratch.File("cfs2/tolvex", "a file");
  std::string error;
  // On failure an empty path comes back, with the reason in `error`.
  EXPECT_EQ(EnsureWorkFolder(game, error), fs::path());
  EXPECT_NE(error, "");
}

// ---- Choosing ---------------------------------------------------------------

// A player who answers the chooser from a script and reads every message.
struct ScriptedPlayer {
  // Each answer in turn; nothing is a cancel. Running out cancels too.
  std::deque<std::optional<fs::path>> answers;
  // Where the chooser was opened each time, in order; the empty path means it had no place to
  // start.
  std::vector<fs::path> chooserOpenedAt;
  // Each message the player was shown, in order.
  std::vector<std::string> told;
  // The answer to the games found, and the games each offer showed.
  GameOffer offerAnswer;
  std::vector<std::vector<fs::path>> offered;

  // The three callbacks are given in this order: chooser, message, offer. They capture `this`, so
  // the ScriptedPlayer must outlive the Player returned.
  Player AsPlayer() {
    return {[this](const fs::path& startIn) -> std::optional<fs::path> {
              chooserOpenedAt.push_back(startIn);
              // When the script runs out, the chooser answers as a cancel.
              if (answers.empty()) return std::nullopt;
              std::optional<fs::path> answer = answers.front();
              answers.pop_front();
              return answer;
            },
            [this](const std::string& text) { told.push_back(text); },
            [this](const std::vector<fs::path>& games) {
              offered.push_back(games);
              // Every offer gets the same answer until a test changes it.
              return offerAnswer;
            }};
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ChooseWorkFolderTest : public testing::Test {
 protected:
  // Declared first, because members are made in declaration order and `memory` and `elsewhere` are
  // built from `scratch`.
  Scratch scratch;
  // Nothing is made here; the config folders appear only once a choice is remembered.
  fs::path memory = scratch.root() / "config/tolvex/game-folder";
  // A folder that is neither a game nor inside one, for starts outside any work folder.
  fs::path elsewhere = scratch.Folder("desktop");
  ScriptedPlayer player;

  std::optional<fs::path> Choose(const fs::path& current) {
    return ChooseWorkFolder(current, memory, player.AsPlayer());
  }
  // A failed ASSERT returns only from this helper, and the test goes on.
  void Remember(const fs::path& game) {
    std::string error;
    ASSERT_TRUE(RememberGameFolder(memory, game, error)) << error;
  }
};

// Started inside a game's tolvex folder, that folder is returned as it is; the remembered game is
// neither used nor changed, and no tolvex folder is made in it.
TEST_F(ChooseWorkFolderTest, StartedInAWorkFolderWorksThereAndAsksNothing) {
  scratch.Game("cfs2");
  fs::path other = scratch.Game("cfs1", "combatfs.exe");
  Remember(other);
  fs::path work = scratch.Folder("cfs2/tolvex");
  EXPECT_EQ(Choose(work), work);
  EXPECT_TRUE(player.chooserOpenedAt.empty());
  EXPECT_TRUE(player.told.empty());
  EXPECT_EQ(ReadRememberedGameFolder(memory), other);
  EXPECT_FALSE(fs::exists(other / "tolvex"));
}

TEST_F(ChooseWorkFolderTest, FirstStartElsewhereAsksMakesAndRemembers) {
  // The program is named in capitals, to show that the chosen folder is recognised in any letter
  // case.
  fs::path game = scratch.Game("Games/CFS2", "CFS2.EXE");
  player.answers = {game};
  EXPECT_EQ(Choose(elsewhere), game / "tolvex");
  // With nothing remembered, the chooser opens once, with no start folder.
  EXPECT_EQ(player.chooserOpenedAt, std::vector<fs::path>{fs::path()});
  EXPECT_TRUE(player.told.empty());
  EXPECT_TRUE(fs::is_directory(game / "tolvex"));
  EXPECT_EQ(Read(memory), game.string() + "\n");
}

TEST_F(ChooseWorkFolderTest, NextStartElsewhereTakesTheRememberedGame) {
  fs::path game = scratch.Game("cfs1", "combatfs.exe");
  Remember(game);
  EXPECT_EQ(Choose(elsewhere), game / "tolvex");
  EXPECT_TRUE(player.chooserOpenedAt.empty());
  EXPECT_TRUE(player.told.empty());
  EXPECT_EQ(Read(memory), game.string() + "\n");
}

TEST_F(ChooseWorkFolderTest,
       RememberedFolderWithoutTheGameIsToldAndAskedAgain) {
  fs::path old = scratch.Game("old");
  Remember(old);
  // The remembered folder still exists but no longer holds the program.
  fs::remove(old / "cfs2.exe");
  fs::path game = scratch.Game("new");
  player.answers = {game};

  EXPECT_EQ(Choose(elsewhere), game / "tolvex");
  ASSERT_EQ(player.told.size(), 1u);
  EXPECT_TRUE(Contains(player.told[0], old.string()));
  EXPECT_TRUE(Contains(player.told[0], "no longer holds CFS or CFS2"));
  // The chooser opens where the game was.
  EXPECT_EQ(player.chooserOpenedAt, std::vector<fs::path>{old});
  EXPECT_EQ(Read(memory), game.string() + "\n");
  EXPECT_FALSE(fs::exists(old / "tolvex"));
}

TEST_F(ChooseWorkFolderTest, RememberedFolderGoneOpensTheChooserAboveIt) {
  // The remembered path is never made; only drive_c exists. So the chooser opens at root/drive_c,
  // the nearest folder above it that exists.
  fs::path old = scratch.root() / "drive_c/Games/CFS2";
  Remember(old);
  scratch.Folder("drive_c");
  // The player cancels at once.
  player.answers = {std::nullopt};
  EXPECT_EQ(Choose(elsewhere), std::nullopt);
  ASSERT_EQ(player.told.size(), 1u);
  EXPECT_TRUE(Contains(player.told[0], old.string()));
  EXPECT_EQ(player.chooserOpenedAt,
            std::vector<fs::path>{scratch.root() / "drive_c"});
  // Nothing forgotten, nothing made.
  EXPECT_EQ(Read(memory), old.string() + "\n");
}

TEST_F(ChooseWorkFolderTest, CancelEndsWithNothingMadeOrRemembered) {
  scratch.Game("cfs2");
  player.answers = {std::nullopt};
  EXPECT_EQ(Choose(elsewhere), std::nullopt);
  // A cancel ends the choice after a single opening of the chooser.
  EXPECT_EQ(player.chooserOpenedAt.size(), 1u);
  EXPECT_TRUE(player.told.empty());
  EXPECT_FALSE(fs::exists(memory));
  EXPECT_FALSE(fs::exists(scratch.root() / "cfs2/tolvex"));
}

TEST_F(ChooseWorkFolderTest, AFolderWithoutAGameIsToldAndAskedAgain) {
  fs::path empty = scratch.Folder("Downloads");
  fs::path game = scratch.Game("cfs2");
  // The first answer holds no game: the player is told, and the chooser opens again at that
  // folder; the second answer is taken.
  player.answers = {empty, game};
  EXPECT_EQ(Choose(elsewhere), game / "tolvex");
  ASSERT_EQ(player.told.size(), 1u);
  EXPECT_TRUE(Contains(player.told[0], empty.string()));
  EXPECT_TRUE(Contains(player.told[0], "neither combatfs.exe nor cfs2.exe"));
  EXPECT_EQ(player.chooserOpenedAt, (std::vector<fs::path>{fs::path(), empty}));
  EXPECT_EQ(Read(memory), game.string() + "\n");
  EXPECT_FALSE(fs::exists(empty / "tolvex"));
}

TEST_F(ChooseWorkFolderTest, AFolderInsideTheGameMeansTheGame) {
  fs::path game = scratch.Game("cfs2");
  // The chosen folder lies inside the game, and the game folder above it is taken, so tolvex is
  // made there and not in objects_dp.
  fs::path objects = scratch.Folder("cfs2/objects_dp");
  player.answers = {objects};
  EXPECT_EQ(Choose(elsewhere), game / "tolvex");
  EXPECT_TRUE(player.told.empty());
  EXPECT_EQ(Read(memory), game.string() + "\n");
  EXPECT_FALSE(fs::exists(objects / "tolvex"));
}

TEST_F(ChooseWorkFolderTest, RemembersTheChoiceWrittenPlainly) {
  fs::path game = scratch.Game("cfs2");
  scratch.Folder("ships");
  // As a chooser may give it: with a final separator and a detour.
  player.answers = {scratch.root() / "ships/../cfs2/"};
  EXPECT_EQ(Choose(elsewhere), game / "tolvex");
  // Stored as root/cfs2: the ".." is resolved and the final separator dropped.
  EXPECT_EQ(Read(memory), game.string() + "\n");
}

TEST_F(ChooseWorkFolderTest, AWorkFolderThatCannotBeMadeIsToldAndEnds) {
  scratch.Game("cfs2");
  // A file where the tolvex folder would go makes EnsureWorkFolder fail.
  scratch.File("cfs2/tolvex", "a file");
  player.answers = {scratch.root() / "cfs2"};
  EXPECT_EQ(Choose(elsewhere), std::nullopt);
  ASSERT_EQ(player.told.size(), 1u);
  EXPECT_TRUE(Contains(player.told[0], "Could not make the folder"));
  EXPECT_TRUE(
      Contains(player.told[0], (scratch.root() / "cfs2/tolvex").string()));
  // A choice whose work folder cannot be made is not remembered.
  EXPECT_FALSE(fs::exists(memory));
}

TEST_F(ChooseWorkFolderTest, AChoiceThatCannotBeRememberedStillWorks) {
  fs::path game = scratch.Game("cfs2");
  // This file blocks the config folder, so only remembering fails: the work folder is still
  // returned, with one message naming the memory file.
  scratch.File("config/tolvex", "not a folder");
  player.answers = {game};
  EXPECT_EQ(Choose(elsewhere), game / "tolvex");
  ASSERT_EQ(player.told.size(), 1u);
  EXPECT_TRUE(Contains(player.told[0], "could not remember it"));
  EXPECT_TRUE(Contains(player.told[0], memory.string()));
}

TEST_F(ChooseWorkFolderTest, WithNowhereToRememberItStillAsks) {
  fs::path game = scratch.Game("cfs2");
  player.answers = {game};
  // An empty memory path means nothing is remembered and nothing is told; the chooser is still
  // used.
  EXPECT_EQ(ChooseWorkFolder(elsewhere, fs::path(), player.AsPlayer()),
            game / "tolvex");
  EXPECT_TRUE(player.told.empty());
  EXPECT_FALSE(fs::exists(scratch.root() / "config"));
}

// The games found on the machine come before the chooser; what the player
// answers decides what follows.
TEST_F(ChooseWorkFolderTest, FoundGamesAreOfferedBeforeTheChooser) {
  const fs::path cfs2 = scratch.Game("wine/drive_c/CFS2", "CFS2.EXE");
  const fs::path cfs1 = scratch.Game("wine/drive_c/CFS", "combatfs.exe");
  const fs::path gone = scratch.Folder("wine/drive_c/Gone");
  // `Gone` holds no program, so it must be dropped from the offer, while the other two keep their
  // order.
  const std::vector<fs::path> found{cfs2, gone, cfs1};
  using Answer = GameOffer::Answer;

  // Taken: its tolvex folder is made and the game remembered; no chooser.
  player.offerAnswer = {Answer::kChosen, cfs1};
  EXPECT_EQ(ChooseWorkFolder(elsewhere, memory, player.AsPlayer(), found),
            cfs1 / "tolvex");
  // A folder that no longer holds a game is not offered.
  EXPECT_EQ(player.offered, (std::vector<std::vector<fs::path>>{{cfs2, cfs1}}));
  EXPECT_TRUE(player.chooserOpenedAt.empty());
  EXPECT_EQ(ReadRememberedGameFolder(memory), cfs1);

  // With a game remembered nothing is offered.
  player.offered.clear();
  // The same `found` list is passed, but the remembered game is used without an offer.
  EXPECT_EQ(ChooseWorkFolder(elsewhere, memory, player.AsPlayer(), found),
            cfs1 / "tolvex");
  EXPECT_TRUE(player.offered.empty());
  // Forgetting the game lets the next part begin as a first start again.
  fs::remove(memory);

  // Another folder: the chooser as before.
  player.offerAnswer = {Answer::kAnotherFolder, {}};
  player.answers = {cfs2};
  EXPECT_EQ(ChooseWorkFolder(elsewhere, memory, player.AsPlayer(), found),
            cfs2 / "tolvex");
  // The chooser counts add up across calls on the same player; this is its first opening.
  EXPECT_EQ(player.chooserOpenedAt.size(), 1u);
  fs::remove(memory);

  // Cancelled: nothing is made or remembered.
  player.offerAnswer = {Answer::kCancel, {}};
  EXPECT_EQ(ChooseWorkFolder(elsewhere, memory, player.AsPlayer(), found),
            std::nullopt);
  // Still one: after a cancelled offer the chooser is not opened.
  EXPECT_EQ(player.chooserOpenedAt.size(), 1u);
  EXPECT_FALSE(fs::exists(memory));
}

// "Choose another game...": asked whatever is remembered, and the new game
// remembered in its place.
TEST_F(ChooseWorkFolderTest, AnotherGameIsAskedForAndRemembered) {
  // A game is remembered before ChooseAnotherGame is called, to show that the offer is made
  // anyway.
  const fs::path cfs2 = scratch.Game("wine/drive_c/CFS2");
  const fs::path cfs1 = scratch.Game("games/CFS", "COMBATFS.EXE");
  Remember(cfs2);
  player.offerAnswer = {GameOffer::Answer::kAnotherFolder, {}};
  player.answers = {cfs1};
  EXPECT_EQ(ChooseAnotherGame(memory, player.AsPlayer(), {cfs2}),
            cfs1 / "tolvex");
  // The found games are offered once before the chooser, and the game chosen there replaces the
  // remembered one.
  EXPECT_EQ(player.offered.size(), 1u);
  EXPECT_EQ(ReadRememberedGameFolder(memory), cfs1);

  // Cancelled: the game stays remembered.
  player.offerAnswer = {GameOffer::Answer::kCancel, {}};
  // The offer is cancelled, so nothing is returned and the memory file still holds cfs1.
  EXPECT_EQ(ChooseAnotherGame(memory, player.AsPlayer(), {cfs2}), std::nullopt);
  EXPECT_EQ(ReadRememberedGameFolder(memory), cfs1);
}

}  // namespace
}  // namespace work_folder
