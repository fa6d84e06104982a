// The line after a damaged backup copy's failure: the command for the
// window's button it names. The id list's line after a mission error
// ("Mission error, name of unit.N unknown"): the mission places a unit of a
// type it does not describe, and the id list, which should name it, is missing
// or has no name for it.
#include "cli/hints.h"

#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/ini_document.h"

namespace cli {

std::vector<Message> ExplainError(Install& install, const Message& error) {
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
                      "without describing them: docs/idlist.md in tolvex's "
                      "documentation says when a mission needs one and how "
                      "to write it.",
                      unitSection.c_str(), typeText.c_str(), where.c_str()),
           false}};
}

}  // namespace cli
