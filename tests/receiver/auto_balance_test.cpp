// The automatic I/Q balance through the receiver core: the switch kept in tolvan.conf, the
// correction learned between frames while the DSP side corrects a made-up card's blocks,
// kept for the card, rate and input order it was learned with and taken up at the next start
// for those only; a played file learned on its own.
#include "receiver/auto_balance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "receiver/settings_link.h"
#include "tests/dsp/iq_front_end.h"
#include "tests/receiver/core_rig.h"

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutoBalance : public ::testing::Test, public core_rig {
  protected:
    test_front_end fe;
    double re[block_size], im[block_size];

    void SetUp() override {
        rx.card_list = {{"USB Audio CODEC", 0}, {"Another card", 1}};
        values.selected_card = 0;
        signal.sample_rate = 96000;
        reset_iq_auto(signal.iq_auto);
        fe.rate = 96000;
        fe.stations = test_band(fe.rate);
        fe.mismatch.delay = 0.3;
        start_front_end(fe);
    }
    // The DSP thread's part, a block at a time, and a frame of the GUI thread after each.
    void receive(double seconds) {
        for (int b = 0; b < int(seconds * fe.rate / block_size); ++b) {
            front_end_block(fe, re, im);
            process_iq_auto(signal.iq_auto, re, im);
            run_auto_balance(rx);
        }
    }
    double worst() { return worst_image_rejection_db(fe, &tb_front(signal.iq_auto.filter)); }
    std::string conf() { return file_text(folder + "/tolvan.conf"); }
};

// A second receiver started in the first one's folder, with the same cards.
struct next_start : core_rig {
    explicit next_start(const std::string& from) {
        std::filesystem::copy_file(from + "/tolvan.conf", folder + "/tolvan.conf");
        load_more(rx);
        load_iq_auto(rx);
        rx.card_list = {{"USB Audio CODEC", 0}, {"Another card", 1}};
        signal.sample_rate = 96000;
        reset_iq_auto(signal.iq_auto);
    }
};

}  // namespace

TEST_F(AutoBalance, TheSwitchIsKeptAndOffLeavesTheBlocksAlone) {
    receive(1.0);
    EXPECT_FALSE(rx.balance.fit);  // off: no fit, the blocks are not even corrected
    ASSERT_TRUE(set_iq_auto(rx, true).ok());
    EXPECT_NE(conf().find("iq_auto = on"), std::string::npos) << conf();
    next_start later(folder);
    EXPECT_TRUE(iq_auto_on(later.rx));
    ASSERT_TRUE(set_iq_auto(rx, false).ok());
    EXPECT_NE(conf().find("iq_auto = off"), std::string::npos) << conf();
}

TEST_F(AutoBalance, WhatWasLearnedHoldsAtTheNextStartForTheSameCardRateAndOrder) {
    ASSERT_TRUE(set_iq_auto(rx, true).ok());
    const double card = worst();
    receive(10.0);
    const double learned = worst();
    std::printf("card %.1f dB, learned %.1f dB\n", card, learned);
    EXPECT_GE(learned, 60.0);
    ASSERT_TRUE(keep_auto_balance(rx).ok());
    EXPECT_NE(conf().find("iq_auto_96000_normal_0 = "), std::string::npos) << conf();
    EXPECT_NE(conf().find("| USB Audio CODEC"), std::string::npos) << conf();

    next_start same(folder);
    same.values.selected_card = 0;
    run_auto_balance(same.rx);
    front_end_block(fe, re, im);
    process_iq_auto(same.signal.iq_auto, re, im);
    EXPECT_NEAR(worst_image_rejection_db(fe, &tb_front(same.signal.iq_auto.filter)), learned, 0.5);
}

TEST_F(AutoBalance, AnotherCardRateOrOrderStartsFromNothing) {
    ASSERT_TRUE(set_iq_auto(rx, true).ok());
    receive(10.0);
    ASSERT_TRUE(keep_auto_balance(rx).ok());
    const double card = worst_image_rejection_db(fe, nullptr);

    auto starts_from_nothing = [&](next_start& n, const char* what) {
        run_auto_balance(n.rx);
        front_end_block(fe, re, im);
        process_iq_auto(n.signal.iq_auto, re, im);
        EXPECT_NEAR(worst_image_rejection_db(fe, &tb_front(n.signal.iq_auto.filter)), card, 0.01)
            << what;
        EXPECT_EQ(n.rx.balance.fit->updates, 0) << what;
    };
    next_start other_card(folder);
    other_card.values.selected_card = 1;
    starts_from_nothing(other_card, "another card");
    next_start renamed(folder);  // the same index, another card plugged in
    renamed.rx.card_list = {{"Another card", 0}};
    starts_from_nothing(renamed, "another card at the same index");
    next_start other_rate(folder);
    other_rate.signal.sample_rate = 48000;
    starts_from_nothing(other_rate, "48 kHz");
    next_start reversed(folder);
    reversed.rx.record.reverse_input = 1;
    starts_from_nothing(reversed, "input reversed");
}

// A file that plays is learned from nothing and not kept; the card's correction comes back
// when it ends.
TEST_F(AutoBalance, APlayedFileIsLearnedApartAndNotKept) {
    ASSERT_TRUE(set_iq_auto(rx, true).ok());
    receive(10.0);
    ASSERT_TRUE(keep_auto_balance(rx).ok());
    const std::string kept = conf();
    const double learned = worst();

    rx.record.playing = 1;
    receive(0.1);
    EXPECT_LT(rx.balance.fit->updates, 10);
    receive(3.0);
    ASSERT_TRUE(keep_auto_balance(rx).ok());
    EXPECT_EQ(conf(), kept);

    rx.record.playing = 0;
    receive(0.05);
    EXPECT_NEAR(worst(), learned, 3.0);
}

// A stored value that is no correction is said and learning starts anew.
TEST_F(AutoBalance, AValueThatIsNoCorrectionIsNotTaken) {
    {
        std::ofstream f(folder + "/tolvan.conf");
        f << "iq_auto = on\niq_auto_96000_normal_0 = 1 2 nan | USB Audio CODEC\n";
    }
    next_start n(folder);
    testing::internal::CaptureStderr();
    run_auto_balance(n.rx);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tolvan.conf:2: iq_auto_96000_normal_0 is not 9 numbers and a card name"),
              std::string::npos)
        << said;
    EXPECT_EQ(n.rx.balance.fit->updates, 0);
}
