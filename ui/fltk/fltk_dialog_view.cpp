// The FLTK main window. Every decision is the dialog's; this file only maps
// FLTK's events to the dialog's commands and its requests to widgets.
#include "ui/fltk/fltk_dialog_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>
// Xlib, which fl_draw.H brings, defines Status as a macro; the program's own
// Status is a class.
#undef Status

#include <cstdint>
#include <optional>
#include <string>

#include "ui/dialog_template.h"
#include "ui/fltk/dialog_keyboard.h"
#include "ui/fltk/modal_windows.h"
#include "ui/profile_tool_dlg.h"

namespace fltk_ui {
namespace {

// The line below the dialog's controls that names the game folder.
constexpr int kGameFolderHeight = 18;
// The menu's own command, beside the dialog's About (0x0010).
constexpr unsigned kChooseAnotherGame = 0x0020;
constexpr const char* kChooseAnotherGameText = "Choose another game...";

}  // namespace

// Adds what the window manager's system menu, the framework's F1 and the
// dialog manager give a Windows dialog: a right-click menu, the help key and
// the dialog's keyboard.
class FltkDialogView::MainWindow : public Fl_Double_Window {
 public:
  MainWindow(FltkDialogView& view, const PixelBox& size, const char* caption)
      : Fl_Double_Window(size.width, size.height, caption), view_(view) {}

  int handle(int event) override {
    // The focused control has had the key and left it (a button takes only
    // Space); the dialog's keys go no further, so that FLTK's own
    // navigation and shortcuts never see them.
    if (event == FL_KEYBOARD && view_.OnDialogKey()) return 1;
    if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
      view_.ShowContextMenu();
      return 1;
    }
    if (event == FL_SHORTCUT && Fl::event_key() == FL_F + 1) {
      view_.Command(ui::kIdHelp);
      return 1;
    }
    return Fl_Double_Window::handle(event);
  }

 private:
  FltkDialogView& view_;
};

FltkDialogView::FltkDialogView() {
  Fl_Group* previous = Fl_Group::current();
  Fl_Group::current(nullptr);
  PixelBox size = DialogPixels(ui::kMainDialog);
  const int dialogHeight = size.height;
  size.height += kGameFolderHeight;
  window_ = std::make_unique<MainWindow>(*this, size, ui::kMainDialog.caption);
  controls_ = BuildControls(ui::kMainDialog, icon_, OnButton, this);
  gameFolder_ = new Fl_Box(FL_THIN_UP_BOX, 0, dialogHeight, size.width,
                           kGameFolderHeight, nullptr);
  gameFolder_->labelsize(kFontSize);
  gameFolder_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  window_->end();
  window_->callback(OnClose, this);
  // The template's position: the top left corner of the screen.
  window_->position(ui::DialogUnitsToPixelsX(ui::kMainDialog.x),
                    ui::DialogUnitsToPixelsY(ui::kMainDialog.y));
  Fl_Group::current(previous);
  menu_.push_back(Fl_Menu_Item{});
}

FltkDialogView::~FltkDialogView() = default;

int FltkDialogView::RunModal(CProfileToolDlg& dialog) {
  dialog_ = &dialog;
  ended_ = false;
  result_ = 0;
  dialog.OnInitDialog();
  if (!ended_) {
    window_->show();
    while (!ended_ && window_->shown()) Fl::wait();
  }
  window_->hide();
  dialog_ = nullptr;
  return result_;
}

void FltkDialogView::SetIcon(IconHandle icon, bool /*big*/) {
  // X11 takes every size at once and picks; both calls name the same icon.
  const auto* app = static_cast<const AppIcon*>(icon);
  const Fl_RGB_Image* sizes[] = {app->large.get(), app->small.get()};
  window_->icons(sizes, 2);
}

void FltkDialogView::AppendSystemMenuSeparator() { separatorPending_ = true; }

void FltkDialogView::AppendSystemMenuItem(unsigned command, const char* text) {
  // FLTK draws a divider below an item, so a separator with nothing above
  // it has nothing to mark.
  if (separatorPending_ && menu_.size() > 1) {
    menu_[menu_.size() - 2].flags |= FL_MENU_DIVIDER;
  }
  separatorPending_ = false;
  Fl_Menu_Item item{};
  item.text = text;
  item.user_data_ =
      reinterpret_cast<void*>(static_cast<std::intptr_t>(command));
  item.labelsize_ = kFontSize + 2;
  menu_.insert(menu_.end() - 1, item);
}

void FltkDialogView::CheckRadioButton(int first, int last, int checked) {
  for (const BuiltControl& control : controls_) {
    if (control.id < first || control.id > last) continue;
    static_cast<Fl_Button*>(control.widget)->value(control.id == checked);
  }
}

int FltkDialogView::GetCheckedRadioButton(int first, int last) const {
  for (const BuiltControl& control : controls_) {
    if (control.id < first || control.id > last) continue;
    if (static_cast<Fl_Button*>(control.widget)->value()) return control.id;
  }
  return 0;
}

