/*
 * Runs a socket thread that turns client lines into jobs, and a hand-off through which the GUI
 * thread answers them. The thread polls an eventfd, the listening socket and each client; whole
 * lines become rig_job entries stamped with the client's serial and are pushed to the queue's
 * asked list once per round. serve_rig_requests takes that list under the lock, answers it without
 * the lock, moves the jobs to answered and writes the eventfd; the thread then appends each answer
 * to its client's output. The queue is dropped only after stop_rig_server has joined the thread,
 * and the GUI calls return early without it.
 */
#include "station/rig_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

// A request on its way to the GUI thread, and its answer on the way back.
struct rig_job {
    // Jobs name their connection by serial, not by position, because clients are erased from the
    // vector while jobs are away; serials only grow, so an answer never reaches a later
    // connection.
    uint64_t client = 0;  // the connection's serial number
    rig_request request;
    std::string answer;
    bool close_after = false;
};

struct rig_server_queue {
    std::mutex lock;  // held only to move jobs or the state in or out
    std::vector<rig_job> asked;
    std::vector<rig_job> answered;
    rig_state state;
    bool state_known = false;  // published at least once
};

namespace {

struct client {
    int fd = -1;
    uint64_t serial = 0;
    std::string in;   // bytes read, not yet a whole line
    std::string out;  // answers not yet sent
    // Jobs of this client in the queue or with the GUI thread; they still count after the
    // connection has closed, until their answers come back.
    int in_flight = 0;
    bool closing = false;  // "q", or a line too long: close once the answers are sent
    bool ended = false;    // the peer sent all it will: its lines are answered, then closed
};

// Adds one to the eventfd's counter; poll sees it readable until take_answers reads the counter
// back to zero.
void wake(int fd) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

struct server_loop {
    rig_server& s;
    std::vector<client> clients;
    uint64_t next_serial = 1;

    client* find(uint64_t serial) {
        for (client& c : clients)
            if (c.serial == serial) return &c;
        return nullptr;
    }

    void accept_clients() {
        for (;;) {
            // Loops until accept4 fails, which on the non-blocking socket means no connection is
            // waiting.
            const int fd = accept4(s.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            // With 16 entries held, closed ones still waiting for answers among them, a new
            // connection is accepted and closed at once rather than left in the backlog.
            if (int(clients.size()) >= max_rig_clients) {
                close(fd);
                continue;
            }
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // Answers are short: the kernel need not hold megabytes for a client that
            // does not read them.
            const int buffer = int(max_unsent_answer);
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
            clients.push_back({fd, next_serial++, {}, {}, 0, false, false});
        }
    }

    // A client that does not read its answers is let go.
    static bool let_go_if_not_reading(client& c) {
        // Closes the socket but keeps the entry: in is cleared so no more lines are taken, and
        // drop_finished erases it once in_flight is zero.
        if (c.out.size() <= max_unsent_answer) return false;
        close(c.fd);
        c.fd = -1;
        c.in.clear();
        return true;
    }

    // Whole lines become jobs, up to the number a client may have waiting. A request that
    // changes nothing is answered at once from the published state, unless one of the same
    // client waits for the GUI thread (the answers keep their order).
    void take_lines(client& c, std::vector<rig_job>& jobs, const rig_state* state) {
        // At 16 waiting jobs the remaining lines stay in in; read_client then stops reading past 2
        // * max_rig_line bytes, so the kernel's buffers, not this process, hold what a fast sender
        // adds.
        while (!c.closing && c.in_flight < max_requests_in_flight) {
            const size_t end = c.in.find('\n');
            if (end == std::string::npos) {
                // No line end within max_rig_line bytes: the line can only be too long, so the
                // client gets "RPRT -1" and is closed once that is sent.
                if (c.in.size() > max_rig_line) {
                    c.out += "RPRT -1\n";
                    c.closing = true;
                }
                return;
            }
            std::string_view line(c.in.data(), end);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() > max_rig_line) {
                c.out += "RPRT -1\n";
                c.closing = true;
                return;
            }
            rig_job job{c.serial, parse_rig_line(line), {}, false};
            c.in.erase(0, end + 1);
            if (job.request.command == rig_command::empty) continue;
            const rig_command command = job.request.command;
            // Answering at once only when nothing of this client waits keeps the order: after "F
            // 7000000\nf\n" the "f" queues behind the set and reads the new frequency. Quit always
            // goes through the queue so that close_after is set.
            if (state && c.in_flight == 0 && command != rig_command::quit &&
                changes_nothing(command)) {
                c.out += format_reply(job.request, answer_from_state(job.request, *state));
                if (let_go_if_not_reading(c)) return;
                continue;
            }
            if (job.request.command == rig_command::quit) {
                // Answered after what is still waiting: "q" closes the connection.
                job.close_after = true;
            }
            ++c.in_flight;
            jobs.push_back(std::move(job));
        }
    }

