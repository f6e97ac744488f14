#pragma once
// A one-line text box.
#include <string>
#include <string_view>

#include "gui/control.h"

namespace gui {

class GuiEditBox : public GuiControl {
  public:
    explicit GuiEditBox(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    bool handle_keyboard(const Message& message) override;
    bool handle_mouse(const Message& message, Point pt) override;
    bool can_have_focus() override { return usable(); }
    void on_focus_in() override;
    void update_rects() override;

    // Replaces the text (no event); `select_all` selects it, else the caret goes to its end.
    void set_text(std::string_view utf8, bool select_all = false);
    // The text as UTF-8.
    std::string text() const;
    int text_length() const { return static_cast<int>(text_.size()); }  // [characters]
    void clear_text() { set_text(""); }
    int caret() const { return caret_; }
    void set_caret(int position);
    // Selection [min(anchor, caret), max(anchor, caret)); empty when anchor == caret.
    int selection_anchor() const { return anchor_; }

  private:
    void delete_selection();
    void insert(char32_t c);
    int position_at(int x) const;  // caret position for a dialog-relative x
    int prefix_width(int n) const;
    void keep_caret_visible();
    const Font* text_font() const;
    std::u32string text_;
    int caret_ = 0;
    int anchor_ = 0;
    int first_visible_ = 0;
    bool selecting_ = false;
    Rect text_area_{};
};

}  // namespace gui
