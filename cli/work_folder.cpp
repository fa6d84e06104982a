// Shares the dialog's texts and the backup's edition test, so a command that
// only looks fails exactly where the dialog's start would.
#include "cli/work_folder.h"

#include <cstdio>

#include "install/layout.h"
#include "profiles/backup.h"
#include "profiles/operation_support.h"
#include "ui/dialog_texts.h"

namespace cli {

int LookAtWorkFolder() {
  unsigned length = platform::GetCurrentDirectoryA(kMaxPath, g_workDir);
  if (length == 0 || length >= kMaxPath) {
    g_workDir[0] = '\0';
    return ShowFailure(ui_text::kErrorCaption, ui_text::kNoCurrentDirectory);
  }
  return DetectGameEdition();
}

bool BackupComplete() {
  std::FILE* state = platform::fopen(kStateFile, "rt");
  if (!state) return false;
  platform::fclose(state);
  return true;
}

}  // namespace cli
