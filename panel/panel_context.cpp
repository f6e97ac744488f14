/*
 * Shows the core's messages to the user, one box per captioned message.
 */
#include "panel/panel_context.h"

#include "platform/message_box.h"

void tell(const outcome& o) {
    for (const message& m : o.messages)
        if (!m.caption.empty()) message_box(m.text.c_str(), m.caption.c_str());
}
