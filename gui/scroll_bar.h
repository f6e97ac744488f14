#pragma once
// A vertical scroll bar (the combo box's list).
#include "gui/control.h"

namespace gui {

class GuiScrollBar : public GuiControl {
  public:
    explicit GuiScrollBar(GuiDialog* dialog = nullptr);
    void render(Device* device, float elapsed_s) override;
    bool handle_mouse(const Message& message, Point pt) override;
    void update_rects() override;
    // Positions run over [start, end - page_size].
    void set_track_range(int start, int end);
    int track_pos() const { return position_; }
    void set_track_pos(int position);
    int page_size() const { return page_size_; }
    void set_page_size(int page_size);
    void scroll(int delta);
    void show_item(int index);  // scrolls so that `index` is visible
    bool dragging() const { return dragging_; }

  private:
    void cap();
    void update_thumb();
    int start_ = 0, end_ = 1, position_ = 0, page_size_ = 1;
    bool dragging_ = false;
    int drag_offset_y_ = 0;
    Rect up_{}, down_{}, track_{}, thumb_{};
    bool show_thumb_ = true;
};

}  // namespace gui
