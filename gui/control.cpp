// Control base, state colours and the static label.
#include "gui/control.h"

#include <algorithm>

#include "gui/dialog.h"
#include "gui/static_text.h"

namespace gui {
namespace {

// Blends one channel from a towards b by t in float, truncating: a = 200, b = 128, t = 0.6 gives
// 156.8, so 156.
unsigned mix(unsigned a, unsigned b, float t) {
    return unsigned(a + (float(b) - float(a)) * t);
}

// Blends red, green and blue towards `towards`; alpha comes only from c, scaled: alpha 0xFF at
// scale 0.7 gives 178.
Colour mix_colour(Colour c, Colour towards, float t, float alpha_scale) {
    return make_colour(unsigned(alpha_of(c) * alpha_scale), mix(red_of(c), red_of(towards), t),
                       mix(green_of(c), green_of(towards), t),
                       mix(blue_of(c), blue_of(towards), t));
}

}  // namespace

// Set states return their stored colour; derived ones are recomputed from the normal colour on
// each call, so they follow later set_normal calls.
Colour StateColours::get(ControlState s) const {
    if (!derived[s]) return colour[s];
    Colour n = colour[state_normal];
    switch (s) {
        case state_hidden:
            return 0;
        case state_disabled:
            return mix_colour(n, 0xFF808080u, 0.6f, 0.7f);
        case state_mouse_over:
            return highlight ? mix_colour(n, 0xFFFFFFFFu, 0.35f, 1.0f) : n;
        case state_pressed:
            return highlight ? mix_colour(n, 0xFF000000u, 0.25f, 1.0f) : n;
        default:
            return n;
    }
}

GuiControl::GuiControl(GuiDialog* dialog) : dialog_(dialog) {
    elements_.resize(1);
}

// Makes the dialog drop any focus, capture or mouse-over pointer to this control.
GuiControl::~GuiControl() {
    if (dialog_) dialog_->forget(this);
}

void GuiControl::refresh() {
    mouse_over_ = false;
    has_focus_ = false;
}

void GuiControl::set_text_colour(Colour colour) {
    element(0).font_colour.set_normal(colour);
}

void GuiControl::update_rects() {
    bounding_box_ = rect_xywh(x_, y_, width_, height_);
}

void GuiControl::set_location(int x, int y) {
    x_ = x;
    y_ = y;
    update_rects();
}

void GuiControl::set_size(int width, int height) {
    width_ = width;
    height_ = height;
    update_rects();
}

// Grows on demand: element 3 of a one-element control default-constructs elements 1 to 3, which
// may move the vector and invalidate earlier references.
Element& GuiControl::element(std::size_t i) {
    if (i >= elements_.size()) elements_.resize(i + 1);
    return elements_[i];
}

// Never grows; an index past the end yields one shared default Element.
const Element& GuiControl::element(std::size_t i) const {
    static const Element none{};
    return i < elements_.size() ? elements_[i] : none;
}

void GuiControl::set_element(std::size_t i, const Element& e) {
    element(i) = e;
}

// Checked in priority order, so hidden wins over disabled and mouse-over; state_pressed is never
// returned here.
ControlState GuiControl::current_state() const {
    if (!visible_) return state_hidden;
    if (!enabled_) return state_disabled;
    if (mouse_over_) return state_mouse_over;
    if (has_focus_) return state_focus;
    return state_normal;
}

Rect GuiControl::to_screen(const Rect& r) const {
    return dialog_ ? r.offset(dialog_->x(), dialog_->y()) : r;
}

void GuiControl::send_event(unsigned event, bool from_user) {
    if (dialog_) dialog_->send_event(event, from_user, this);
}

// The disabled text colour is set explicitly, so it is not derived from the white normal colour.
GuiStatic::GuiStatic(GuiDialog* dialog) : GuiControl(dialog) {
    kind_ = ControlKind::static_text;
    Element& e = element(0);
    e.text_format = text_centre | text_vcentre;
    e.font_colour.set_normal(0xFFFFFFFFu);
    e.font_colour.set(state_disabled, 0xC8DCDCDCu);
}

void GuiStatic::render(Device* device, float) {
    if (!visible_ || text_.empty()) return;
    dialog_->draw_element_text(device, text_, element(0), to_screen(bounding_box_),
                               current_state());
}

}  // namespace gui
