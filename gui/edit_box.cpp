// Single-line edit box: caret, selection, typing and editing keys.
#include "gui/edit_box.h"

#include <algorithm>

#include "gui/dialog.h"
#include "gui/utf8.h"

namespace gui {
namespace {

// Taken off both the left and the right of the bounding box in update_rects; the vertical inset
// there is a fixed 2 px instead.
constexpr int margin_x = 4;  // [px] between the frame and the text

}  // namespace

// Sets up three elements that render reads by index: element 0 gives the text's font colours and
// the background fill, element 1 the frame, and element 2 both the selection fill (its texture
// colour) and the caret (its font colour).
GuiEditBox::GuiEditBox(GuiDialog* dialog) : GuiControl(dialog) {
    kind_ = ControlKind::edit_box;
    Element& text = element(0);
    text.text_format = text_left | text_vcentre;
    text.font_colour.set_normal(0xFF000000u);
    text.font_colour.set(state_disabled, 0xFF606060u);
    text.texture_colour.set_normal(0xFFFFFFFFu);        // background
    element(1).texture_colour.set_normal(0xFF404040u);  // frame
    Element& sel = element(2);
    sel.texture_colour.set_normal(0xFF3070D0u);  // selection
    sel.font_colour.set_normal(0xFF000000u);     // caret
}

void GuiEditBox::update_rects() {
    GuiControl::update_rects();
    // Recomputed after the base class places the control, so text_area_ follows the current x_,
    // y_, width_ and height_; keep_caret_visible and position_at measure against this area.
    text_area_ = Rect{x_ + margin_x, y_ + 2, x_ + width_ - margin_x, y_ + height_ - 2};
}

// Null without a dialog: prefix_width then gives 0 for every position, and render stops after
// drawing the frame.
const Font* GuiEditBox::text_font() const {
    return dialog_ ? dialog_->element_font(element(0)) : nullptr;
}

// Decodes to UTF-32 so that caret_, anchor_ and first_visible_ count characters, not bytes.
// first_visible_ goes back to 0 first, then keep_caret_visible scrolls right until the caret at
// the end fits.
void GuiEditBox::set_text(std::string_view utf8, bool select_all) {
    text_ = utf8_decode(utf8);
    caret_ = int(text_.size());
    anchor_ = select_all ? 0 : caret_;
    first_visible_ = 0;
    keep_caret_visible();
}

std::string GuiEditBox::text() const {
    return utf8_encode(text_);
}

// Collapses any selection, since caret and anchor both take the clamped position; for example 99
// in a 5-character text gives 5.
void GuiEditBox::set_caret(int position) {
    caret_ = anchor_ = std::clamp(position, 0, int(text_.size()));
    keep_caret_visible();
}

// The pixel distance from the text area's left edge to position n: the measured width of the
// characters from first_visible_ up to n. Positions at or before the first visible one give 0.
int GuiEditBox::prefix_width(int n) const {
    const Font* f = text_font();
    if (!f || n <= first_visible_) return 0;
    return f
        ->measure(
            utf8_encode(std::u32string_view(text_).substr(first_visible_, n - first_visible_)))
        .x;
}

// Scrolls left at once when the caret is before the first visible character, otherwise steps right
// one character at a time until the caret's x fits the area. Say each character measures 8 px, the
// area is 100 px and the caret is at 30: the loop stops at first_visible_ 18, as 12 characters are
// 96 px and 13 would be 104.
void GuiEditBox::keep_caret_visible() {
    first_visible_ = std::min(first_visible_, caret_);
    while (first_visible_ < caret_ && prefix_width(caret_) > text_area_.width()) ++first_visible_;
}

// Returns the position whose x is nearest, walking from first_visible_ and stopping after the
// first position drawn right of x; on a tie the earlier one stays. With 8 px characters and rel
// 13, widths 0, 8 and 16 give distances 13, 5 and 3, so first_visible_ + 2 is chosen. An x left of
// the area gives first_visible_.
int GuiEditBox::position_at(int x) const {
    int rel = x - text_area_.left;
    int best = first_visible_;
    int best_dist = 1 << 30;
    for (int i = first_visible_; i <= int(text_.size()); ++i) {
        int w = prefix_width(i);
        int dist = std::abs(w - rel);
        if (dist < best_dist) {
            best = i;
            best_dist = dist;
        }
        // Stops at the first position drawn right of x, so the rest of the text is not measured.
        if (w > rel) break;
    }
    return best;
}

// Works with anchor and caret in either order; an empty selection erases nothing and leaves both
// where they are.
void GuiEditBox::delete_selection() {
    int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
}

// Puts the character at the caret and moves the caret and the anchor past it, leaving no
// selection; callers delete any selection first.
void GuiEditBox::insert(char32_t c) {
    text_.insert(text_.begin() + caret_, c);
    anchor_ = ++caret_;
}

bool GuiEditBox::handle_keyboard(const Message& m) {
    if (m.kind == MessageKind::char_input) {
        // Control characters and DEL are claimed without inserting anything; the editing keys act
        // on their key_down below.
        if (m.character < 0x20 || m.character == 0x7F) return true;
        // Typing replaces the selection.
        delete_selection();
        insert(m.character);
        keep_caret_visible();
        send_event(event_edit_box_change, true);
        return true;
    }
    if (m.kind != MessageKind::key_down) {
        // Key-ups are claimed except Escape and Alt combinations, which go on to the framework;
        // any other message that is not a key_down is left unhandled.
        return m.kind == MessageKind::key_up && m.key != vk::escape && !(m.modifiers & mod_alt);
    }
    const bool shift = m.modifiers & mod_shift;
    const int n = int(text_.size());
    // Clamps to [0, n]. Without Shift the selection collapses onto the new caret; with Shift the
    // anchor stays, so the selection grows or shrinks.
    auto move_caret = [&](int to) {
        caret_ = std::clamp(to, 0, n);
        if (!shift) anchor_ = caret_;
        keep_caret_visible();
    };
    switch (m.key) {
        case vk::left:
            // With a selection and no Shift, Left goes to the selection's start instead of one
            // character back (and Right goes to its end).
            move_caret(!shift && anchor_ != caret_ ? std::min(anchor_, caret_) : caret_ - 1);
            return true;
        case vk::right:
            move_caret(!shift && anchor_ != caret_ ? std::max(anchor_, caret_) : caret_ + 1);
            return true;
        case vk::home:
            move_caret(0);
            return true;
        case vk::end:
            move_caret(n);
            return true;
        // Both keys remove the selection when there is one. Otherwise Backspace removes the
        // character before the caret and Delete the one after it; at the start or the end of the
        // text nothing changes and no change event is sent.
        case vk::back:
        case vk::delete_key:
            if (anchor_ != caret_) {
                delete_selection();
            } else if (m.key == vk::back && caret_ > 0) {
                text_.erase(--caret_, 1);
                anchor_ = caret_;
            } else if (m.key == vk::delete_key && caret_ < n) {
                text_.erase(caret_, 1);
            } else {
                return true;
            }
            keep_caret_visible();
            send_event(event_edit_box_change, true);
            return true;
        case vk::return_key:
            if (m.modifiers & mod_alt) return false;  // Alt+Enter belongs to the framework
            send_event(event_edit_box_string, true);
            return true;
        // With Ctrl, anchor 0 and caret at the end select the whole text; without Ctrl the
        // key_down is still claimed, as for other printable keys.
        case 'A':
            if (m.modifiers & mod_control) {
                anchor_ = 0;
                caret_ = n;
                keep_caret_visible();
                return true;
            }
            return true;
        // Passed on unhandled, so the dialog and the framework can act on them.
        case vk::escape:
        case vk::tab:
        case vk::pause:
            return false;
        default:
            // F1 to F24, the 24 codes from f1 on, are left to others.
            if (m.key >= vk::f1 && m.key <= vk::f1 + 23) return false;
            // Other keys arrive again as characters; keep them from hotkeys and the framework.
            return !(m.modifiers & mod_alt);
    }
}

bool GuiEditBox::handle_mouse(const Message& m, Point pt) {
    switch (m.kind) {
        case MessageKind::left_button_down:
        case MessageKind::left_button_double_click:
            // A press outside the box is not the edit box's. Inside, it takes focus and puts the
            // caret under the pointer; without Shift the selection collapses so a drag starts a
            // new one, with Shift it extends from the old anchor. A double click is handled as a
            // press.
            if (!bounding_box_.contains(pt)) return false;
            dialog_->request_focus(this);
            caret_ = position_at(pt.x);
            if (!(m.modifiers & mod_shift)) anchor_ = caret_;
            selecting_ = true;
            return true;
        case MessageKind::mouse_move:
            if (!selecting_) return false;
            // While the button is held the caret follows the pointer and the anchor stays, so
            // dragging selects.
            caret_ = position_at(pt.x);
            keep_caret_visible();
            return true;
        case MessageKind::left_button_up:
            if (!selecting_) return false;
            selecting_ = false;
            return true;
        default:
            return false;
    }
}

// Clears any drag state, so mouse moves select nothing until the next press.
void GuiEditBox::on_focus_in() {
    GuiControl::on_focus_in();
    selecting_ = false;
}

void GuiEditBox::render(Device* device, float) {
    ControlState state = current_state();
    Rect b = to_screen(bounding_box_);
    device->fill_rect(b, element(0).texture_colour.get(state));
    device->draw_rect_outline(float(b.left), float(b.top), float(b.right - 1), float(b.bottom - 1),
                              element(1).texture_colour.get(state));
    const Font* f = text_font();
    if (!f) return;
    Rect area = to_screen(text_area_);
    // Clips the selection, the text and the caret to text_area_, so text scrolled past its right
    // edge is cut; the clip is removed at the end.
    device->set_clip(&area);
    int text_h = f->cell_height();
    int top = area.top + (area.height() - text_h) / 2;
    // The selection is drawn from the first visible character on; a start scrolled out of view is
    // clamped to first_visible_, where prefix_width gives 0 anyway.
    int a = std::max(std::min(anchor_, caret_), first_visible_), e = std::max(anchor_, caret_);
    if (has_focus_ && e > a) {
        device->fill_rect(
            Rect{area.left + prefix_width(a), top, area.left + prefix_width(e), top + text_h},
            element(2).texture_colour.get(state_normal));
    }
    std::string visible = utf8_encode(std::u32string_view(text_).substr(first_visible_));
    Rect tr{area.left, top, area.right, top + text_h};
    // A copy of element 0 with top alignment, because `top` already centres the line vertically.
    Element e0 = element(0);
    e0.text_format = text_left | text_top;
    dialog_->draw_element_text(device, visible, e0, tr, state);
    if (has_focus_ && enabled_) {
        // The caret is a 2 px bar at the caret's x, drawn only while the box is focused and
        // enabled.
        int cx = area.left + prefix_width(caret_);
        device->fill_rect(Rect{cx, top, cx + 2, top + text_h},
                          element(2).font_colour.get(state_normal));
    }
    device->set_clip(nullptr);
}

}  // namespace gui
