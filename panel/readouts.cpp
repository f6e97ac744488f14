/*
 * Copies the display's formatted texts into main_dialog's statics; put skips any ID that has no
 * static.
 */
#include "panel/readouts.h"

using namespace gui;

namespace {

void put(panel& p, int id, const char* text) {
    if (GuiStatic* s = p.main_dialog.get_static(id)) s->set_text(text);
}

}  // namespace

void show_readouts(panel& p, const readout_texts& t) {
    put(p, id_frequency_readout, t.frequency);
    put(p, id_mode_readout, t.mode);
    put(p, id_bandwidth_readout, t.bandwidth);
    if (t.level[0]) put(p, id_level_readout, t.level);
    if (t.marker_shown) put(p, id_marker_readout, t.marker);
    // Visibility follows marker_shown on every call, so the marker readout hides while keeping its
    // last text.
    if (GuiStatic* s = p.main_dialog.get_static(id_marker_readout)) s->set_visible(t.marker_shown);
    put(p, id_cpu_readout, t.cpu);
    if (t.rec_time[0]) put(p, id_rec_time, t.rec_time);
}
