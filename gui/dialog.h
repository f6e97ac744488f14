#pragma once
// A dialog holds controls in creation order and reports user actions to one event
// callback; its fonts come from the shared resource manager.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/edit_box.h"
#include "gui/radio_button.h"
#include "gui/resource_manager.h"
#include "gui/slider.h"
#include "gui/static_text.h"

namespace gui {

class GuiDialog {
  public:
    GuiDialog();
    ~GuiDialog();
    GuiDialog(const GuiDialog&) = delete;
    GuiDialog& operator=(const GuiDialog&) = delete;

    // Empty dialog using `manager`'s fonts; registers it with the manager when asked.
    void init(GuiResourceManager* manager, bool register_dialog = true);
    void set_callback(GuiEventCallback callback, void* context = nullptr);
    void enable_non_user_events(bool enable) { non_user_events_ = enable; }
    // Keyboard navigation: Tab and Shift+Tab move the focus between the dialog's controls.
    void enable_keyboard_input(bool enable) { keyboard_input_ = enable; }
    void set_background_colours(Colour all) { set_background_colours(all, all, all, all); }
    void set_background_colours(Colour top_left, Colour top_right, Colour bottom_left,
                                Colour bottom_right);
    // Font `index` of this dialog (index 0 is the toolkit's default font).
    int set_font(int index, std::string_view face, int height, int weight);
    const Font* get_font(int index) const;

    int add_static(int id, std::string_view text, int x, int y, int w, int h,
                   bool is_default = false, GuiStatic** out = nullptr);
    int add_button(int id, std::string_view text, int x, int y, int w, int h, int hotkey = 0,
                   bool is_default = false, GuiButton** out = nullptr);
    int add_check_box(int id, std::string_view text, int x, int y, int w, int h,
                      bool checked = false, int hotkey = 0, bool is_default = false,
                      GuiCheckBox** out = nullptr);
    // A checked radio button unchecks the others of its group.
    int add_radio_button(int id, unsigned group, std::string_view text, int x, int y, int w, int h,
                         bool checked = false, int hotkey = 0, bool is_default = false,
                         GuiRadioButton** out = nullptr);
    int add_combo_box(int id, int x, int y, int w, int h, int hotkey = 0, bool is_default = false,
                      GuiComboBox** out = nullptr);
    int add_slider(int id, int x, int y, int w, int h, int min = 0, int max = 100, int value = 50,
                   bool is_default = false, GuiSlider** out = nullptr);
    int add_edit_box(int id, std::string_view text, int x, int y, int w, int h,
                     bool is_default = false, GuiEditBox** out = nullptr);
    // Adds a control made elsewhere (its dialog is set to this one).
    int add_control(std::unique_ptr<GuiControl> control);

    // The first control with that ID, or null.
    GuiControl* get_control(int id) const;
    // The control if its kind matches, else null.
    GuiControl* get_control(int id, ControlKind kind) const;
    GuiStatic* get_static(int id) const;
    GuiButton* get_button(int id) const;
    GuiCheckBox* get_check_box(int id) const;
    GuiRadioButton* get_radio_button(int id) const;
    GuiComboBox* get_combo_box(int id) const;
    GuiSlider* get_slider(int id) const;
    GuiEditBox* get_edit_box(int id) const;
    const std::vector<std::unique_ptr<GuiControl>>& controls() const { return controls_; }
    // The first enabled, visible control under the dialog-relative point, or null.
    GuiControl* control_at_point(Point pt) const;

    // Moves the single focus (shared by all dialogs) to `control` if it can take focus.
    void request_focus(GuiControl* control);
    static void clear_focus();
    static GuiControl* focused_control();
    // The mouse capture (one across all dialogs): while a control holds it, its dialog
    // gives it every mouse message and the other dialogs take none.
    static void set_capture(GuiControl* control);
    static void release_capture(GuiControl* control);  // only if `control` holds it
    static GuiControl* captured_control();

    // True when the dialog handled the message; a hidden dialog handles nothing.
    bool msg_proc(Window* window, const Message& message);
    // Draws the background and the controls.
    int render(float elapsed_s);

    void set_location(int x, int y) {
        x_ = x;
        y_ = y;
    }
    void set_size(int width, int height) {
        width_ = width;
        height_ = height;
    }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void set_visible(bool visible);
    bool is_visible() const { return visible_; }
    std::array<Colour, 4> background_colours() const { return background_; }

    // For controls: sends an event to the callback when allowed.
    void send_event(unsigned event, bool from_user, GuiControl* control);
    // Unchecks every radio button of `group` in this dialog except `keep`.
    void clear_radio_group(unsigned group, GuiControl* keep);
    GuiResourceManager* manager() const { return manager_; }
    // The font for a control element (the default font when the index is unset).
    const Font* element_font(const Element& element) const;
    // Draws text of an element in its state's font colour, in a back-buffer rectangle.
    void draw_element_text(Device* device, std::string_view text, const Element& element,
                           const Rect& screen_rect, ControlState state) const;
    // Called by the framework-independent focus logic when a control goes away.
    void forget(GuiControl* control);

  private:
    friend class GuiResourceManager;
    template <class T>
    T* typed(int id, ControlKind kind) const {
        return static_cast<T*>(get_control(id, kind));
    }
    int add(std::unique_ptr<GuiControl> control, int id, int x, int y, int w, int h, int hotkey,
            bool is_default);
    void set_mouse_over(GuiControl* control);
    bool hotkey_blocked() const;
    void focus_next(int step);  // keyboard navigation: Tab / Shift+Tab

    GuiResourceManager* manager_ = nullptr;
    std::vector<std::unique_ptr<GuiControl>> controls_;
    std::vector<int> fonts_;  // dialog font index -> manager font index (-1: unset)
    GuiEventCallback callback_ = nullptr;
    void* callback_context_ = nullptr;
    bool non_user_events_ = false;
    bool keyboard_input_ = false;
    bool visible_ = true;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    std::array<Colour, 4> background_{};  // fully transparent by default
    GuiControl* mouse_over_ = nullptr;
};

}  // namespace gui
