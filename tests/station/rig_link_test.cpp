// The rig link against a real rig server: Hamlib's dummy rig served by rigctld on a loopback
// port, reached through Hamlib's NET rigctl model, and changed with rigctl as another
// program would. The receiver core follows it (or it follows the core) frame by frame.
#include "station/rig_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

#include "receiver/parameters.h"
#include "receiver/switching.h"
#include "receiver/tuning.h"
#include "station/hamlib_setup.h"
#include "station/rig_follow.h"
#include "tests/receiver/core_rig.h"
#include "tests/station/rigctld_process.h"

namespace {

using namespace std::chrono_literals;

constexpr int netrigctl_model = 2;
constexpr auto deadline = 5s;  // for an event the link should bring within about a second
constexpr auto frame = 20ms;   // the GUI's frame period

class RigLink : public ::testing::Test, public core_rig {
  protected:
    void SetUp() override {
        reset_mode_table(modes);
        receive_in(mode_lsb96, false);
        st.role = link_role::follow;
        st.rig_model = netrigctl_model;
        st.rig_device = server.device();
        ASSERT_TRUE(server.start());
    }
    ~RigLink() override { stop_rig_link(link); }

    // Runs the GUI's frames (follow_rig each) until `done` holds, up to the deadline.
    bool frames_until(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            changes += follow_rig(link, rx, st) ? 1 : 0;
            std::this_thread::sleep_for(frame);
        }
        return true;
    }
    bool in_state(link_state s) {
        return frames_until([&] { return rig_status(link).state == s; });
    }
    bool rig_reads(int64_t hz) {
        const std::string want = std::to_string(hz);
        return frames_until([&] { return rigctl(server.device(), {"f"}) == want; });
    }
    bool set_rig(int64_t hz) { return rigctl(server.device(), {"F", std::to_string(hz)}).empty(); }

    rigctld_process server;
    station_settings st;
    rig_link link;
    int changes = 0;  // frames in which follow_rig changed the receiver
};

// First of the tests that open a rig: Hamlib's rig_open writes the port's timeout back into
// the model's shared capabilities, so after any link has opened a NET rigctl rig, Hamlib's
// own default for the model is the link's 500 ms and this test could no longer tell.
TEST_F(RigLink, StoppingWhileTheRigDoesNotAnswerReturnsWithinAboutTheRigTimeout) {
    silent_server silent(true);
    ASSERT_GT(silent.port, 0);
    st.rig_device = loopback_device(silent.port);
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::connecting));
    std::this_thread::sleep_for(std::chrono::milliseconds(rig_timeout_ms / 5));  // into rig_open
    // Hamlib's own wait for this rig is 20 s; the link's is a few rig timeouts at most.
    auto stopped = std::async(std::launch::async, [&] { stop_rig_link(link); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(3 * rig_timeout_ms)),
              std::future_status::ready);
    stopped.wait();
    EXPECT_EQ(rig_status(link).text, "rig: off");
}

TEST_F(RigLink, TheCentreFrequencyFollowsTheRigAndTheInputIsReversedOnceOnConnect) {
    st.if_offset_hz = -12000;
    st.flip = true;
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::connected)) << rig_status(link).text;
    EXPECT_EQ(rig_status(link).text, "rig: connected (NET rigctl, Hamlib 2)");
    ASSERT_TRUE(set_rig(7100000));
    ASSERT_TRUE(frames_until([&] { return values.center_frequency_Hz == 7088000; }));
    EXPECT_GT(changes, 0);  // the panel was told
    EXPECT_EQ(rx.record.reverse_input, 1);

    set_reverse_input(rx, false);  // the user's choice stands until the next connect
    ASSERT_TRUE(set_rig(10125000));
    ASSERT_TRUE(frames_until([&] { return values.center_frequency_Hz == 10113000; }));
    EXPECT_EQ(rx.record.reverse_input, 0);
    changes = 0;
    for (int i = 0; i < 10; ++i) changes += follow_rig(link, rx, st) ? 1 : 0;
    EXPECT_EQ(changes, 0);  // nothing new, nothing changed
}

