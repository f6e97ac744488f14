// Requests carried out on a receiver core: the same refusals as the panel's, Hamlib's codes
// for them, and the state the window then shows.
#include "station/rig_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "receiver/parameters.h"
#include "receiver/tuning.h"
#include "tests/receiver/core_rig.h"

namespace {

struct RigCommands : ::testing::Test {
    core_rig rig;
    double strength = -12.4;  // [dB over S9] what the S-meter reads
    rig_answer_context context{[](void* self) { return *static_cast<double*>(self); }, &strength,
                               false};

    RigCommands() { reset_mode_table(rig.modes); }

    std::string ask(const char* line) {
        const rig_request q = parse_rig_line(line);
        return format_reply(q, answer_rig_request(rig.rx, q, context));
    }
};

TEST_F(RigCommands, FrequencyInsideTheSliceIsTunedAndReadBack) {
    rig.receive_in(mode_usb96);
    const double center = rig.values.center_frequency_Hz;
    EXPECT_EQ(ask("F 7070000.4"), "RPRT 0\n");
    const double tuned = tuned_frequency(rig.rx);
    EXPECT_NEAR(tuned, 7070000, 12.0);  // the nearest tuning step (23.4 Hz)
    EXPECT_EQ(ask("f"), std::to_string(std::lround(tuned)) + "\n");
    // Outside the slice: refused, nothing moves.
    EXPECT_EQ(ask("F 9000000"), "RPRT -17\n");
    EXPECT_EQ(ask("F -5"), "RPRT -1\n");
    EXPECT_EQ(ask("F 7e3x"), "RPRT -1\n");
    EXPECT_EQ(ask("F nan"), "RPRT -1\n");
    EXPECT_EQ(tuned_frequency(rig.rx), tuned);
    EXPECT_EQ(rig.values.center_frequency_Hz, center);
}

TEST_F(RigCommands, FrequencyOutsideMovesTheOscillatorWhenTheRigLinkTunesTheFrontEnd) {
    rig.receive_in(mode_usb96);
    context.may_move_oscillator = true;
    const double above_center = tuned_frequency(rig.rx) - rig.values.center_frequency_Hz;
    EXPECT_EQ(ask("F 14074000"), "RPRT 0\n");
    EXPECT_NEAR(tuned_frequency(rig.rx), 14074000, 12.0);
    EXPECT_NEAR(rig.values.center_frequency_Hz, 14074000 - above_center, 12.0);
}

TEST_F(RigCommands, ModesAndPassbands) {
    rig.receive_in(mode_lsb96);
    EXPECT_EQ(ask("m"), "LSB\n2700\n");
    EXPECT_EQ(ask("M USB 0"), "RPRT 0\n");  // 0 keeps the width
    EXPECT_EQ(ask("m"), "USB\n2700\n");
    EXPECT_EQ(ask("M USB 2500"), "RPRT 0\n");  // the nearest the receiver has
    EXPECT_EQ(ask("m"), "USB\n2400\n");
    EXPECT_EQ(ask("M CWR 450"), "RPRT 0\n");
    EXPECT_EQ(ask("m"), "CWR\n500\n");
    EXPECT_EQ(rig.modes.selected_mode, mode_cwl);
    EXPECT_EQ(ask("M CW -1"), "RPRT 0\n");
    EXPECT_EQ(rig.modes.selected_mode, mode_cwu);
    // Each mode keeps a tuning of its own; a change asked for by a program keeps the
    // frequency, as a rig's does, where the new mode reaches it (CW shows a quarter of the
    // slice).
    EXPECT_EQ(ask("F 7020000"), "RPRT 0\n");
    EXPECT_EQ(ask("M LSB 0"), "RPRT 0\n");
    EXPECT_NEAR(tuned_frequency(rig.rx), 7020000, 12.0);
    EXPECT_EQ(ask("F 7090000"), "RPRT 0\n");
    EXPECT_EQ(ask("M CWR 0"), "RPRT 0\n");  // out of CW's reach: CW's own tuning
    const double cw_tuning = tuned_frequency(rig.rx);
    EXPECT_LT(cw_tuning, 7090000 - 12000);
    EXPECT_EQ(ask("F 7021000"), "RPRT 0\n");
    EXPECT_EQ(ask("M USB 0"), "RPRT 0\n");
    EXPECT_NEAR(tuned_frequency(rig.rx), 7021000, 12.0);
    EXPECT_EQ(ask("M CWR 0"), "RPRT 0\n");
    EXPECT_NEAR(tuned_frequency(rig.rx), 7021000, 12.0);
    EXPECT_EQ(ask("M AM 6000"), "RPRT -1\n");
    EXPECT_EQ(ask("M USB wide"), "RPRT -1\n");
    EXPECT_EQ(rig.modes.selected_mode, mode_cwl);
}

TEST_F(RigCommands, RefusalsOfTheCoreAreRejections) {
    rig.receive_in(mode_usb48);
    EXPECT_EQ(ask("M CW 500"), "RPRT -9\n");  // no CW at 48 kHz
    EXPECT_EQ(rig.modes.selected_mode, mode_usb48);
    rig.receive_in(mode_usb96);
    rig.rx.core.record_button_on = 1;  // recording: no change of family
    EXPECT_EQ(ask("M CW 500"), "RPRT -9\n");
    EXPECT_EQ(ask("M LSB 0"), "RPRT 0\n");  // a sideband of the same family is fine
    rig.rx.core.record_button_on = 0;
}

TEST_F(RigCommands, TheRestOfWhatClientsAsk) {
    EXPECT_EQ(ask("l STRENGTH"), "-12\n");
    EXPECT_EQ(ask("+l STRENGTH"), "get_level: STRENGTH\n-12\nRPRT 0\n");
    EXPECT_EQ(ask("l ?"), "STRENGTH\n");
    EXPECT_EQ(ask("l RFPOWER"), "RPRT -11\n");
    EXPECT_EQ(ask("v"), "VFOA\n");
    EXPECT_EQ(ask("V VFOA"), "RPRT 0\n");
    EXPECT_EQ(ask("V VFOB"), "RPRT -1\n");
    EXPECT_EQ(ask("s"), "0\nVFOA\n");
    EXPECT_EQ(ask("t"), "0\n");
    EXPECT_EQ(ask("T 1"), "RPRT -11\n");  // a receiver does not transmit
    EXPECT_EQ(ask("\\chk_vfo"), "0\n");
    EXPECT_EQ(ask("\\get_powerstat"), "1\n");
    EXPECT_EQ(ask("F"), "RPRT -1\n");
    EXPECT_EQ(ask("xyz"), "RPRT -1\n");
    const std::string dump = ask("\\dump_state");
    EXPECT_EQ(dump.substr(0, 6), "1\n1\n0\n");
    EXPECT_NE(dump.find("0x8e 80\n"), std::string::npos);  // CW, USB, LSB, CWR: 80 Hz
    EXPECT_NE(dump.find("0x8e 3100\n"), std::string::npos);
    EXPECT_EQ(dump.substr(dump.size() - 5), "done\n");
}

}  // namespace
