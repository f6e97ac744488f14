/*
 * A push button that arms on a left press or a space key_down and sends event_button_clicked on
 * release. It is drawn as a filled, outlined rectangle with a centred caption.
 */
#pragma once
// A push button.
#include "gui/static_text.h"

namespace gui {

class GuiButton : public GuiStatic {
  public:
    explicit GuiButton(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    bool handle_keyboard(const Message& message) override;
    bool handle_mouse(const Message& message, Point pt) override;
    bool can_have_focus() override { return usable(); }
    void on_hotkey() override;
    bool contains_point(Point pt) override { return bounding_box_.contains(pt); }
    void on_focus_out() override;
    // Element 1's normal texture colour.
    void set_fill_colour(Colour colour) { element(1).texture_colour.set_normal(colour); }
    bool pressed() const { return pressed_; }

  protected:
    // True between an accepted press and its release. Derived controls reuse it for their own
    // pressed look.
    bool pressed_ = false;
};

}  // namespace gui
