// Message and About windows, each run in its own modal loop.
#include "ui/fltk/modal_windows.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace fltk_ui {
namespace {

constexpr int kMessageFontSize = 12;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kOkWidth = 75;
constexpr int kOkHeight = 23;

// The sign of a message box, by the message's kind: a red round sign with a
// cross for an error, a yellow triangle with "!" for a warning, a blue round
// "i" for a notice, as Windows marks its message boxes.
class MessageSign : public Fl_Widget {
 public:
  MessageSign(int x, int y, MessageKind kind)
      : Fl_Widget(x, y, kIconSize, kIconSize), kind_(kind) {}

 protected:
  void draw() override {
    const int cx = x() + w() / 2;
    const int cy = y() + h() / 2;
    switch (kind_) {
      case MessageKind::kError:
        fl_color(fl_rgb_color(200, 30, 30));
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
        fl_line(cx - 7, cy - 7, cx + 7, cy + 7);
        fl_line(cx - 7, cy + 7, cx + 7, cy - 7);
        fl_line_style(0);
        break;
      case MessageKind::kWarning:
        fl_color(fl_rgb_color(245, 190, 20));
        fl_polygon(cx, y() + 1, x() + w() - 1, y() + h() - 2, x(),
                   y() + h() - 2);
        fl_color(fl_rgb_color(40, 40, 40));
        fl_rectf(cx - 2, y() + 10, 5, 12);
        fl_rectf(cx - 2, y() + 24, 5, 4);
        break;
      case MessageKind::kNotice:
        fl_color(fl_rgb_color(40, 100, 200));
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_pie(cx - 2, cy - 11, 5, 5, 0, 360);
        fl_rectf(cx - 2, cy - 3, 5, 14);
        break;
    }
  }

 private:
  MessageKind kind_;
};

// The message, drawn as plain text: no "@" symbols, no "&" shortcuts.
class MessageText : public Fl_Widget {
 public:
  MessageText(int x, int y, int width, int height, std::string text)
      : Fl_Widget(x, y, width, height), text_(std::move(text)) {}