TEST_F(RigLink, ARigThatGoesAwayIsReportedLostAndFoundAgain) {
    st.flip = true;
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::connected)) << rig_status(link).text;
    server.kill_it();
    ASSERT_TRUE(in_state(link_state::lost)) << rig_status(link).text;
    const std::string text = rig_status(link).text;
    EXPECT_EQ(text.rfind("rig: no answer from " + server.device() + " (", 0), 0u) << text;
    EXPECT_NE(text.find("); trying again"), std::string::npos) << text;
    EXPECT_GT(text.find(')'), text.find('(') + 1) << "Hamlib's error text: " << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;

    set_reverse_input(rx, false);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(set_rig(3550000));
    ASSERT_TRUE(frames_until([&] { return values.center_frequency_Hz == 3550000; }))
        << rig_status(link).text;
    EXPECT_EQ(rig_status(link).state, link_state::connected);
    EXPECT_EQ(rx.record.reverse_input, 1);  // once more, for the new connection
}

TEST_F(RigLink, InTheTuneRoleTheRigIsSetToTheCentreLessTheOffset) {
    st.role = link_role::tune;
    st.if_offset_hz = 9000;
    set_center_frequency(rx, 7056212);
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::connected)) << rig_status(link).text;
    EXPECT_TRUE(rig_reads(7047212));  // on connect
    set_center_frequency(rx, 14074000);
    EXPECT_TRUE(rig_reads(14065000));
    EXPECT_EQ(values.center_frequency_Hz, 14074000);  // the rig's reading is not taken back

    server.kill_it();  // a new dummy rig, at its own frequency, is set on connect
    ASSERT_TRUE(in_state(link_state::lost));
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(rig_reads(14065000)) << rig_status(link).text;
}

TEST_F(RigLink, TheRigMovesToTheTunedStationWhichStaysUnderTheCursor) {
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::connected)) << rig_status(link).text;
    ASSERT_TRUE(set_rig(7100000));
    ASSERT_TRUE(frames_until([&] { return values.center_frequency_Hz == 7100000; }));
    tune(rx, 3000);
    const double station = tuned_frequency(rx);
    ASSERT_TRUE(rig_to_tuning(link, rx, st).ok());
    const int64_t rig_hz = std::llround(station);
    ASSERT_TRUE(frames_until([&] { return values.center_frequency_Hz == rig_hz; }));
    EXPECT_EQ(rigctl(server.device(), {"f"}), std::to_string(rig_hz));
    ASSERT_TRUE(frames_until([&] { return std::abs(tuned_frequency(rx) - station) < 25; }))
        << tuned_frequency(rx) << " Hz tuned, the station at " << station << " Hz";

    station_settings tune_role = st;
    tune_role.role = link_role::tune;
    EXPECT_FALSE(rig_to_tuning(link, rx, tune_role).ok());
    server.kill_it();
    ASSERT_TRUE(in_state(link_state::lost));
    EXPECT_FALSE(rig_to_tuning(link, rx, st).ok());
}

TEST_F(RigLink, StoppingWhileTheRigIsGoneReturnsPromptly) {
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::connected)) << rig_status(link).text;
    server.kill_it();
    ASSERT_TRUE(in_state(link_state::lost));
    // Waiting for the next try, which is further away than this deadline.
    auto stopped = std::async(std::launch::async, [&] { stop_rig_link(link); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(retry_interval_ms / 2)),
              std::future_status::ready);
    stopped.wait();
    EXPECT_EQ(rig_status(link).text, "rig: off");
}

TEST_F(RigLink, ARigThatCannotBeReachedOrDoesNotExistIsSaidSo) {
    server.kill_it();
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::lost));
    EXPECT_NE(rig_status(link).text.find("Connection refused"), std::string::npos)
        << rig_status(link).text;
    stop_rig_link(link);

    st.rig_model = 999999;
    start_rig_link(link, st);
    ASSERT_TRUE(in_state(link_state::lost));
    EXPECT_NE(rig_status(link).text.find("Hamlib has no model 999999"), std::string::npos)
        << rig_status(link).text;

    st.role = link_role::off;
    start_rig_link(link, st);
    EXPECT_EQ(rig_status(link).text, "rig: off");
    EXPECT_FALSE(link.thread.joinable());
}

TEST(RigModels, HamlibNamesItsModelsByMakerAndModel) {
    EXPECT_EQ(rig_model_name(1), "Hamlib Dummy");
    EXPECT_EQ(rig_model_name(netrigctl_model), "Hamlib NET rigctl");
    EXPECT_EQ(rig_model_name(999999), "");
}

}  // namespace
