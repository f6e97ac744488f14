#pragma once
// A radio button of a group.
#include "gui/check_box.h"

namespace gui {

class GuiRadioButton : public GuiCheckBox {
  public:
    explicit GuiRadioButton(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    void on_hotkey() override;
    void set_checked(bool checked, bool from_user = false) override {
        set_checked(checked, true, from_user);
    }
    // With `clear_group`, unchecks the other radio buttons of the group in this dialog.
    // Sends the radio-button event only when `from_user`.
    virtual void set_checked(bool checked, bool clear_group, bool from_user);
    unsigned group() const { return group_; }
    void set_group(unsigned group) { group_ = group; }

  protected:
    void user_toggle() override;
    unsigned group_ = 0;
};

}  // namespace gui