    void read_client(client& c) {
        char buffer[4096];
        for (;;) {
            if (c.in.size() > 2 * max_rig_line) return;  // lines wait for answers first
            const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.in.append(buffer, size_t(n));
                continue;
            }
            if (n == 0) {
                // End of stream: lines already read are still answered; drop_finished closes the
                // socket afterwards.
                c.ended = true;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                close(c.fd);  // the peer is gone: nothing more to send
                c.fd = -1;
            }
            return;
        }
    }

    void write_client(client& c) {
        while (c.fd >= 0 && !c.out.empty()) {
            // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE.
            const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                c.out.erase(0, size_t(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
            close(c.fd);
            c.fd = -1;
            return;
        }
    }

    void take_answers() {
        uint64_t count = 0;
        // Reading the eventfd resets its counter; the count itself is not needed.
        [[maybe_unused]] const ssize_t n = read(s.wake_fd, &count, sizeof count);
        std::vector<rig_job> answered;
        {
            std::lock_guard<std::mutex> hold(s.queue->lock);
            answered.swap(s.queue->answered);
        }
        for (rig_job& job : answered) {
            client* c = find(job.client);
            if (!c) continue;
            // Counted down even for a closed connection, so drop_finished can erase it.
            --c->in_flight;
            if (c->fd < 0) continue;
            c->out += job.answer;
            // A quit's answer is empty, so it only marks the connection to close after the answers
            // before it.
            if (job.close_after) c->closing = true;
            let_go_if_not_reading(*c);
        }
    }

    void drop_finished() {
        for (size_t k = 0; k < clients.size();) {
            client& c = clients[k];
            // A peer that ended with an unterminated last line is done: that part is never
            // answered.
            const bool done = c.closing || (c.ended && c.in.find('\n') == std::string::npos);
            if (c.fd >= 0 && done && c.out.empty() && c.in_flight == 0) {
                close(c.fd);
                c.fd = -1;
            }
            // A closed connection stays known until its answers have come back.
            if (c.fd < 0 && c.in_flight == 0) {
                clients.erase(clients.begin() + long(k));
                continue;
            }
            ++k;
        }
        s.clients = int32_t(clients.size());
    }

    void run() {
        std::vector<pollfd> fds;
        while (!s.stopping) {
            fds.clear();
            fds.push_back({s.wake_fd, POLLIN, 0});
            fds.push_back({s.listen_fd, POLLIN, 0});
            // fds[k + 2] belongs to clients[k]; a closed client still gets an entry with fd -1,
            // which poll ignores, so the indices stay aligned.
            for (const client& c : clients) {
                short events = 0;
                if (c.fd >= 0 && !c.closing && !c.ended && c.in.size() <= 2 * max_rig_line)
                    events |= POLLIN;
                if (c.fd >= 0 && !c.out.empty()) events |= POLLOUT;
                fds.push_back({c.fd, events, 0});
            }
            // No timeout: only a client, a new connection or the eventfd (answers or stop) ends
            // the wait.
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
            if (s.stopping) break;
            if (fds[0].revents) take_answers();
            if (fds[1].revents & POLLIN) accept_clients();
            std::vector<rig_job> jobs;
            // Copied once per round so the lock is not held while lines are parsed and answered.
            rig_state state;
            bool state_known = false;
            {
                std::lock_guard<std::mutex> hold(s.queue->lock);
                state = s.queue->state;
                state_known = s.queue->state_known;
            }
            // Connections accepted in this round have no fds entry yet; the bound skips them until
            // the next poll.
            for (size_t k = 0; k + 2 < fds.size() && k < clients.size(); ++k) {
                client& c = clients[k];
                if (c.fd >= 0 && (fds[k + 2].revents & (POLLIN | POLLHUP | POLLERR)))
                    read_client(c);
                if (c.fd >= 0) take_lines(c, jobs, state_known ? &state : nullptr);
                if (c.fd >= 0 && (fds[k + 2].revents & POLLOUT)) write_client(c);
            }
            // Sends what take_answers and the immediate answers added this round, without waiting
            // for POLLOUT.
            for (client& c : clients) write_client(c);
            if (!jobs.empty()) {
                std::lock_guard<std::mutex> hold(s.queue->lock);
                for (rig_job& j : jobs) s.queue->asked.push_back(std::move(j));
            }
            drop_finished();
        }
        for (client& c : clients)
            if (c.fd >= 0) close(c.fd);
        clients.clear();
        s.clients = 0;
    }
};

}  // namespace

bool start_rig_server(rig_server& s, const std::string& address, int32_t port, std::string& error) {
    // Built first so each error names where it tried to listen.
    s.address = address + ":" + std::to_string(port);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        error = s.address + ": not an IPv4 address and port";
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = s.address + ": " + std::strerror(errno);
        return false;
    }
    const int on = 1;
    // SO_REUSEADDR lets a restart bind the port while old connections linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        listen(fd, max_rig_clients) != 0) {
        error = s.address + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    s.listen_fd = fd;
    s.wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    s.queue = std::make_shared<rig_server_queue>();
    s.stopping = false;
    // The thread holds s by reference, so s must stay in place until stop_rig_server has joined
    // it.
    s.thread = std::thread([&s] {
        pthread_setname_np(pthread_self(), "tolvan-rigctl");
        server_loop{s, {}, 1}.run();
    });
    return true;
}

