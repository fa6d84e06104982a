// The main dialog as a native Win32 dialog built from the IDD_MAIN template:
// its dialog procedure only routes messages to CProfileToolDlg.
#pragma once

#include <cstdint>

#include "install/messages.h"
#include "ui/dialog_view.h"

struct HINSTANCE__;
struct HWND__;

namespace win32_ui {

class Win32DialogView final : public ui::DialogView {
 public:
  explicit Win32DialogView(HINSTANCE__* instance) : instance_(instance) {}
  Win32DialogView(const Win32DialogView&) = delete;
  Win32DialogView& operator=(const Win32DialogView&) = delete;

  int RunModal(CProfileToolDlg& dialog) override;
  // The dialog's window, owner of the program's messages; null before the
  // dialog exists.
  HWND__* window() const { return window_; }
  IconHandle LoadAppIcon() override;
  void SetIcon(IconHandle icon, bool big) override;
  bool HasSystemMenu() const override;
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(unsigned command, const char* text) override;
  void CheckRadioButton(int first, int last, int checked) override;
  int GetCheckedRadioButton(int first, int last) const override;
  void EndDialog(int result) override;
  void RunAboutBox() override;

 private:
  // The dialog procedure hands each message to Route (WPARAM, LPARAM and
  // the result spelled without <windows.h>).
  friend class DialogProcedure;
  std::intptr_t Route(unsigned message, std::uintptr_t wParam,
                      std::intptr_t lParam);
  bool PaintMinimized();

  HINSTANCE__* instance_;
  HWND__* window_ = nullptr;
  CProfileToolDlg* dialog_ = nullptr;
};

// Shows the program's messages as Windows message boxes (one OK button),
// owned by the dialog's window unless a message has no owner.
class Win32Messages final : public Messages {
 public:
  explicit Win32Messages(const Win32DialogView& view) : view_(view) {}
  void Show(const Message& message) override;

 private:
  const Win32DialogView& view_;
};

}  // namespace win32_ui
