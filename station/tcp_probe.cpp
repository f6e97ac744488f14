/*
 * Tests whether a network rig's device text reaches a TCP listener within a timeout, and does not
 * keep the connection. split turns the text into host and port. probe_tcp resolves them with
 * getaddrinfo and tries each address in turn with connect_within, which connects a non-blocking
 * socket, waits with poll and closes it again. The result is empty on the first success, or else
 * the resolver's message or the last tried address's error.
 */
#include "station/tcp_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

struct host_port {
    std::string host;
    std::string port;
};

// "[::1]:4532" gives ::1 and 4532; "[::1]" and "rig" get port 4532; "rig:4533" splits at the
// colon.
host_port split(const std::string& device) {
    if (!device.empty() && device.front() == '[') {
        const size_t close = device.find(']');
        if (close != std::string::npos) {
            const bool has_port = close + 1 < device.size() && device[close + 1] == ':';
            return {device.substr(1, close - 1),
                    has_port ? device.substr(close + 2) : std::to_string(default_rig_net_port)};
        }
    }
    const size_t colon = device.rfind(':');
    if (colon == std::string::npos) return {device, std::to_string(default_rig_net_port)};
    return {device.substr(0, colon), device.substr(colon + 1)};
}

// Connects one address without blocking longer than timeout_ms: 0 or an errno value.
int connect_within(const addrinfo& a, int timeout_ms) {
    // Non-blocking, so connect returns at once and poll alone bounds the wait.
    const int fd = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return errno;
    int err = 0;
    if (connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
        err = errno;
        // Any other error from connect is final at once, with no waiting.
        if (err == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            const int n = poll(&p, 1, timeout_ms);
            socklen_t len = sizeof err;
            if (n == 0)
                err = ETIMEDOUT;
            else if (n < 0)
                err = errno;
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
        }
    }
    // Closed on every path once the socket exists; the probe only asks whether a connection can be
    // made.
    close(fd);
    return err;
}

}  // namespace

std::string probe_tcp(const std::string& device, int timeout_ms) {
    const host_port hp = split(device);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // An empty host, as in ":4532", is tried on this machine.
    const int gai = getaddrinfo(hp.host.empty() ? "127.0.0.1" : hp.host.c_str(), hp.port.c_str(),
                                &hints, &list);
    if (gai != 0) return gai_strerror(gai);
    // Keeps ENOENT if the list has no address. The loop stops at the first 0, and otherwise ends
    // with the last address's error.
    int err = ENOENT;
    for (const addrinfo* a = list; a && err != 0; a = a->ai_next)
        err = connect_within(*a, timeout_ms);
    freeaddrinfo(list);
    return err == 0 ? std::string() : std::error_code(err, std::system_category()).message();
}
