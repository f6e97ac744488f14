#include "display/device_callbacks.h"

#include "display/display_context.h"
#include "display/display_state.h"
#include "display/scale_picture.h"

using namespace gui;

namespace {

LineList* const display_lines[] = {&screen().frame_lines, &screen().grid_lines,
                                   &screen().marker_lines};

}  // namespace

bool is_device_acceptable(const DeviceCaps* caps, PixelFormat, PixelFormat, bool, void*) {
    return caps && caps->post_pixel_shader_blending;
}

bool modify_device_settings(DeviceSettings* settings, const DeviceCaps* caps, void*) {
    static bool first_call = true;
    if (caps && (!caps->hardware_transform_and_lighting || caps->vertex_shader_version_major < 1 ||
                 (caps->vertex_shader_version_major == 1 && caps->vertex_shader_version_minor < 1)))
        settings->vertex_processing = VertexProcessing::software;
    if (first_call && settings->type == DeviceType::reference) warn_reference_device();
    first_call = false;
    return true;
}

int device_created(Device* device, const SurfaceDesc*, void*) {
    display_context& d = display();
    display_state& v = screen();
    if (d.resources) {  // the dialogs' fonts
        const int status = d.resources->on_device_created(device);
        if (status < 0) return status;
    }
    for (LineList* lines : display_lines) {
        const int status = lines->on_device_created(device);
        if (status < 0) return status;
    }
    v.text_sprite = true;
    v.text_font = Font::open("", text_font_height, font_weight_normal);  // the default face
    if (!v.text_font) return status_fail;
    const Picture& picture = scale_picture_resource();  // the S-meter's scale
    v.scale_picture_rect =
        rect_xywh(scale_picture_x, scale_picture_y, picture.width(), picture.height());
    return status_ok;
}

int device_reset(Device* device, const SurfaceDesc*, void*) {
    display_context& d = display();
    display_state& v = screen();
    if (!v.scale_picture) {  // lost with the device
        v.scale_picture = &scale_picture_resource();
        v.back_buffer = device;
    }
    if (d.resources) {
        const int status = d.resources->on_device_reset(device);
        if (status < 0) return status;
    }
    for (LineList* lines : display_lines) lines->on_device_reset();
    // The sprite and the font keep nothing on the device. The tuning slider's place, range
    // and state and the rate button's caption are the panel's, which shows them again.
    rebuild_scales();
    return status_ok;
}

void device_lost(void*) {
    display_context& d = display();
    display_state& v = screen();
    v.scale_picture = nullptr;
    for (LineList* lines : display_lines) lines->on_device_lost();
    if (d.resources) d.resources->on_device_lost();
    v.back_buffer = nullptr;
}

void device_destroyed(void*) {
    display_context& d = display();
    display_state& v = screen();
    for (LineList* lines : display_lines) lines->on_device_destroyed();
    // The marker is gone with the device until the next right click sets it again.
    if (d.ui) v.marker_serial_gone = d.ui->marker_serial;
    if (d.resources) d.resources->on_device_destroyed();
    v.text_sprite = false;
    v.text_font.reset();
}
