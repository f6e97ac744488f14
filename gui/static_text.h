/*
 * Declares a text label control that keeps its own copy of its UTF-8 text and never reports a hit,
 * so it never claims mouse input.
 */
#pragma once
// A label.
#include <string>
#include <string_view>

#include "gui/control.h"

namespace gui {

class GuiStatic : public GuiControl {
  public:
    explicit GuiStatic(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    bool contains_point(Point) override { return false; }  // labels let the mouse through
    const std::string& text() const { return text_; }
    virtual void set_text(std::string_view utf8) { text_ = utf8; }

  protected:
    std::string text_;
};

}  // namespace gui
