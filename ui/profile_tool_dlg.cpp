// The main dialog's handlers: each turns a window event into one call of
// the application's logic, which shows its own messages.
#include "ui/profile_tool_dlg.h"

#include <optional>

#include "app/texts.h"
#include "install/layout.h"
#include "ui/dialog_template.h"
#include "ui/profile_tool_app.h"

namespace {

// Pairs a radio button with the mode that Swap applies when it is checked.
struct SwapChoice {
  int button;
  ProfileMode mode;
};

// OnOK looks the checked button up here; a checked id missing from the table, such as 0 when no
// button is checked, swaps nothing.
constexpr SwapChoice kSwapChoices[] = {
    {IDC_ALLIED, AlliedFriendly},
    {IDC_AXIS, AxisFriendly},
    {IDC_RESTORE, Restore},
};

// The radio button that shows the last mode written to the state file; a
// missing or unknown value shows as the restore choice.
int ButtonOfMode(std::optional<ProfileMode> mode) {
  // No recorded mode (nullopt) falls to the restore button, as an unknown value does.
  switch (mode.value_or(Restore)) {
    case AlliedFriendly:
      return IDC_ALLIED;
    case AxisFriendly:
      return IDC_AXIS;
    default:
      return IDC_RESTORE;
  }
}

}  // namespace

// The icon is loaded before the window exists; OnInitDialog sets it and the minimised paint and
// drag icon reuse the same handle.
CProfileToolDlg::CProfileToolDlg(ui::DialogView& view, ProfileTool& tool,
                                 std::optional<std::string> workFolder,
                                 CProfileToolApp* app)
    : view_(view),
      tool_(tool),
      workFolder_(std::move(workFolder)),
      app_(app),
      icon_(view.LoadAppIcon()) {}

int CProfileToolDlg::DoModal() { return view_.RunModal(*this); }

bool CProfileToolDlg::OnInitDialog() {
  // The menu items are added only when the window has a system menu.
  if (view_.HasSystemMenu()) {
    view_.AppendSystemMenuSeparator();
    view_.AppendSystemMenuItem(IDM_TAKEIN, app_text::kTakeInMenuItem);
    view_.AppendSystemMenuItem(IDM_ABOUTBOX, app_text::kAboutMenuItem);
  }
  view_.SetIcon(icon_, true);
  view_.SetIcon(icon_, false);

  // Without a work folder or lock, the dialog ends at once and no radio button is checked; after a
  // failed backup it ends too, but the last mode is still checked.
  switch (tool_.Start(workFolder_, ProfileTool::StartCheck::kCompareFiles)) {
    case ProfileTool::StartResult::kNoWorkFolder:
    case ProfileTool::StartResult::kNotLocked:
      view_.EndDialog(0);
      return true;
    case ProfileTool::StartResult::kBackupFailed:
      // The last mode is still shown before the dialog closes.
      view_.EndDialog(0);
      break;
    case ProfileTool::StartResult::kStarted:
      break;
  }
  // The range relies on IDC_ALLIED to IDC_RESTORE being consecutive ids (1000 to 1002).
  view_.CheckRadioButton(IDC_ALLIED, IDC_RESTORE,
                         ButtonOfMode(tool_.LastMode()));
  return true;
}

void CProfileToolDlg::OnOK() {
  int checked = view_.GetCheckedRadioButton(IDC_ALLIED, IDC_RESTORE);
  for (const SwapChoice& choice : kSwapChoices) {
    if (choice.button != checked) continue;
    tool_.Swap(choice.mode);
    return;
  }
}

void CProfileToolDlg::OnCancel() { view_.EndDialog(ui::kIdCancel); }

void CProfileToolDlg::OnReBackup() { tool_.ReBackup(); }

bool CProfileToolDlg::OnSysCommand(unsigned id, std::intptr_t /*lParam*/) {
  // For example, 0x0013 & 0xFFF0 gives 0x0010 and matches IDM_ABOUTBOX.
  switch (id & 0xFFF0) {
    case IDM_ABOUTBOX:
      view_.RunAboutBox();
      return true;
    case IDM_TAKEIN:
      tool_.TakeIn();
      return true;
    default:
      return false;
  }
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
      // The application object answers only the help command; with no app, nothing else is
      // handled.
      return app_ != nullptr && app_->OnCommand(id);
  }
}

CProfileToolDlg::IconOrigin CProfileToolDlg::MinimizedIconOrigin(
    int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  // For example, a 33-pixel client and a 32-pixel icon give (33 - 32 + 1) / 2 = 1; a 32-pixel
  // client gives 0.
  return {(clientWidth - iconWidth + 1) / 2,
          (clientHeight - iconHeight + 1) / 2};
}
