// FLTK widgets built from the dialog templates: places in pixels, the
// template's look (group box, default button), and the application icon.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_RGB_Image.H>
#include <memory>
#include <vector>

#include "ui/dialog_template.h"

namespace fltk_ui {

// A sans-serif size at which every template label fits its control.
inline constexpr int kFontSize = 10;

struct PixelBox {
  int x, y, width, height;
};
PixelBox ToPixels(const ui::ControlTemplate& control);

// A frame with its label set into the top line, as Windows draws a group
// box. Only a frame: as in the template, the radio buttons inside it are the
// window's own children (one radio group) and keep the template's tab order.
class GroupFrame : public Fl_Box {
 public:
  GroupFrame(int x, int y, int width, int height, const char* label);

 protected:
  void draw() override;
};

// A push button that the keyboard can press as a click would: drawn down
// for a moment, then its callback.
class PushButton : public Fl_Button {
 public:
  PushButton(int x, int y, int width, int height, const char* label);
  void Press();
};

// The button that Enter presses when no other push button has the focus;
// drawn with the darker outline of a default button.
class DefaultButton : public PushButton {
 public:
  DefaultButton(int x, int y, int width, int height, const char* label);
  int handle(int event) override;

 protected:
  void draw() override;
};

// The application icon in its two sizes, made from our own drawings.
struct AppIcon {
  AppIcon();
  std::unique_ptr<Fl_RGB_Image> large;  // 32 x 32
  std::unique_ptr<Fl_RGB_Image> small;  // 16 x 16
};

struct BuiltControl {
  int id;
  Fl_Widget* widget;  // owned by the window
};

// Builds the template's controls into the current group, in template (tab)
// order. Push buttons are PushButtons and call `callback` with `data`; those
// without a tab stop take no keyboard focus, nor do frames, icons and texts.
// Radio buttons take it (their group is one tab stop: see dialog_keyboard.h).
std::vector<BuiltControl> BuildControls(const ui::DialogTemplate& dialog,
                                        const AppIcon& icon,
                                        Fl_Callback* callback, void* data);

// The window's size in pixels.
PixelBox DialogPixels(const ui::DialogTemplate& dialog);

}  // namespace fltk_ui
