// The main dialog's handlers. Messages the dialog shows itself belong to
// the dialog's window; the operations' own messages go to g_ownerWnd.
#include "ui/profile_tool_dlg.h"

#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/platform.h"
#include "profiles/backup.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/swap.h"
#include "ui/dialog_template.h"
#include "ui/dialog_texts.h"
#include "ui/profile_tool_app.h"

namespace {

struct SwapChoice {
  int button;
  ProfileMode mode;
  const char* success;
  const char* failure;
};

constexpr SwapChoice kSwapChoices[] = {
    {IDC_ALLIED, AlliedFriendly, ui_text::kAlliedSwapped,
     ui_text::kAlliedSwapFailed},
    {IDC_AXIS, AxisFriendly, ui_text::kAxisSwapped, ui_text::kAxisSwapFailed},
    {IDC_RESTORE, Restore, ui_text::kRestored, ui_text::kRestoreFailed},
};

// The radio button that shows the last mode written to the state file; a
// missing or unknown value shows as the restore choice.
int ButtonOfMode(int mode) {
  switch (mode) {
    case AlliedFriendly:
      return IDC_ALLIED;
    case AxisFriendly:
      return IDC_AXIS;
    default:
      return IDC_RESTORE;
  }
}

}  // namespace

CProfileToolDlg::CProfileToolDlg(ui::DialogView& view, CProfileToolApp* app)
    : view_(view), app_(app), icon_(view.LoadAppIcon()) {}

int CProfileToolDlg::DoModal() { return view_.RunModal(*this); }

bool CProfileToolDlg::OnInitDialog() {
  if (view_.HasSystemMenu()) {
    view_.AppendSystemMenuSeparator();
    view_.AppendSystemMenuItem(IDM_ABOUTBOX, ui_text::kAboutMenuItem);
  }
  view_.SetIcon(icon_, true);
  view_.SetIcon(icon_, false);

  g_ownerWnd = view_.Handle();

  // A work folder that does not fit is refused like an unreadable one: every
  // path is built from it and none may be used cut short.
  unsigned length = platform::GetCurrentDirectoryA(kMaxPath, g_workDir);
  if (length == 0 || length >= kMaxPath) {
    g_workDir[0] = '\0';
    ShowMessage(ui_text::kNoCurrentDirectory, ui_text::kErrorCaption,
                platform::kMbIconError);
    view_.EndDialog(0);
    return true;
  }

  // A run killed mid-write left its temporary files; none runs now.
  RemoveLeftoverTemporaries();
  if (BackupGameProfiles(1) != 0) {
    ShowMessage(ui_text::kInitialBackupFailed, ui_text::kErrorCaption,
                platform::kMbIconError);
    view_.EndDialog(0);
  }

  // A state-file path that does not fit reads like a missing state file.
  int lastMode = 0;
  std::string statePath;
  if (FormatBounded(statePath, kMaxPath, "%s\\%s", g_workDir, kStateFile)) {
    lastMode = platform::GetPrivateProfileIntA(kMainSection, kLastSaveKey, 0,
                                               statePath.c_str());
  }
  view_.CheckRadioButton(IDC_ALLIED, IDC_RESTORE, ButtonOfMode(lastMode));
  return true;
}

void CProfileToolDlg::OnOK() {
  int checked = view_.GetCheckedRadioButton(IDC_ALLIED, IDC_RESTORE);
  for (const SwapChoice& choice : kSwapChoices) {
    if (choice.button != checked) continue;
    if (SwapProfiles(choice.mode) == 0) {
      ShowMessage(choice.success, ui_text::kNoticeCaption,
                  platform::kMbIconInformation);
    } else {
      ShowMessage(choice.failure, ui_text::kErrorCaption,
                  platform::kMbIconError);
    }
    return;
  }
}

void CProfileToolDlg::OnCancel() { view_.EndDialog(ui::kIdCancel); }

void CProfileToolDlg::OnReBackup() {
  if (SwapProfiles(Restore) != 0) {
    ShowMessage(ui_text::kReBackupRestoreFailed, ui_text::kErrorCaption,
                platform::kMbIconError);
    return;
  }
  // A state file that survives makes the backup below copy nothing and
  // still succeed, as it would on Windows.
  platform::remove(kStateFile);
  if (BackupGameProfiles(0) != 0) {
    ShowMessage(ui_text::kReBackupFailed, ui_text::kErrorCaption,
                platform::kMbIconError);
  } else {
    ShowMessage(ui_text::kReBackedUp, ui_text::kNoticeCaption,
                platform::kMbIconInformation);
  }
}

bool CProfileToolDlg::OnSysCommand(unsigned id, std::intptr_t /*lParam*/) {
  if ((id & 0xFFF0) != IDM_ABOUTBOX) return false;
  view_.RunAboutBox();
  return true;
}

bool CProfileToolDlg::OnCommand(unsigned id) {
  switch (id) {
    case ui::kIdOk:
      OnOK();
      return true;
    case ui::kIdCancel:
      OnCancel();
      return true;
    case IDC_REBACKUP:
      OnReBackup();
      return true;
    default:
      return app_ != nullptr && app_->OnCommand(id);
  }
}

CProfileToolDlg::IconOrigin CProfileToolDlg::MinimizedIconOrigin(
    int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2,
          (clientHeight - iconHeight + 1) / 2};
}

void CProfileToolDlg::ShowMessage(const char* text, const char* caption,
                                  unsigned style) {
  platform::MessageBoxA(view_.Handle(), text, caption, style);
}
