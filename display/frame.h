#pragma once
// The per-frame steps: frame_update computes what changes between frames (traces, boxes,
// S-meter, readout texts) and paces the display; the picture is drawn in two parts, between
// which and after which the application draws the dialogs: frame_render_picture clears the
// target, fills the panels and bars, begins the scene and draws the line lists (false when
// no scene could be begun); draw_scale_texts (scales.h) draws the scales' texts.
#include "display/screen_geometry.h"
#include "gui/framework.h"

void frame_update(gui::Device* device, double time_s, float elapsed_s, void* context);
bool frame_render_picture(gui::Device* device);

// The CPU usage bar on y 458..460 for a usage [%]: green up to 40, then yellow, then red;
// nothing above 100.
void fill_cpu_bar(gui::Device& device, int usage_percent);
// The playback bar up to the block being heard, and the loop marks (nothing for an empty
// file).
void fill_playback_bar(gui::Device& device, uint32_t total_blocks, uint32_t heard_block,
                       bool start_marker_on, uint32_t start_block, bool end_marker_on,
                       uint32_t end_block);
