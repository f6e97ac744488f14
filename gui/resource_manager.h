#pragma once
// The fonts and device resources all dialogs share.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/draw.h"
#include "gui/messages.h"

namespace gui {

struct Window;
class GuiDialog;

// Fonts and device resources shared by all dialogs; told about every device event.
class GuiResourceManager {
  public:
    GuiResourceManager();
    ~GuiResourceManager();
    GuiResourceManager(const GuiResourceManager&) = delete;
    GuiResourceManager& operator=(const GuiResourceManager&) = delete;

    // Registers a font (an equal one is shared); returns its index.
    int add_font(std::string_view face, int height, int weight);
    // The opened font (opened on first use); null for an unknown index.
    const Font* font(int index);
    int font_count() const { return static_cast<int>(fonts_.size()); }

    int on_device_created(Device* device);
    int on_device_reset(Device* device);
    void on_device_lost();
    void on_device_destroyed();
    Device* device() const { return device_; }

    // Offered every window message first; handles none at present.
    bool msg_proc(Window* window, const Message& message);

    void register_dialog(GuiDialog* dialog);
    void unregister_dialog(GuiDialog* dialog);
    const std::vector<GuiDialog*>& dialogs() const { return dialogs_; }

  private:
    struct FontEntry {
        std::string face;
        int height;
        int weight;
        std::shared_ptr<Font> font;
        bool tried = false;
    };
    std::vector<FontEntry> fonts_;
    std::vector<GuiDialog*> dialogs_;
    Device* device_ = nullptr;
};

}  // namespace gui