 protected:
  void draw() override {
    fl_font(FL_HELVETICA, kMessageFontSize);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(text_.c_str(), x(), y(), w(), h(),
            FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
  }

 private:
  std::string text_;
};

void HideWindow(Fl_Widget* widget, void*) {
  Fl_Window* window =
      widget->as_window() ? widget->as_window() : widget->window();
  window->hide();
}

void CentreOver(Fl_Window& window, Fl_Window* owner) {
  int x, y, width, height;
  if (owner != nullptr && owner->shown()) {
    x = owner->x();
    y = owner->y();
    width = owner->w();
    height = owner->h();
  } else {
    Fl::screen_xywh(x, y, width, height);
  }
  window.position(x + (width - window.w()) / 2, y + (height - window.h()) / 2);
}

// A message box or About box offers neither minimize nor maximize, as on
// Windows: a dialog window, whose Motif hints allow moving and closing only.
// FLTK's own hints for a modal window still allow minimizing.
void MarkAsDialog(Fl_Window& window) {
#if defined(__linux__) || defined(__unix__)
  if (fl_display == nullptr || !window.shown()) return;
  const Window xid = fl_xid(&window);
  const Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog =
      XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  // flags: functions and decorations; functions: move (4) and close (32);
  // decorations: border (2), title (8) and window menu (16).
  const long hints[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
  const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(fl_display);
#else
  (void)window;
#endif
}

// Runs `window` modally until it is hidden.
void RunDialogWindow(Fl_Window& window) {
  window.set_modal();
  window.show();
  MarkAsDialog(window);
  while (window.shown()) Fl::wait();
}

}  // namespace

void RunMessageWindow(Fl_Window* owner, const std::string& text,
                      const std::string& caption, MessageKind kind) {
  fl_font(FL_HELVETICA, kMessageFontSize);
  int textWidth = 0;
  int textHeight = 0;
  fl_measure(text.c_str(), textWidth, textHeight, 0);
  // A long line (a hint, a long path) is wrapped, as a Windows message box
  // wraps it, rather than run off the screen.
  constexpr int kWidestText = 520;
  if (textWidth > kWidestText) {
    textWidth = kWidestText;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
  }
  int bodyHeight = std::max(kIconSize, textHeight);
  int width = std::max(kMargin + kIconSize + kMargin + textWidth + 2 * kMargin,
                       kOkWidth + 2 * kMargin);
  int height = kMargin + bodyHeight + kMargin + kOkHeight + kMargin;

  Fl_Group* previous = Fl_Group::current();
  Fl_Group::current(nullptr);
  Fl_Double_Window window(width, height);
  window.copy_label(caption.c_str());
  new MessageSign(kMargin, kMargin + (bodyHeight - kIconSize) / 2, kind);
  new MessageText(2 * kMargin + kIconSize,
                  kMargin + (bodyHeight - textHeight) / 2, textWidth,
                  textHeight, text);
  auto* ok =
      new DefaultButton((width - kOkWidth) / 2, height - kMargin - kOkHeight,
                        kOkWidth, kOkHeight, "OK");
  ok->labelsize(kMessageFontSize);
  ok->callback(HideWindow);
  window.end();
  window.callback(HideWindow);
  Fl_Group::current(previous);

  CentreOver(window, owner);
  RunDialogWindow(window);
}

std::string HomeAsTilde(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') return path;
  const std::string prefix = std::string(home) + "/";
  return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

GameChoice RunGamesWindow(const std::vector<std::filesystem::path>& games) {
  // Each game as the player knows it: the home folder as "~". The window is
  // as wide as the longest, within the screen.
  std::vector<std::string> shown;
  fl_font(FL_HELVETICA, kMessageFontSize);
  int widest = 0;
  for (const std::filesystem::path& game : games) {
    std::string name = HomeAsTilde(game.string());
    widest = std::max(widest, static_cast<int>(fl_width(name.c_str())));
    shown.push_back(std::move(name));
  }
  int screenX, screenY, screenWidth, screenHeight;
  Fl::screen_xywh(screenX, screenY, screenWidth, screenHeight);
  const int kWidth = std::clamp(widest + 2 * kMargin + 24, 480,
                                std::max(480, screenWidth - 40));
  constexpr int kListHeight = 110;
  constexpr int kButtonWidth = 120;
  const int height = kMargin + 20 + kListHeight + kMargin + kOkHeight + kMargin;
  GameChoice choice;

  Fl_Group* previous = Fl_Group::current();
  Fl_Group::current(nullptr);
  Fl_Double_Window window(kWidth, height, "Choose your game");
  auto* text =
      new Fl_Box(kMargin, kMargin, kWidth - 2 * kMargin, 20,
                 games.size() == 1 ? "tolvex found this game. Work on it?"
                                   : "tolvex found these games. Which one?");
  text->labelsize(kMessageFontSize);
  text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  auto* list = new Fl_Hold_Browser(kMargin, kMargin + 20, kWidth - 2 * kMargin,
                                   kListHeight);
  // Folder names are shown as they are: "@" starts no formatting.
  list->format_char(0);
  list->textsize(kMessageFontSize);
  for (const std::string& name : shown) list->add(name.c_str());
  list->select(1);
  const int buttonsY = height - kMargin - kOkHeight;
  auto* use = new DefaultButton(kWidth - 3 * (kButtonWidth + kMargin), buttonsY,
                                kButtonWidth, kOkHeight, "Use this game");
  auto* other = new PushButton(kWidth - 2 * (kButtonWidth + kMargin), buttonsY,
                               kButtonWidth, kOkHeight, "Another folder...");
  auto* cancel = new PushButton(kWidth - (kButtonWidth + kMargin), buttonsY,
                                kButtonWidth, kOkHeight, "Cancel");
  for (Fl_Widget* button :
       std::initializer_list<Fl_Widget*>{use, other, cancel})
    button->labelsize(kMessageFontSize);
  struct Pressed {
    GameChoice* choice;
    GameChoice::Answer answer;
    Fl_Hold_Browser* list;
  };
  Pressed pressedUse{&choice, GameChoice::Answer::kChosen, list};
  Pressed pressedOther{&choice, GameChoice::Answer::kAnotherFolder, list};
  Pressed pressedCancel{&choice, GameChoice::Answer::kCancel, list};
  auto press = [](Fl_Widget* widget, void* data) {
    auto* pressed = static_cast<Pressed*>(data);
    pressed->choice->answer = pressed->answer;
    const int line = pressed->list->value();
    pressed->choice->index = line > 0 ? static_cast<std::size_t>(line - 1) : 0;
    HideWindow(widget, nullptr);
  };
  use->callback(press, &pressedUse);
  other->callback(press, &pressedOther);
  cancel->callback(press, &pressedCancel);
  window.end();
  window.callback(press, &pressedCancel);
  Fl_Group::current(previous);

  CentreOver(window, nullptr);
  RunDialogWindow(window);
  return choice;
}

void RunAboutWindow(Fl_Window* owner, const AppIcon& icon) {
  PixelBox size = DialogPixels(ui::kAboutDialog);
  Fl_Group* previous = Fl_Group::current();
  Fl_Group::current(nullptr);
  Fl_Double_Window window(size.width, size.height, ui::kAboutDialog.caption);
  BuildControls(ui::kAboutDialog, icon, HideWindow, nullptr);
  window.end();
  window.callback(HideWindow);
  Fl_Group::current(previous);

  CentreOver(window, owner);
  RunDialogWindow(window);
}

}  // namespace fltk_ui
