// A DialogView for tests, and the messages sink of its program: records, in
// one log, what a player would see (the messages with their owners, the
// window appearing, the checked radio button, the About box) and plays a
// script of clicks once it is shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "install/messages.h"
#include "ui/dialog_view.h"

class FakeDialogView final : public ui::DialogView, public Messages {
 public:
  // One thing the player does while the window is shown.
  using Step = std::function<void(FakeDialogView& view, CProfileToolDlg&)>;

  FakeDialogView() = default;
  FakeDialogView(const FakeDialogView&) = delete;
  FakeDialogView& operator=(const FakeDialogView&) = delete;

  int RunModal(CProfileToolDlg& dialog) override;
  IconHandle LoadAppIcon() override { return &icon_; }
  void SetIcon(IconHandle icon, bool big) override;
  bool HasSystemMenu() const override { return hasSystemMenu; }
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(unsigned command, const char* text) override;
  void CheckRadioButton(int first, int last, int checked) override;
  int GetCheckedRadioButton(int first, int last) const override;
  void EndDialog(int result) override;
  void RunAboutBox() override;
  void Show(const Message& message) override;

  // Steps for the script: click a radio button; press a button (its
  // command); anything else the test needs between presses.
  static Step Choose(int radioButton);
  static Step Press(unsigned command);

  std::vector<Step> script;
  bool hasSystemMenu = true;

  // "show", "end N", "check ID", "about", and each message as
  // "Caption: text [owner]" with owner dialog, none or other.
  std::vector<std::string> log;
  std::vector<std::string> systemMenu;  // "-" or "ID text"
  std::vector<std::string> icons;       // "big" or "small", when it is ours
  bool ended = false;

 private:
  int icon_ = 0;
  int checked_ = 0;
  int result_ = 0;
};
