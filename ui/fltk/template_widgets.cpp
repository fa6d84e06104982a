// Turning the dialog templates into FLTK widgets.
#include "ui/fltk/template_widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Radio_Round_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "ui/fltk/icons/tolvex_16.xpm"
#include "ui/fltk/icons/tolvex_32.xpm"

namespace fltk_ui {

PixelBox ToPixels(const ui::ControlTemplate& control) {
  return {ui::DialogUnitsToPixelsX(control.x),
          ui::DialogUnitsToPixelsY(control.y),
          ui::DialogUnitsToPixelsX(control.width),
          ui::DialogUnitsToPixelsY(control.height)};
}

PixelBox DialogPixels(const ui::DialogTemplate& dialog) {
  return {0, 0, ui::DialogUnitsToPixelsX(dialog.width),
          ui::DialogUnitsToPixelsY(dialog.height)};
}

// The label is aligned inside the top-left, but draw() below paints the label itself rather than
// leaving it to FLTK.
GroupFrame::GroupFrame(int x, int y, int width, int height, const char* label)
    : Fl_Box(FL_NO_BOX, x, y, width, height, label) {
  align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
}

void GroupFrame::draw() {
  fl_font(labelfont(), labelsize());
  int textHeight = fl_height();
  // The top line runs through the middle of the label's height; with a text height of 14, top is
  // y()+7 and the frame is h()-8 pixels tall.
  int top = y() + textHeight / 2;
  fl_color(FL_DARK3);
  // A dark rectangle, then a light one offset by one pixel, gives the frame its etched double
  // line.
  fl_rect(x(), top, w() - 1, h() - (top - y()) - 1);
  fl_color(FL_LIGHT2);
  fl_rect(x() + 1, top + 1, w() - 1, h() - (top - y()) - 1);
  // The label interrupts the top line.
  int textX = x() + 6;
  int textWidth = static_cast<int>(fl_width(label())) + 4;
  // The label's strip is filled with the parent's colour, or the frame's own when it has no
  // parent, so the top line stops either side of the text.
  fl_color(parent() ? parent()->color() : color());
  fl_rectf(textX, y(), textWidth, textHeight);
  fl_color(labelcolor());
  // The baseline sits at the strip's height less the font's descent, so the text fills the strip
  // just cleared.
  fl_draw(label(), textX + 2, y() + textHeight - fl_descent());
}

PushButton::PushButton(int x, int y, int width, int height, const char* label)
    : Fl_Button(x, y, width, height, label) {}

// simulate_key_action shows the button pressed, then the callback runs as it would for a click.
void PushButton::Press() {
  simulate_key_action();
  do_callback();
}

DefaultButton::DefaultButton(int x, int y, int width, int height,
                             const char* label)
    : PushButton(x, y, width, height, label) {}

// A window whose focused widget leaves Enter unused offers it as a shortcut.
int DefaultButton::handle(int event) {
  // Enter and keypad Enter reach the default button as FL_SHORTCUT; returning 1 consumes the key,
  // and every other event is handled as for a plain push button.
  if (event == FL_SHORTCUT &&
      (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    Press();
    return 1;
  }
  return PushButton::handle(event);
}

void DefaultButton::draw() {
  PushButton::draw();
  // The black outline marks the default button, as Enter's target.
  fl_color(FL_BLACK);
  fl_rect(x(), y(), w(), h());
}

AppIcon::AppIcon() {
  Fl_Pixmap large32(kTolvexIcon32);
  Fl_Pixmap small16(kTolvexIcon16);
  // Transparent pixels of each pixmap are filled with FL_GRAY in the RGB image.
  large = std::make_unique<Fl_RGB_Image>(&large32, FL_GRAY);
  small = std::make_unique<Fl_RGB_Image>(&small16, FL_GRAY);
}

// Each widget is made with new into the group under construction, which owns it; the result pairs
// each template id with its widget, in template order.
std::vector<BuiltControl> BuildControls(const ui::DialogTemplate& dialog,
                                        const AppIcon& icon,
                                        Fl_Callback* callback, void* data) {
  std::vector<BuiltControl> built;
  for (const ui::ControlTemplate& control : dialog.controls) {
    PixelBox box = ToPixels(control);
    Fl_Widget* widget = nullptr;
    switch (control.kind) {
      case ui::ControlKind::kDefaultButton:
        widget = new DefaultButton(box.x, box.y, box.width, box.height,
                                   control.text);
        break;
      case ui::ControlKind::kButton:
        widget =
            new PushButton(box.x, box.y, box.width, box.height, control.text);
        break;
      case ui::ControlKind::kRadioButton:
        widget = new Fl_Radio_Round_Button(box.x, box.y, box.width, box.height,
                                           control.text);
        break;
      case ui::ControlKind::kGroupBox:
        widget =
            new GroupFrame(box.x, box.y, box.width, box.height, control.text);
        break;
      case ui::ControlKind::kIcon: {
        auto* picture = new Fl_Box(box.x, box.y, box.width, box.height);
        picture->image(icon.large.get());
        picture->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        widget = picture;
        break;
      }
      case ui::ControlKind::kText:
        widget = new Fl_Box(box.x, box.y, box.width, box.height, control.text);
        widget->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        break;
    }
    widget->labelsize(kFontSize);
    // Radio buttons keep the focus box even without a tab stop; other controls without one lose
    // it.
    if (!control.tabStop && control.kind != ui::ControlKind::kRadioButton)
      widget->clear_visible_focus();
    // Only push buttons get the callback; radio buttons, frames, icons and text get none.
    if (control.kind == ui::ControlKind::kDefaultButton ||
        control.kind == ui::ControlKind::kButton) {
      widget->callback(callback, data);
    }
    built.push_back({control.id, widget});
  }
  return built;
}

}  // namespace fltk_ui
