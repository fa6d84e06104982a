// The line after "Invalid installation!!!": where the game was looked for.
// The line after a damaged backup copy's failure: the command for the
// window's button it names. The id list's line after a mission error
// ("Mission error, name of unit.N unknown"): the mission places a unit of a
// type it does not describe, and the id list, which should name it, is
// missing or has no name for it.
#include "app/hints.h"

#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/ini_document.h"

namespace {

// Where the id list's documentation is for the player: installed with the
// Debian package, or beside the Windows programs in their zip.
#ifdef _WIN32
constexpr const char* kIdListDocumentation =
    "README-windows.txt, beside tolvex.exe,";
#else
constexpr const char* kIdListDocumentation = "/usr/share/doc/tolvex/idlist.md";
#endif

}  // namespace

std::vector<Message> ExplainError(Install& install, const Message& error) {
  // No game found: what was looked for, and where.
  if (error.failure.kind() == platform::FailureKind::kNotFound &&
      !error.failure.subject().empty() &&
      error.failure.subject() == install.Place(kGameFolder))
    return {
        {MessageKind::kError, "Hint",
         FormatText("tolvex looked for cfs2.exe or combatfs.exe (in any letter "
                    "case) in %s, the folder above its work folder %s. Put "
                    "tolvex in the game's tolvex folder, or name the game "
                    "folder: tolvex-cli -C <game folder>.",
                    platform::DisplayPath(install.Place(kGameFolder)).c_str(),
                    platform::DisplayPath(install.workDir).c_str()),
         false}};

  // A damaged backup copy's failure names the profile as its subject; a
  // file system's damage has none.
  if (error.failure.kind() == platform::FailureKind::kDamaged &&
      !error.failure.subject().empty())
    return {{MessageKind::kError, "Hint",
             "Re-backup is tolvex-cli rebackup. tolvex-cli status lists "
             "every damaged backup copy.",
             false}};
  if (error.failure.kind() != platform::FailureKind::kMissionError) return {};

  const std::string& unitSection = error.failure.subject();
  std::string missionBytes;
  std::string typeText = "a type";
  if (install.disk.Read(install.Place(kMissionFile), missionBytes).ok()) {
    const platform::IniDocument mission(std::move(missionBytes));
    if (auto typeId = mission.Find(unitSection, "type_id"))
      typeText = FormatText("type %d", platform::ParseProfileInt(*typeId, -1));
  }
  const std::string idList = platform::DisplayPath(install.Place(kIdListFile));
  const char* section = install.edition == kEditionCfs ? "CFS" : "CFS2";
  const std::string where =
      install.disk.CanRead(install.Place(kIdListFile))
          ? FormatText("%s has no name for it in its [%s] section",
                       idList.c_str(), section)
          : FormatText("there is no id list (%s) to name it", idList.c_str());
  return {{MessageKind::kError, "Hint",
           FormatText("%s is of %s, which the mission does not describe, and "
                      "%s. The id list names the unit types a mission uses "
                      "without describing them: %s says when a mission needs "
                      "one and how to write it.",
                      unitSection.c_str(), typeText.c_str(), where.c_str(),
                      kIdListDocumentation),
           false}};
}
