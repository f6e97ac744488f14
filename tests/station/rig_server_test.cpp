// The rig-control server over real TCP connections: Hamlib's own client (rigctl, NET
// rigctl) tunes a receiver core through it, several clients at once, and clients that send
// garbage, overlong lines or floods, or never read, are cut off without holding up the
// others or the thread that answers.
#include "station/rig_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "receiver/tuning.h"
#include "station/rig_commands.h"
#include "tests/receiver/core_rig.h"
#include "tests/station/rigctld_process.h"

namespace {

using namespace std::chrono_literals;

// A connection of the test's own, with a deadline on every read.
struct test_client {
    int fd = -1;
    explicit test_client(int32_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
        timeval t{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    ~test_client() {
        if (fd >= 0) close(fd);
    }
    void send_text(const std::string& s) const {
        ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size()));
    }
    // Reads until `lines` line ends have come, the peer closes, or 5 s pass.
    std::string read_lines(int lines) const {
        std::string got;
        char c;
        while (lines > 0 && recv(fd, &c, 1, 0) == 1) {
            got += c;
            if (c == '\n') --lines;
        }
        return got;
    }
    // The peer closed the connection (after whatever it still sent).
    bool closed_by_peer() const {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }
};

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
    return out;
}

struct RigServer : ::testing::Test {
    core_rig rig;
    rig_server server;
    int32_t port = free_port();
    double strength = 7.0;
    rig_answer_context context{[](void* self) { return *static_cast<double*>(self); }, &strength,
                               false};
    std::atomic<bool> frames_on{true};
    std::atomic<bool> frames_paused{false};  // as while a modal box holds the GUI thread
    std::atomic<int> served{0};
    std::thread frames;  // stands for the GUI thread's frame loop

