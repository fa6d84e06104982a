// The recording view of the dialog tests.
#include "fake_dialog_view.h"

#include "ui/profile_tool_dlg.h"

void FakeDialogView::Show(const Message& message) {
  std::string who = message.ownerless ? "none" : "dialog";
  std::string icon =
      message.kind == MessageKind::kError ? "error" : "information";
  log.push_back(message.caption + ": " + message.text + " [" + who + ", " +
                icon + "]");
}

// Runs OnInitDialog first; if that already called EndDialog (a failed start), it returns before
// logging "show" or playing any step. Otherwise it plays the script in order and stops after the
// step that ends the dialog, so later steps never run. It returns the EndDialog result, or 0.
int FakeDialogView::RunModal(CProfileToolDlg& dialog) {
  ended = false;
  result_ = 0;
  dialog.OnInitDialog();
  if (ended) return result_;
  log.push_back("show");
  for (Step& step : script) {
    step(*this, dialog);
    if (ended) break;
  }
  return result_;
}

void FakeDialogView::SetIcon(IconHandle icon, bool big) {
  // Only the handle LoadAppIcon gives out is recorded, so icons from elsewhere leave no entry.
  if (icon == &icon_) icons.push_back(big ? "big" : "small");
}

void FakeDialogView::AppendSystemMenuSeparator() { systemMenu.push_back("-"); }

void FakeDialogView::AppendSystemMenuItem(unsigned command, const char* text) {
  systemMenu.push_back(std::to_string(command) + " " + text);
}

void FakeDialogView::CheckRadioButton(int first, int last, int checked) {
  log.push_back("check " + std::to_string(checked));
  // Every request is logged, but an id outside first..last leaves the previous choice checked.
  if (checked >= first && checked <= last) checked_ = checked;
}

int FakeDialogView::GetCheckedRadioButton(int first, int last) const {
  return checked_ >= first && checked_ <= last ? checked_ : 0;
}

void FakeDialogView::EndDialog(int result) {
  log.push_back("end " + std::to_string(result));
  ended = true;
  result_ = result;
}

void FakeDialogView::RunAboutBox() { log.push_back("about"); }

FakeDialogView::Step FakeDialogView::Choose(int radioButton) {
  return [radioButton](FakeDialogView& view, CProfileToolDlg&) {
    // A click sets the choice without a log line. A value outside any range, such as 0, reads back
    // as no choice.
    view.checked_ = radioButton;
  };
}

FakeDialogView::Step FakeDialogView::Press(unsigned command) {
  return [command](FakeDialogView&, CProfileToolDlg& dialog) {
    dialog.OnCommand(command);
  };
}
