#pragma once
// A horizontal slider.
#include <atomic>

#include "gui/control.h"

namespace gui {

// A thumb drag holds the mouse capture: the slider gets every mouse message until the
// button is released, wherever the pointer is and whichever control has the focus.
class GuiSlider : public GuiControl {
  public:
    explicit GuiSlider(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    bool handle_keyboard(const Message& message) override;
    bool handle_mouse(const Message& message, Point pt) override;
    bool can_have_focus() override { return usable(); }
    bool contains_point(Point pt) override;
    void update_rects() override;
    void on_capture_lost() override { end_drag(); }
    void set_enabled(bool enabled) override;
    void set_visible(bool visible) override;

    // Current value; safe to read from any thread.
    int value() const { return value_.load(std::memory_order_relaxed); }
    // Programmatic: clamps to the range and sends no event.
    void set_value(int value) { set_value_internal(value, false); }
    // Clamps the value into the new range (no event).
    void set_range(int min, int max);
    int min() const { return min_; }
    int max() const { return max_; }
    bool dragging() const { return pressed_; }
    Rect thumb_rect() const { return thumb_; }

  private:
    void set_value_internal(int value, bool from_user);
    void end_drag();
    int value_from_x(int x) const;
    int thumb_width() const;
    int min_ = 0, max_ = 100;
    std::atomic<int> value_{50};
    bool pressed_ = false;
    int drag_offset_ = 0;
    Rect thumb_{};
};

}  // namespace gui
