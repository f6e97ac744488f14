// The user is told when the card gives no sound for a while, and the notice goes when the
// stream runs again.
#include "panel/control_events.h"
#include "panel/refresh.h"
#include "tests/panel/receiver_panel.h"

namespace {

class StreamWatch : public ReceiverPanel {
  protected:
    void SetUp() override {
        build(panel_handlers{}, 5);
        sound.stream_open = 1;
        sound.state = stream_state::running;
    }
    std::string card_label() { return p.main_dialog.get_static(id_card_name)->text(); }
    void trouble_for(int64_t ms) {
        sound.state = stream_state::reopening;
        sound.trouble_since_ms = steady_now_ms() - ms;
    }
};

TEST_F(StreamWatch, ACardSilentForSecondsBringsUpTheCardDialogUntilItPlaysAgain) {
    refresh_status(pc);
    EXPECT_FALSE(p.card_dialog.is_visible());

    trouble_for(stream_lost_notice_ms / 2);  // a short reopen is not worth a word
    refresh_status(pc);
    EXPECT_FALSE(p.card_dialog.is_visible());
    EXPECT_EQ(card_label(), "");

    trouble_for(stream_lost_notice_ms + 100);
    refresh_status(pc);
    EXPECT_TRUE(p.card_dialog.is_visible());
    EXPECT_EQ(card_label(), ": no sound, reopening");
    refresh_status(pc);  // still reopening: still shown
    EXPECT_TRUE(p.card_dialog.is_visible());

    sound.state = stream_state::running;
    sound.trouble_since_ms = 0;
    refresh_status(pc);
    EXPECT_FALSE(p.card_dialog.is_visible());
    EXPECT_EQ(card_label(), "");
    EXPECT_EQ(ui.stream_lost_shown, 0);
}

TEST_F(StreamWatch, NothingIsSaidBeforeStartOrAfterTheStreamWasStopped) {
    sound.stream_open = 0;
    trouble_for(stream_lost_notice_ms + 100);
    refresh_status(pc);
    EXPECT_FALSE(p.card_dialog.is_visible());

    sound.stream_open = 1;
    refresh_status(pc);
    ASSERT_TRUE(p.card_dialog.is_visible());
    // The user stopped the stream (another card, Quit): the notice goes, and the card
    // dialog that the user may now need stays where it is.
    sound.stream_open = 0;
    sound.state = stream_state::stopped;
    refresh_status(pc);
    EXPECT_EQ(card_label(), "");
    EXPECT_EQ(ui.stream_lost_shown, 0);
}

}  // namespace
