// Resource and command ids of the dialogs, shared by the dialog logic, both
// windows and the Win32 resource script (plain defines: rc reads this file).
#ifndef TOLVEX_UI_RESOURCE_IDS_H_
#define TOLVEX_UI_RESOURCE_IDS_H_

// Dialog templates, strings and the application icon.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN 102
#define IDR_MAINFRAME 128

// Controls of the main dialog. IDOK (1) is Swap and IDCANCEL (2) is Quit;
// the three radio buttons keep consecutive ids for CheckRadioButton.
#define IDC_ALLIED 1000
#define IDC_AXIS 1001
#define IDC_RESTORE 1002
#define IDC_REBACKUP 1005

// System-menu command of the About item; the low four bits of a system
// command are the system's own, so it is compared as (id & 0xFFF0).
#define IDM_ABOUTBOX 0x0010
// System-menu command of the item that takes in the kept profiles.
#define IDM_TAKEIN 0x0030

#endif  // TOLVEX_UI_RESOURCE_IDS_H_
