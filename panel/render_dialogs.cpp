/*
 * Draws the panel's dialogs in two passes around the display's scale texts. Most dialogs are drawn
 * only while visible, the adjust dialog while calibration_open is set, and the tuning, main and
 * waterfall dialogs on every call.
 */
#include "panel/render_dialogs.h"

void render_dialogs_under_texts(panel& p, float elapsed_s) {
    if (p.iq_dialog.is_visible()) p.iq_dialog.render(elapsed_s);
}

void render_dialogs_over_texts(panel& p, const panel_state& ui, float elapsed_s) {
    p.tuning_dialog.render(elapsed_s);
    p.main_dialog.render(elapsed_s);
    if (p.card_dialog.is_visible()) p.card_dialog.render(elapsed_s);
    if (ui.calibration_open) p.adjust_dialog.render(elapsed_s);
    if (p.rig_line_dialog.is_visible()) p.rig_line_dialog.render(elapsed_s);
    p.waterfall_dialog.render(elapsed_s);
    if (p.rig_dialog.is_visible()) p.rig_dialog.render(elapsed_s);
}