    void SetUp() override {
        reset_mode_table(rig.modes);
        rig.receive_in(mode_usb96);
        std::string error;
        ASSERT_TRUE(start_rig_server(server, "127.0.0.1", port, error)) << error;
        frames = std::thread([this] {
            while (frames_on) {
                if (!frames_paused) {
                    served += serve_rig_requests(server, [this](const rig_request& q) {
                        return answer_rig_request(rig.rx, q, context);
                    });
                    publish_rig_state(server, current_rig_state(rig.rx, context));
                }
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    void TearDown() override {
        frames_on = false;
        if (frames.joinable()) frames.join();
        stop_rig_server(server);
    }
    std::string rigctl(const std::string& args) {
        return run("timeout 20 rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " " + args +
                   " 2>&1");
    }
};

TEST_F(RigServer, HamlibsOwnClientTunesAndReads) {
    EXPECT_EQ(rigctl("F 7070000"), "");
    EXPECT_NEAR(tuned_frequency(rig.rx), 7070000, 12.0);
    // A new connection: Hamlib reads the receiver, not its own cache.
    EXPECT_EQ(rigctl("f"), std::to_string(std::lround(tuned_frequency(rig.rx))) + "\n");
    EXPECT_EQ(rigctl("M CW 500 m"), "CW\n500\n");
    EXPECT_EQ(rig.modes.selected_mode, mode_cwu);
    EXPECT_EQ(rigctl("M LSB 2400 m"), "LSB\n2400\n");
    const double tuned = tuned_frequency(rig.rx);
    EXPECT_EQ(rigctl("l STRENGTH"), "7\n");
    // Outside the slice: Hamlib's client reports the error and nothing moved.
    const std::string refused = rigctl("F 9000000");
    EXPECT_NE(refused.find("out of domain"), std::string::npos) << refused;
    EXPECT_EQ(tuned_frequency(rig.rx), tuned);
}

TEST_F(RigServer, TwoClientsAtOnceEachGetTheirOwnAnswersInOrder) {
    test_client a(port), b(port);
    ASSERT_GE(a.fd, 0);
    ASSERT_GE(b.fd, 0);
    a.send_text("F 7060000\nm\n");
    b.send_text("v\n\\get_powerstat\nt\n");
    EXPECT_EQ(b.read_lines(3), "VFOA\n1\n0\n");
    EXPECT_EQ(a.read_lines(3), "RPRT 0\nUSB\n2700\n");
    // "q" answers nothing and closes; the other stays.
    a.send_text("q\n");
    EXPECT_TRUE(a.closed_by_peer());
    b.send_text("s\n");
    EXPECT_EQ(b.read_lines(2), "0\nVFOA\n");
}

TEST_F(RigServer, GarbageIsAnsweredAndOverlongLinesEndTheConnection) {
    test_client a(port), b(port);
    a.send_text("hello rig\n\x01\x02\xff\n+\nF\nF 1e400\n");
    EXPECT_EQ(a.read_lines(5), "RPRT -1\nRPRT -1\nunknown:\nRPRT -1\nRPRT -1\n");
    a.send_text(std::string(5000, 'F'));  // no line end in sight
    EXPECT_EQ(a.read_lines(1), "RPRT -1\n");
    EXPECT_TRUE(a.closed_by_peer());
    b.send_text("f\n");
    EXPECT_EQ(b.read_lines(1), std::to_string(std::lround(tuned_frequency(rig.rx))) + "\n");
}

TEST_F(RigServer, AFloodFromAClientThatNeverReadsIsCutOffAndTheOthersGoOn) {
    test_client flood(port), other(port);
    std::string lines;
    for (int k = 0; k < 4096; ++k) lines += "\\dump_state\n";
    // The server takes the lines as it answers them; the answers pile up unread until the
    // server lets the client go, and the sending then fails.
    timeval t{1, 0};
    setsockopt(flood.fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    bool cut_off = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!cut_off && std::chrono::steady_clock::now() < deadline)
        cut_off = send(flood.fd, lines.data(), lines.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN &&
                  errno != EWOULDBLOCK;
    EXPECT_TRUE(cut_off);
    other.send_text("v\n");
    EXPECT_EQ(other.read_lines(1), "VFOA\n");
    EXPECT_LE(server.clients, 2);
}

TEST_F(RigServer, ReadsAreAnsweredAtOnceAndKeepTheirPlaceBehindAChange) {
    test_client a(port);
    a.send_text("f\n");
    const std::string before = a.read_lines(1);
    frames_paused = true;
    std::this_thread::sleep_for(30ms);
    // The GUI thread is held: reads are answered from the state it last published.
    a.send_text("m\nl STRENGTH\n");
    EXPECT_EQ(a.read_lines(3), "USB\n2700\n7\n");
    // A change waits for the GUI thread, and the read behind it waits too: it sees the change.
    a.send_text("F 7060000\nf\n");
    timeval t{0, 300000};
    setsockopt(a.fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    EXPECT_EQ(a.read_lines(1), "");
    frames_paused = false;
    t = {5, 0};
    setsockopt(a.fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    const std::string after = a.read_lines(2);
    EXPECT_EQ(after, "RPRT 0\n" + std::to_string(std::lround(tuned_frequency(rig.rx))) + "\n");
    EXPECT_NE(after.substr(7), before);
}

TEST_F(RigServer, AClientThatHasSaidAllStillGetsItsAnswers) {
    test_client a(port);
    a.send_text("v\nt\n");
    shutdown(a.fd, SHUT_WR);
    EXPECT_EQ(a.read_lines(2), "VFOA\n0\n");
    EXPECT_TRUE(a.closed_by_peer());
}

TEST(RigServerPort, APortInUseIsSaidAndNothingRuns) {
    const int32_t port = free_port();
    rig_server first, second;
    std::string error;
    ASSERT_TRUE(start_rig_server(first, "127.0.0.1", port, error)) << error;
    EXPECT_FALSE(start_rig_server(second, "127.0.0.1", port, error));
    EXPECT_NE(error.find("Address already in use"), std::string::npos) << error;
    EXPECT_FALSE(server_running(second));
    EXPECT_FALSE(start_rig_server(second, "localhost", port, error));
    EXPECT_NE(error.find("not an IPv4 address"), std::string::npos) << error;
    stop_rig_server(first);
    stop_rig_server(second);  // nothing to stop
}

}  // namespace
