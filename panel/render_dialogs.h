#pragma once
// The dialogs drawn over the display's picture, in the order the picture needs: the I/Q
// dialog under the scales' texts, the others over them.
#include "panel/panel.h"
#include "panel/panel_state.h"

void render_dialogs_under_texts(panel& p, float elapsed_s);
// The tuning and main dialogs, the card dialog when shown, the calibration dialog when open.
void render_dialogs_over_texts(panel& p, const panel_state& ui, float elapsed_s);