void stop_rig_server(rig_server& s) {
    if (!s.thread.joinable()) return;
    // Set before the wake so the thread, leaving poll, exits; the descriptors are closed only
    // after the join, so the thread never polls a closed one.
    s.stopping = true;
    wake(s.wake_fd);
    s.thread.join();
    close(s.listen_fd);
    close(s.wake_fd);
    s.listen_fd = s.wake_fd = -1;
    s.queue.reset();
}

bool server_running(const rig_server& s) {
    return s.thread.joinable();
}

int serve_rig_requests(rig_server& s, const std::function<rig_reply(const rig_request&)>& answer) {
    if (!s.queue) return 0;
    std::vector<rig_job> jobs;
    {
        std::lock_guard<std::mutex> hold(s.queue->lock);
        // Taking the whole list and answering outside the lock keeps the server thread from
        // waiting on the answer callback.
        jobs.swap(s.queue->asked);
    }
    if (jobs.empty()) return 0;
    for (rig_job& job : jobs) {
        const rig_request& q = job.request;
        // Quit is not passed to answer; its empty answer only closes the connection.
        job.answer = q.command == rig_command::quit ? std::string() : format_reply(q, answer(q));
    }
    {
        std::lock_guard<std::mutex> hold(s.queue->lock);
        for (rig_job& j : jobs) s.queue->answered.push_back(std::move(j));
    }
    wake(s.wake_fd);
    return int(jobs.size());
}

void publish_rig_state(rig_server& s, const rig_state& state) {
    if (!s.queue) return;
    std::lock_guard<std::mutex> hold(s.queue->lock);
    s.queue->state = state;
    // From now on take_lines answers requests that change nothing from this copy.
    s.queue->state_known = true;
}