void FltkDialogView::EndDialog(int result) {
  ended_ = true;
  result_ = result;
  window_->hide();
}

void FltkDialogView::RunAboutBox() { RunAboutWindow(window_.get(), icon_); }

Fl_Window* FltkDialogView::window() const { return window_.get(); }

void FltkDialogView::ShowGameFolder(const std::string& folder) {
  // The home folder as "~"; the whole path in the tooltip.
  const std::string shown = HomeAsTilde(folder);
  gameFolderTooltip_ = "Game: " + shown;
  // A long path loses its first folders ("Game: .../Microsoft Games/CFS2")
  // until it fits the line.
  fl_font(FL_HELVETICA, kFontSize);
  const double room = gameFolder_->w() - 8;
  gameFolderText_ = gameFolderTooltip_;
  std::string rest = shown;
  while (fl_width(gameFolderText_.c_str()) > room) {
    const std::size_t slash = rest.find('/', 1);
    if (slash == std::string::npos) break;
    rest = rest.substr(slash + 1);
    gameFolderText_ = "Game: .../" + rest;
  }
  gameFolder_->label(gameFolderText_.c_str());
  gameFolder_->tooltip(gameFolderTooltip_.c_str());
}

void FltkDialogView::OnButton(Fl_Widget* widget, void* view) {
  auto* self = static_cast<FltkDialogView*>(view);
  self->Command(static_cast<unsigned>(self->IdOf(widget)));
}

// The close box and Escape: Quit.
void FltkDialogView::OnClose(Fl_Widget*, void* view) {
  static_cast<FltkDialogView*>(view)->Command(ui::kIdCancel);
}

void FltkDialogView::Command(unsigned id) {
  if (dialog_ != nullptr) dialog_->OnCommand(id);
}

namespace {

// The dialog key of FLTK's current key event, if it is one. Keys held with
// Ctrl, Alt or Meta belong to the window manager or to shortcuts.
std::optional<DialogKey> CurrentDialogKey() {
  if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) return std::nullopt;
  bool shift = (Fl::event_state() & FL_SHIFT) != 0;
  switch (Fl::event_key()) {
    case FL_Tab:
      return shift ? DialogKey::kShiftTab : DialogKey::kTab;
    case FL_Up:
      return DialogKey::kUp;
    case FL_Down:
      return DialogKey::kDown;
    case FL_Left:
      return DialogKey::kLeft;
    case FL_Right:
      return DialogKey::kRight;
    case FL_Enter:
    case FL_KP_Enter:
      return DialogKey::kEnter;
    case FL_Escape:
      return DialogKey::kEscape;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool FltkDialogView::OnDialogKey() {
  std::optional<DialogKey> key = CurrentDialogKey();
  if (!key) return false;
  int focused = -1;
  int checked = -1;
  for (int i = 0; i < static_cast<int>(controls_.size()); ++i) {
    Fl_Widget* widget = controls_[i].widget;
    if (widget == Fl::focus()) focused = i;
    if (ui::kMainDialog.controls[i].kind == ui::ControlKind::kRadioButton &&
        static_cast<Fl_Button*>(widget)->value())
      checked = i;
  }
  KeyAction action = ActOnKey(ui::kMainDialog, focused, checked, *key);
  switch (action.kind) {
    case KeyAction::Kind::kNone:
      break;
    case KeyAction::Kind::kFocus: {
      Fl_Widget* widget = controls_[action.control].widget;
      widget->take_focus();
      if (action.check) static_cast<Fl_Button*>(widget)->setonly();
      break;
    }
    case KeyAction::Kind::kPress:
      static_cast<PushButton*>(controls_[action.control].widget)->Press();
      break;
    case KeyAction::Kind::kCancel:
      Command(ui::kIdCancel);
      break;
  }
  return true;
}

void FltkDialogView::ShowContextMenu() {
  if (dialog_ == nullptr) return;
  // The dialog's items, then the window's own below a divider.
  std::vector<Fl_Menu_Item> items(menu_.begin(), menu_.end() - 1);
  if (!items.empty()) items.back().flags |= FL_MENU_DIVIDER;
  Fl_Menu_Item another{};
  another.text = kChooseAnotherGameText;
  another.user_data_ =
      reinterpret_cast<void*>(static_cast<std::intptr_t>(kChooseAnotherGame));
  another.labelsize_ = kFontSize + 2;
  items.push_back(another);
  items.push_back(Fl_Menu_Item{});
  const Fl_Menu_Item* chosen =
      items.front().popup(Fl::event_x(), Fl::event_y());
  if (chosen == nullptr) return;
  const auto command = static_cast<unsigned>(chosen->argument());
  if (command == kChooseAnotherGame) {
    anotherGameChosen_ = true;
    EndDialog(ui::kIdCancel);
    return;
  }
  dialog_->OnSysCommand(command, 0);
}

int FltkDialogView::IdOf(const Fl_Widget* widget) const {
  for (const BuiltControl& control : controls_) {
    if (control.widget == widget) return control.id;
  }
  return 0;
}

}  // namespace fltk_ui
