#pragma once
// The rig-control server: a thread of its own takes TCP connections and their lines; the
// GUI thread answers the requests between frames (serve_rig_requests) and the thread sends
// the answers back in order. Nothing from the network runs on the audio or DSP threads,
// and nothing the network does can make the GUI thread wait: a client whose answers pile
// up unread, or whose line grows too long, is disconnected.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "station/rig_commands.h"

constexpr int max_rig_clients = 16;
constexpr int max_requests_in_flight = 16;          // per client, waiting for the GUI thread
constexpr std::size_t max_unsent_answer = 1 << 16;  // [bytes] per client

struct rig_server_queue;  // the hand-off between the two threads

struct rig_server {
    std::thread thread;
    std::shared_ptr<rig_server_queue> queue;
    int listen_fd = -1;
    int wake_fd = -1;  // eventfd: answers are waiting, or the server is to stop
    std::atomic<bool> stopping{false};
    std::atomic<int32_t> clients{0};  // connections open now
    std::string address;              // where it listens ("127.0.0.1:7356")
};

// Listens on address:port (IPv4) and starts the thread. False, with the reason in `error`
// ("127.0.0.1:7356: Address already in use"), when it cannot listen; nothing runs then.
bool start_rig_server(rig_server& s, const std::string& address, int32_t port, std::string& error);
// Closes every connection and joins the thread. Nothing when it is not running.
void stop_rig_server(rig_server& s);
bool server_running(const rig_server& s);

// GUI thread: answers the requests waiting, in the order they came; returns how many.
int serve_rig_requests(rig_server& s, const std::function<rig_reply(const rig_request&)>& answer);
// GUI thread, once a frame: the state the requests that change nothing are answered from at
// once, on the server's thread, when nothing of the same client waits before them.
void publish_rig_state(rig_server& s, const rig_state& state);
