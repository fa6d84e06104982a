// Application object of both dialog programs.
#include "ui/profile_tool_app.h"

#include "ui/dialog_template.h"
#include "ui/profile_tool_dlg.h"

bool CProfileToolApp::InitInstance() {
  // Three-dimensional controls are the default on every system we run on.
  CProfileToolDlg dialog(view_, tool_, workFolder_, this);
  mainWnd_ = &dialog;
  dialogResult_ = dialog.DoModal();
  mainWnd_ = nullptr;
  return false;
}

bool CProfileToolApp::OnCommand(unsigned id) {
  if (id != ui::kIdHelp) return false;
  OnHelp();
  return true;
}

void CProfileToolApp::OnHelp() { view_.RunAboutBox(); }
