// Slider: keys, track clicks, thumb drag and wheel; value readable from any thread.
#include "gui/slider.h"

#include <algorithm>

#include "gui/dialog.h"

namespace gui {

// Element 0 is the track and element 1 the thumb; render reads their colours by these indices.
GuiSlider::GuiSlider(GuiDialog* dialog) : GuiControl(dialog) {
    kind_ = ControlKind::slider;
    Element& track = element(0);
    track.texture_colour.set_normal(0xFF9AA0B0u);
    Element& thumb = element(1);
    thumb.texture_colour.highlight = true;
    thumb.texture_colour.set_normal(0xFFE6E6E6u);
}

// A square thumb as tall as the slider, narrowed to its width if narrower, never under one pixel:
// 200 by 16 gives 16.
int GuiSlider::thumb_width() const {
    return std::max(1, std::min(height_, width_));
}

void GuiSlider::update_rects() {
    GuiControl::update_rects();
    int tw = thumb_width();
    long long span = std::max(0, width_ - tw);
    long long range = (long long)max_ - min_;
    // The offset grows in proportion to the value, computed in 64-bit so the product cannot
    // overflow: width 200, thumb 16, range 0..100 and value 50 give span 184 and offset 92; an
    // empty range pins the thumb to the left.
    long long offset = range > 0 ? ((long long)value() - min_) * span / range : 0;
    int left = x_ + int(offset);
    thumb_ = Rect{left, y_, left + tw, y_ + height_};
}

bool GuiSlider::contains_point(Point pt) {
    return bounding_box_.contains(pt) || thumb_.contains(pt);
}

void GuiSlider::set_range(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    set_value_internal(value(), false);
    // Needed even so, because set_value_internal returns early when the clamped value is
    // unchanged, yet the thumb must still move for the new range.
    update_rects();
}

void GuiSlider::set_value_internal(int v, bool from_user) {
    v = std::clamp(v, min_, max_);
    // An unchanged value sends no event, so repeated keys at either end stay silent.
    if (v == value()) return;
    value_.store(v, std::memory_order_relaxed);
    update_rects();
    send_event(event_slider_value_changed, from_user);
}

// Value whose thumb has its left edge at dialog-relative x [px].
int GuiSlider::value_from_x(int x) const {
    int tw = thumb_width();
    long long span = std::max(1, width_ - tw);
    long long range = (long long)max_ - min_;
    long long pos = (long long)x - x_;
    // Rounds to nearest, with the half span subtracted for negative positions so both sides round
    // alike: span 184, range 100 and pos 93 give (9300 + 92) / 184 = 51; span is at least 1, so a
    // thumb filling the slider never divides by zero.
    long long v = min_ + (pos * range + (pos >= 0 ? span / 2 : -span / 2)) / span;
    return int(std::clamp<long long>(v, min_, max_));
}

bool GuiSlider::handle_keyboard(const Message& m) {
    if (m.kind != MessageKind::key_down) return false;
    // A tenth of the range but at least 10: 0..100 gives 10, 0..1000 gives 100.
    const int page = std::max((max_ - min_) / 10, 10);
    int v = value();
    switch (m.key) {
        case vk::left:
        case vk::down:
            set_value_internal(v - 1, true);
            return true;
        case vk::right:
        case vk::up:
            set_value_internal(v + 1, true);
            return true;
        case vk::home:
            set_value_internal(min_, true);
            return true;
        case vk::end:
            set_value_internal(max_, true);
            return true;
        case vk::next:  // Page Down
            set_value_internal(v - page, true);
            return true;
        case vk::prior:  // Page Up
            set_value_internal(v + page, true);
            return true;
        default:
            return false;
    }
}

bool GuiSlider::handle_mouse(const Message& m, Point pt) {
    switch (m.kind) {
        case MessageKind::left_button_down:
        case MessageKind::left_button_double_click:
            // Tested before the track so a press on the thumb drags; drag_offset_ keeps the grab
            // point under the pointer so the thumb does not jump.
            if (thumb_.contains(pt)) {
                pressed_ = true;
                drag_offset_ = pt.x - thumb_.left;
                dialog_->request_focus(this);
                GuiDialog::set_capture(this);
                return true;
            }
            if (bounding_box_.contains(pt)) {
                dialog_->request_focus(this);
                // A track click steps one unit toward its side of the thumb.
                if (pt.x >= thumb_.right) {
                    set_value_internal(value() + 1, true);
                } else if (pt.x < thumb_.left) {
                    set_value_internal(value() - 1, true);
                }
                return true;
            }
            return false;
        case MessageKind::mouse_move:
            if (!pressed_) return false;
            set_value_internal(value_from_x(pt.x - drag_offset_), true);
            return true;
        case MessageKind::left_button_up:
            if (!pressed_) return false;
            end_drag();
            // Release sends the event once more, even when the value did not change.
            send_event(event_slider_value_changed, true);
            return true;
        case MessageKind::mouse_wheel:
            // Each 120 of wheel delta is one step against its sign: 240 lowers the value by 2, and
            // less than 120 either way moves nothing.
            set_value_internal(value() - m.wheel_delta / 120, true);
            return true;
        default:
            return false;
    }
}

void GuiSlider::end_drag() {
    pressed_ = false;
    GuiDialog::release_capture(this);
}

// A slider that stops taking input ends its drag.
void GuiSlider::set_enabled(bool enabled) {
    GuiControl::set_enabled(enabled);
    if (!enabled) end_drag();
}

void GuiSlider::set_visible(bool visible) {
    GuiControl::set_visible(visible);
    if (!visible) end_drag();
}

void GuiSlider::render(Device* device, float) {
    ControlState state = current_state();
    Rect b = to_screen(bounding_box_);
    int mid = b.top + b.height() / 2;
    device->fill_rect(Rect{b.left, mid - 2, b.right, mid + 2},
                      element(0).texture_colour.get(state));
    // The thumb shows pressed during a drag unless the slider is disabled.
    ControlState thumb_state = pressed_ && state != state_disabled ? state_pressed : state;
    Rect t = to_screen(thumb_);
    device->fill_rect(t, element(1).texture_colour.get(thumb_state));
    device->draw_rect_outline(float(t.left), float(t.top), float(t.right - 1), float(t.bottom - 1),
                              0x80000000u);
}

}  // namespace gui
