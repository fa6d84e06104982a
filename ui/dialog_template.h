// The two dialog templates (controls, texts, places in dialog units) from
// which the windows build their controls, and the unit-to-pixel conversion.
#pragma once

#include <span>

#include "app/texts.h"
#include "ui/resource_ids.h"

namespace ui {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;
// The framework's help command (F1); the application object handles it.
inline constexpr unsigned kIdHelp = 0xE146;

enum class ControlKind {
  kDefaultButton,  // pressed by Enter
  kButton,
  kRadioButton,  // automatic: a click checks it and clears the others
  kGroupBox,
  kIcon,  // the application icon
  kText,
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;  // dialog units
  bool tabStop;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int x, y, width, height;                    // dialog units
  std::span<const ControlTemplate> controls;  // in tab order
};

// Dialog units of the template's font (MS Sans Serif 8, base units 6 x 13).
constexpr int DialogUnitsToPixelsX(int units) { return units * 6 / 4; }
constexpr int DialogUnitsToPixelsY(int units) { return units * 13 / 8; }

inline constexpr ControlTemplate kMainControls[] = {
    {kIdOk, ControlKind::kDefaultButton, app_text::kSwapLabel, 120, 12, 50, 12,
     true},
    {kIdCancel, ControlKind::kButton, app_text::kQuitLabel, 120, 60, 50, 12,
     true},
    {IDC_ALLIED, ControlKind::kRadioButton, app_text::kAlliedLabel, 16, 20, 71,
     10, false},
    {kIdStatic, ControlKind::kGroupBox, app_text::kAllegianceLabel, 8, 8, 100,
     64, false},
    {IDC_AXIS, ControlKind::kRadioButton, app_text::kAxisLabel, 16, 36, 85, 10,
     false},
    {IDC_RESTORE, ControlKind::kRadioButton, app_text::kRestoreLabel, 16, 52,
     57, 10, false},
    {IDC_REBACKUP, ControlKind::kButton, app_text::kReBackupLabel, 120, 36, 50,
     12, true},
};

inline constexpr DialogTemplate kMainDialog = {
    IDD_MAIN, app_text::kMainCaption, 0, 0, 180, 85, kMainControls};

inline constexpr ControlTemplate kAboutControls[] = {
    {IDR_MAINFRAME, ControlKind::kIcon, nullptr, 11, 17, 20, 20, false},
    {kIdStatic, ControlKind::kText, app_text::kAboutVersion, 40, 10, 119, 8,
     false},
    {kIdStatic, ControlKind::kText, app_text::kAboutSecondLine, 40, 25, 119, 8,
     false},
    {kIdOk, ControlKind::kDefaultButton, app_text::kOkLabel, 178, 7, 50, 14,
     true},
};

// No position of its own: it opens centred over the main dialog.
inline constexpr DialogTemplate kAboutDialog = {
    IDD_ABOUTBOX, app_text::kAboutCaption, 0, 0, 235, 55, kAboutControls};

}  // namespace ui
