#pragma once
// A check box.
#include "gui/button.h"

namespace gui {

class GuiCheckBox : public GuiButton {
  public:
    explicit GuiCheckBox(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    bool handle_keyboard(const Message& message) override;
    bool handle_mouse(const Message& message, Point pt) override;
    void on_hotkey() override;
    bool contains_point(Point pt) override;
    void update_rects() override;
    // Sends the check-box event only when `from_user`.
    virtual void set_checked(bool checked, bool from_user = false);
    bool checked() const { return checked_; }

  protected:
    virtual void user_toggle();
    bool checked_ = false;
    Rect box_{};      // the check box square, dialog-relative
    Rect caption_{};  // caption area, dialog-relative
};

}  // namespace gui
