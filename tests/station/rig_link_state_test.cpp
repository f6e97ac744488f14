// The rig link's state machine: when the rig counts as connected, lost and tried again, and
// the line the window shows for each state.
#include "station/rig_link_state.h"

#include <gtest/gtest.h>

namespace {

// Starting and opening at the same moment leaves the machine connected.
link_machine connected_at(int64_t now_ms) {
    link_machine m;
    step(m, link_event::started, now_ms);
    step(m, link_event::opened, now_ms);
    return m;
}

// In every case below, step returns true when the event changed the state and false when it did
// not.
TEST(RigLinkState, OpensThenLosesTheRigOnlyAfterFailedReadsInARow) {
    link_machine m;
    EXPECT_TRUE(step(m, link_event::started, 0));
    EXPECT_EQ(m.state, link_state::connecting);
    EXPECT_TRUE(step(m, link_event::opened, 10));
    EXPECT_EQ(m.state, link_state::connected);
    // failures_to_lose - 1 failures in a row still leave the rig connected.
    for (int i = 1; i < failures_to_lose; ++i) EXPECT_FALSE(step(m, link_event::read_failed, 20));
    EXPECT_FALSE(step(m, link_event::read_ok, 30));  // a good read starts the count again
    for (int i = 1; i < failures_to_lose; ++i) EXPECT_FALSE(step(m, link_event::read_failed, 40));
    EXPECT_EQ(m.state, link_state::connected);
    // The failure that reaches failures_to_lose loses the rig, and the retry time is counted from
    // this failure's time, 1000, not from the earlier ones at 20 or 40.
    EXPECT_TRUE(step(m, link_event::read_failed, 1000));
    EXPECT_EQ(m.state, link_state::lost);
    EXPECT_EQ(m.retry_at_ms, 1000 + retry_interval_ms);
}

TEST(RigLinkState, ALostRigIsTriedAgainWhenTheRetryTimeIsReached) {
    link_machine m;
    step(m, link_event::started, 0);
    EXPECT_TRUE(step(m, link_event::open_failed, 500));
    EXPECT_EQ(m.state, link_state::lost);
    // One millisecond short of retry_at_ms does nothing; at exactly retry_at_ms the machine goes
    // back to connecting.
    EXPECT_FALSE(step(m, link_event::retry_due, 500 + retry_interval_ms - 1));
    EXPECT_EQ(m.state, link_state::lost);
    EXPECT_TRUE(step(m, link_event::retry_due, 500 + retry_interval_ms));
    EXPECT_EQ(m.state, link_state::connecting);
    step(m, link_event::open_failed, 3000);
    EXPECT_EQ(m.retry_at_ms, 3000 + retry_interval_ms);  // from this failure, not the first
    step(m, link_event::retry_due, 5000);
    step(m, link_event::opened, 5001);
    EXPECT_EQ(m.state, link_state::connected);
    // Failures before the loss do not count against the rig found again.
    for (int i = 1; i < failures_to_lose; ++i) step(m, link_event::read_failed, 5100);
    EXPECT_EQ(m.state, link_state::connected);
}

// A machine that is off ignores every event except started, and a connected one ignores started,
// open_failed and retry_due, even when that comes far past any retry time.
TEST(RigLinkState, EventsThatDoNotFitTheStateChangeNothing) {
    link_machine off;
    for (link_event e : {link_event::opened, link_event::open_failed, link_event::read_ok,
                         link_event::read_failed, link_event::retry_due})
        EXPECT_FALSE(step(off, e, 0));
    EXPECT_EQ(off.state, link_state::off);

    link_machine m = connected_at(0);
    EXPECT_FALSE(step(m, link_event::started, 0));
    EXPECT_FALSE(step(m, link_event::open_failed, 0));
    EXPECT_FALSE(step(m, link_event::retry_due, 99999));
    EXPECT_EQ(m.state, link_state::connected);
}

TEST(RigLinkState, StoppingEndsEveryStateInOff) {
    link_machine connecting;
    step(connecting, link_event::started, 0);
    link_machine lost;
    step(lost, link_event::started, 0);
    step(lost, link_event::open_failed, 0);
    // The loop works on copies, so each of the three states is stopped on its own.
    for (link_machine m : {connecting, connected_at(0), lost}) {
        EXPECT_TRUE(step(m, link_event::stopped, 1));
        EXPECT_EQ(m.state, link_state::off);
        EXPECT_TRUE(step(m, link_event::started, 2));  // and it can start again
    }
}

TEST(RigLinkState, ReportsNameTheRigWhereItIsAndHamlibsError) {
    // The fields are the rig's model name, its Hamlib model number, its port and Hamlib's last
    // error, as the reports below show them.
    const link_names serial{"IC-7300", 3073, "/dev/ttyUSB0", "Communication timed out"};
    EXPECT_EQ(link_report(link_state::off, serial), "rig: off");
    EXPECT_EQ(link_report(link_state::connecting, serial), "rig: connecting to /dev/ttyUSB0");
    EXPECT_EQ(link_report(link_state::connected, serial), "rig: connected (IC-7300, Hamlib 3073)");
    EXPECT_EQ(link_report(link_state::lost, serial),
              "rig: no answer from /dev/ttyUSB0 (Communication timed out); trying again");
    // A rig without a port is named by its model.
    const link_names dummy{"Dummy", 1, "", ""};
    // An empty error leaves out the parentheses altogether.
    EXPECT_EQ(link_report(link_state::lost, dummy), "rig: no answer from Dummy; trying again");
}

}  // namespace
