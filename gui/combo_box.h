#pragma once
// A drop-down list.
#include <string>
#include <vector>

#include "gui/button.h"
#include "gui/scroll_bar.h"

namespace gui {

struct ComboItem {
    std::string text;
    void* data = nullptr;
};

class GuiComboBox : public GuiButton {
  public:
    explicit GuiComboBox(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    void render_overlay(Device* device, float elapsed_s) override;
    bool handle_keyboard(const Message& message) override;
    bool handle_mouse(const Message& message, Point pt) override;
    void on_hotkey() override;
    bool contains_point(Point pt) override;
    void on_focus_out() override;
    void update_rects() override;

    // Appends an item (text cut to 255 characters). The first item becomes the selection.
    int add_item(std::string_view text, void* data);
    void remove_all_items();
    int remove_item(int index);
    int item_count() const { return static_cast<int>(items_.size()); }
    const ComboItem* item(int index) const;
    // The selected item, or null.
    const ComboItem* selected_item() const;
    void* selected_data() const;
    int selected_index() const { return selected_; }
    // Programmatic selection (no event); status_invalid_argument unless index < item count.
    int select_item(int index);
    int select_item_by_data(void* data);
    int select_item_by_text(std::string_view text);
    int drop_height() const { return drop_height_; }
    void set_drop_height(int height);
    bool is_open() const { return opened_; }

  private:
    void close_list();
    int item_height() const;
    int item_at(Point pt) const;
    void user_select(int index);
    std::vector<ComboItem> items_;
    int selected_ = -1;
    int focused_ = -1;  // highlighted item of the open list
    bool opened_ = false;
    int drop_height_ = 100;
    GuiScrollBar scroll_bar_;
    Rect text_{}, button_{}, dropdown_{}, dropdown_text_{};
};

}  // namespace gui
