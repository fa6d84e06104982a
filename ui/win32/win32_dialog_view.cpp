// The Win32 main dialog and About box. Every rule lives in CProfileToolDlg;
// here messages become its calls and its calls become Win32 calls.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include "ui/win32/win32_dialog_view.h"

#include <windows.h>

#include <algorithm>

#include "ui/dialog_template.h"
#include "ui/profile_tool_dlg.h"
#include "ui/resource_ids.h"

namespace win32_ui {
namespace {

HICON AsIcon(ui::DialogView::IconHandle icon) {
  return static_cast<HICON>(const_cast<void*>(icon));
}

// Centres a dialog over its owner, or on its monitor's work area when it has
// none, as the dialog framework of the original program did: the templates
// say 0, 0, which would leave the window in a corner.
void CenterWindow(HWND window) {
  RECT frame, area;
  ::GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
  HWND owner = ::GetWindow(window, GW_OWNER);
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
    ::GetWindowRect(owner, &area);
  else
    area = monitor.rcWork;
  LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
  LONG x = area.left + (area.right - area.left - width) / 2;
  LONG y = area.top + (area.bottom - area.top - height) / 2;
  // Whole on the screen, title bar first.
  const RECT& work = monitor.rcWork;
  x = std::max(work.left, std::min(x, work.right - width));
  y = std::max(work.top, std::min(y, work.bottom - height));
  ::SetWindowPos(window, nullptr, x, y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam,
                           LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(window);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(window, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

class DialogProcedure {
 public:
  static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      ::SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
      reinterpret_cast<Win32DialogView*>(lParam)->window_ = window;
    }
    auto* view = reinterpret_cast<Win32DialogView*>(
        ::GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages that come before WM_INITDIALOG (the font, the frame) find no
    // view yet and get the default handling.
    return view ? view->Route(message, wParam, lParam) : FALSE;
  }
};

int Win32DialogView::RunModal(CProfileToolDlg& dialog) {
  dialog_ = &dialog;
  INT_PTR result =
      ::DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                        DialogProcedure::Proc, reinterpret_cast<LPARAM>(this));
  dialog_ = nullptr;
  window_ = nullptr;
  return static_cast<int>(result);
}

std::intptr_t Win32DialogView::Route(unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The dialog is still hidden here; DialogBoxParamA shows it only if
      // OnInitDialog did not end it.
      CenterWindow(window_);
      return dialog_->OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
      // Clicks, Enter (IDOK), Escape and the close box (IDCANCEL).
      if (HIWORD(wParam) == BN_CLICKED)
        return dialog_->OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
      return FALSE;
    case WM_SYSCOMMAND:
      return dialog_->OnSysCommand(static_cast<unsigned>(wParam), lParam)
                 ? TRUE
                 : FALSE;
    case WM_HELP:
      // F1: the help command, answered by the application object.
      return dialog_->OnCommand(ui::kIdHelp) ? TRUE : FALSE;
    case WM_PAINT:
      return PaintMinimized() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
      // One of the few messages whose dialog-procedure result is the answer
      // itself rather than TRUE or FALSE.
      return reinterpret_cast<INT_PTR>(AsIcon(dialog_->OnQueryDragIcon()));
    default:
      return FALSE;
  }
}

// Draws the icon centred in a minimised dialog; false leaves painting to the
// dialog manager.
bool Win32DialogView::PaintMinimized() {
  if (!::IsIconic(window_)) return false;
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(window_, &paint);
  ::SendMessageA(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  ::GetClientRect(window_, &client);
  CProfileToolDlg::IconOrigin origin = CProfileToolDlg::MinimizedIconOrigin(
      client.right - client.left, client.bottom - client.top,
      ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
  ::DrawIcon(dc, origin.x, origin.y, AsIcon(dialog_->OnQueryDragIcon()));
  ::EndPaint(window_, &paint);
  return true;
}

ui::DialogView::IconHandle Win32DialogView::LoadAppIcon() {
  // A shared resource icon: the system frees it with the program.
  return ::LoadIconA(instance_, MAKEINTRESOURCEA(IDR_MAINFRAME));
}

void Win32DialogView::SetIcon(IconHandle icon, bool big) {
  ::SendMessageA(window_, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(AsIcon(icon)));
}

bool Win32DialogView::HasSystemMenu() const {
  return ::GetSystemMenu(window_, FALSE) != nullptr;
}

void Win32DialogView::AppendSystemMenuSeparator() {
  ::AppendMenuA(::GetSystemMenu(window_, FALSE), MF_SEPARATOR, 0, nullptr);
}

void Win32DialogView::AppendSystemMenuItem(unsigned command, const char* text) {
  ::AppendMenuA(::GetSystemMenu(window_, FALSE), MF_STRING, command, text);
}

void Win32DialogView::CheckRadioButton(int first, int last, int checked) {
  ::CheckRadioButton(window_, first, last, checked);
}

int Win32DialogView::GetCheckedRadioButton(int first, int last) const {
  for (int id = first; id <= last; ++id)
    if (::IsDlgButtonChecked(window_, id) == BST_CHECKED) return id;
  return 0;
}

void Win32DialogView::EndDialog(int result) { ::EndDialog(window_, result); }

void Win32DialogView::RunAboutBox() {
  ::DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_ABOUTBOX), window_,
                    AboutProc, 0);
}

void Win32Messages::Show(const Message& message) {
  const UINT icon = message.kind == MessageKind::kError ? MB_ICONERROR
                    : message.kind == MessageKind::kWarning
                        ? MB_ICONWARNING
                        : MB_ICONINFORMATION;
  ::MessageBoxA(message.ownerless ? nullptr : view_.window(),
                message.text.c_str(), message.caption.c_str(), icon | MB_OK);
}

}  // namespace win32_ui
