// The scheduling the receiver's time-critical threads get, read back from the kernel by
// sched_probe: as root, as an ordinary user, and as a desktop user whom rtkit serves (a
// private system bus with the real rtkit-daemon and polkit, scripts/rtkit-test-server).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs a shell command; its standard output, trailing newline removed.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

const std::string probe = SCHED_PROBE_EXE;
const std::string rtkit_server = std::string(TOLVAN_SOURCE_DIR) + "/scripts/rtkit-test-server";
// An address where no system bus answers: no rtkit.
const std::string no_bus = "env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus ";

bool root() {
    return geteuid() == 0;
}

// The nice level the probe starts with, this process's (a test run under `nice` passes it
// on); a thread that is not raised keeps it.
std::string inherited_nice() {
    errno = 0;
    return std::to_string(getpriority(PRIO_PROCESS, 0));
}

}  // namespace

TEST(Scheduling, WithRootsCapabilityTheDspThreadIsRealTimeAtTheHighestPriority) {
    if (!root()) GTEST_SKIP() << "needs root";
    EXPECT_EQ(run(no_bus + probe),
              "grant realtime policy fifo priority 99 nice " + inherited_nice() + " rttime -1");
    EXPECT_EQ(run(no_bus + probe + " --stream"),
              "grant realtime policy fifo priority 98 nice " + inherited_nice() + " rttime -1");
}

// Without a capability, an rtprio limit or rtkit, nothing can be raised, and nothing claims
// it was: the threads keep the normal priority.
TEST(Scheduling, AnOrdinaryUserWithoutRtkitKeepsTheNormalPriority) {
    if (!root()) GTEST_SKIP() << "needs root to become another user";
    EXPECT_EQ(run(no_bus + probe + " --user nobody"),
              "grant normal policy other priority 0 nice " + inherited_nice() + " rttime -1");
    EXPECT_EQ(run(no_bus + probe + " --user nobody --stream"),
              "grant normal policy other priority 0 nice " + inherited_nice() + " rttime -1");
}

// On a desktop rtkit grants real time up to its MaxRealtimePriority (20), as round-robin,
// once the process has limited its real-time CPU time (RLIMIT_RTTIME) to the daemon's
// RTTimeUSecMax (200 ms); the stream thread gets the step below.
TEST(Scheduling, ADesktopUserGetsRealTimeThroughRtkit) {
    if (!root()) GTEST_SKIP() << "needs root to start rtkit-daemon";
    const std::string dir = std::filesystem::current_path() / "rtkit-test";
    const std::string env = run(rtkit_server + " start " + dir + " " + std::to_string(getpid()));
    ASSERT_EQ(env.rfind("DBUS_SYSTEM_BUS_ADDRESS=", 0), 0u) << env;
    EXPECT_EQ(run("env " + env + " " + probe + " --user nobody"),
              "grant realtime policy rr priority 20 nice " + inherited_nice() + " rttime 200000");
    EXPECT_EQ(run("env " + env + " " + probe + " --user nobody --stream"),
              "grant realtime policy rr priority 19 nice " + inherited_nice() + " rttime 200000");
    run(rtkit_server + " stop " + dir);
}
