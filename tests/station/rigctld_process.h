#pragma once
// Hamlib's own tools as the rig in the link's tests: `rigctld -m 1` (the dummy rig) on a free
// loopback port, and `rigctl -m 2` (NET rigctl) to set and read it as another program would.
// Every process a test starts is killed and waited for when its record goes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

// A TCP socket bound to a loopback port (0: the system's pick), listening when asked; its
// port, 0 when it could not be had. Closed when the record goes.
struct loopback_socket {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;

    explicit loopback_socket(bool listening) {
        sockaddr_in a = address(0);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            (!listening || listen(fd, 8) == 0) &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~loopback_socket() { close(fd); }
    loopback_socket(const loopback_socket&) = delete;
    loopback_socket& operator=(const loopback_socket&) = delete;

    static sockaddr_in address(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        return a;
    }
};

inline std::string loopback_device(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

// A loopback port nobody uses now, below the system's range of ephemeral ports (32768 and
// up): a port from that range can be handed out again as the local end of a connection,
// and a connection to it from itself then "succeeds" with nobody listening, while the
// server that was to take the port cannot bind it.
inline int free_port() {
    static std::minstd_rand pick{uint32_t(getpid())};
    for (int tries = 0; tries < 1000; ++tries) {
        const int port = 20000 + int(pick() % 12000);
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = loopback_socket::address(port);
        const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (free) return port;
    }
    return 0;
}

// Something listens on the port (a connection to itself does not count).
inline bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopback_socket::address(port);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
                           getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
                           ntohs(local.sin_port) != port;
    close(fd);
    return connected;
}

// A rig server that never answers: a listening port whose connections the system takes into
// its backlog and nobody serves.
using silent_server = loopback_socket;

// A child process, killed and reaped when the record goes, and killed by the system should
// this test process die first. Its stdout to `out_fd` when >= 0, stderr to /dev/null.
struct child {
    pid_t pid = -1;

    child() = default;
    ~child() { end(); }
    child(const child&) = delete;
    child& operator=(const child&) = delete;

    void spawn(const std::vector<std::string>& args, int out_fd = -1) {
        end();
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid != 0) return;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // It has not ended (reaped here when it has).
    bool running() {
        if (pid <= 0) return false;
        if (waitpid(pid, nullptr, WNOHANG) == 0) return true;
        pid = -1;
        return false;
    }
    void end() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Waits up to `limit` for the process to end by itself; its exit status, or -1 (then it
    // is killed).
    int finish(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        end();
        return -1;
    }
};

// The dummy rig served on 127.0.0.1:port.
struct rigctld_process {
    int port = free_port();
    child process;

    std::string device() const { return loopback_device(port); }
    // Starts it (again, on the same port); true once it takes connections (up to 5 s).
    bool start() {
        process.spawn({"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            // What answers must be the rigctld just started, not one that could not bind.
            if (accepts(port)) return process.running();
            if (!process.running()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void kill_it() { process.end(); }
};

// Runs `rigctl -m 2 -r device args...`; its standard output, or "failed" when it did not
// end well within 5 s.
inline std::string rigctl(const std::string& device, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return "failed";
    std::vector<std::string> all = {"rigctl", "-m", "2", "-r", device};
    all.insert(all.end(), args.begin(), args.end());
    child c;
    c.spawn(all, fds[1]);
    close(fds[1]);
    std::string out;
    char buf[256];
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    close(fds[0]);
    if (c.finish(std::chrono::seconds(5)) != 0) return "failed";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}
