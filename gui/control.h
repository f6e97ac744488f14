#pragma once
// The toolkit's base: event codes, control kinds and states, the colours and layers a
// control draws with, and GuiControl, the base of every control. Each control keeps its
// input handling (handle_keyboard / handle_mouse) apart from its drawing (render), which
// only reads the control's state. GUI thread only, except GuiSlider::value(), which any
// thread may read.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/draw.h"
#include "gui/messages.h"

namespace gui {

struct Window;
class GuiDialog;
class GuiControl;

// Event codes passed to the dialog callback.
constexpr unsigned event_button_clicked = 0x0101;
constexpr unsigned event_combo_box_selection_changed = 0x0201;
constexpr unsigned event_radio_button_changed = 0x0301;
constexpr unsigned event_check_box_changed = 0x0401;
constexpr unsigned event_slider_value_changed = 0x0501;
constexpr unsigned event_edit_box_string = 0x0601;  // Enter pressed
constexpr unsigned event_edit_box_change = 0x0602;  // text changed by typing

enum class ControlKind : int {
    button = 0,
    static_text = 1,
    check_box = 2,
    radio_button = 3,
    combo_box = 4,
    slider = 5,
    edit_box = 6,
    scroll_bar = 7,
};

// Display states, in this order.
enum ControlState : int {
    state_normal = 0,
    state_disabled = 1,
    state_hidden = 2,
    state_focus = 3,
    state_mouse_over = 4,
    state_pressed = 5,
};
constexpr int state_count = 6;

// One colour per state. A state whose colour was never set is derived from the normal
// colour when drawn: focus = normal; mouse-over lighter and pressed darker when
// `highlight` (fill layers), else both = normal; disabled a greyed, fainter normal;
// hidden transparent.
struct StateColours {
    std::array<Colour, state_count> colour{};
    std::array<bool, state_count> derived{false, true, true, true, true, true};
    bool highlight = false;

    void set(ControlState s, Colour c) {
        colour[s] = c;
        derived[s] = false;
    }
    void set_all(Colour c) {
        colour.fill(c);
        derived.fill(false);
    }
    // Normal colour; the other states stay as they are (derived states follow it).
    void set_normal(Colour c) { set(state_normal, c); }
    Colour get(ControlState s) const;
};

// One drawn layer of a control. Element 0 is the text/main layer; element 1 a button's
// fill layer.
struct Element {
    int texture_index = 0;
    int font_index = 0;  // index into the dialog's font table
    std::uint32_t text_format = text_centre | text_vcentre;
    Rect texture_rect{};
    StateColours texture_colour;
    StateColours font_colour;
};

using GuiEventCallback = void (*)(unsigned event, int control_id, GuiControl* control,
                                  void* context);

class GuiControl {
  public:
    explicit GuiControl(GuiDialog* dialog = nullptr);
    virtual ~GuiControl();
    GuiControl(const GuiControl&) = delete;
    GuiControl& operator=(const GuiControl&) = delete;

    virtual int on_init() { return status_ok; }
    virtual void refresh();
    virtual void render(Device* device, float elapsed_s) {}
    // Drawn after every control of the dialog (open drop-down lists).
    virtual void render_overlay(Device* device, float elapsed_s) {}
    virtual bool handle_keyboard(const Message& message) { return false; }
    // `pt` is relative to the dialog.
    virtual bool handle_mouse(const Message& message, Point pt) { return false; }
    virtual bool can_have_focus() { return false; }
    virtual void on_focus_in() { has_focus_ = true; }
    virtual void on_focus_out() { has_focus_ = false; }
    virtual void on_mouse_enter() { mouse_over_ = true; }
    virtual void on_mouse_leave() { mouse_over_ = false; }
    virtual void on_hotkey() {}
    // The control held the mouse capture and lost it (the window lost the focus).
    virtual void on_capture_lost() {}
    virtual bool contains_point(Point pt) { return bounding_box_.contains(pt); }
    virtual void set_enabled(bool enabled) { enabled_ = enabled; }
    virtual bool get_enabled() const { return enabled_; }
    virtual void set_visible(bool visible) { visible_ = visible; }
    virtual bool get_visible() const { return visible_; }
    // Element 0's normal font colour.
    virtual void set_text_colour(Colour colour);
    virtual void update_rects();

    int id() const { return id_; }
    void set_id(int id) { id_ = id; }
    ControlKind kind() const { return kind_; }
    int hotkey() const { return hotkey_; }
    void set_hotkey(int key) { hotkey_ = key; }
    void* user_data() const { return user_data_; }
    void set_user_data(void* data) { user_data_ = data; }
    bool is_default() const { return is_default_; }
    void set_default(bool d) { is_default_ = d; }

    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Moves the control (relative to its dialog) and updates its rectangles.
    void set_location(int x, int y);
    void set_size(int width, int height);
    Rect bounding_box() const { return bounding_box_; }

    bool has_focus() const { return has_focus_; }
    bool mouse_over() const { return mouse_over_; }
    GuiDialog* dialog() const { return dialog_; }
    // Sets the owning dialog of a control that is not in a dialog's list (a combo box's
    // scroll bar); GuiDialog::add_control sets it for listed controls.
    void set_dialog(GuiDialog* dialog) { dialog_ = dialog; }
    int index() const { return index_; }

    std::size_t element_count() const { return elements_.size(); }
    Element& element(std::size_t i);
    const Element& element(std::size_t i) const;
    void set_element(std::size_t i, const Element& e);
    // Element 0's font index and text format.
    void set_font(int font_index) { element(0).font_index = font_index; }
    void set_text_format(std::uint32_t format) { element(0).text_format = format; }
    // The state the control is drawn in now.
    ControlState current_state() const;

  protected:
    friend class GuiDialog;
    bool usable() const { return enabled_ && visible_; }
    Rect to_screen(const Rect& r) const;  // dialog-relative -> back buffer
    void send_event(unsigned event, bool from_user);

    GuiDialog* dialog_ = nullptr;
    int index_ = -1;
    int id_ = 0;
    ControlKind kind_ = ControlKind::static_text;
    int hotkey_ = 0;
    void* user_data_ = nullptr;
    bool enabled_ = true;
    bool visible_ = true;
    bool mouse_over_ = false;
    bool has_focus_ = false;
    bool is_default_ = false;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    Rect bounding_box_{};
    std::vector<Element> elements_;
};

}  // namespace gui
