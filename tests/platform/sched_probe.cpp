// Runs one worker thread with the scheduling the receiver asks for and prints what it got:
// "grant G policy P priority R nice N rttime T". As root it can first set its limits and give
// up root, so that the test sees what an ordinary user gets:
//   sched_probe [--rtprio N] [--nice-limit N] [--user NAME] [--stream]
// --stream asks for the stream thread's scheduling (one step under the DSP thread's).
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/event.h"
#include "platform/thread.h"

namespace {

constexpr int stream_nice = -11;
constexpr int stream_below = 1;

manual_event wake;

void parked_body(worker_thread& self, void*) {
    while (thread_checkpoint(self)) event_wait_for(wake, 20);
}

const char* policy_name(int p) {
    return p == SCHED_FIFO ? "fifo" : p == SCHED_RR ? "rr" : "other";
}

const char* grant_name(sched_grant g) {
    return g == sched_grant::realtime ? "realtime" : g == sched_grant::nice ? "nice" : "normal";
}

bool set_limit(int resource, long v) {
    rlimit l{rlim_t(v), rlim_t(v)};
    return setrlimit(resource, &l) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool stream = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rtprio" && i + 1 < argc) {
            if (!set_limit(RLIMIT_RTPRIO, std::atol(argv[++i]))) return 2;
        } else if (a == "--nice-limit" && i + 1 < argc) {
            if (!set_limit(RLIMIT_NICE, std::atol(argv[++i]))) return 2;
        } else if (a == "--user" && i + 1 < argc) {
            const passwd* pw = getpwnam(argv[++i]);
            if (!pw || setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 ||
                setuid(pw->pw_uid) != 0)
                return 2;
        } else if (a == "--stream") {
            stream = true;
        } else {
            std::fprintf(stderr, "sched_probe: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    worker_thread t;
    thread_create(t, parked_body, nullptr);
    sched_grant g;
    if (stream) {
        while (t.tid.load() == 0) sleep_ms(1);
        g = make_realtime(t.tid.load(), stream_below, stream_nice);
    } else {
        thread_set_priority(t, thread_priority::time_critical);
        g = t.grant.load();
    }
    const thread_schedule s = read_schedule(t.tid.load());
    rlimit rt{};
    getrlimit(RLIMIT_RTTIME, &rt);
    std::printf("grant %s policy %s priority %d nice %d rttime %lld\n", grant_name(g),
                policy_name(s.policy), s.priority, s.nice,
                rt.rlim_max == RLIM_INFINITY ? -1LL : (long long)rt.rlim_max);
    thread_stop(t, [](void*) { event_set(wake); }, nullptr);
    return 0;
}
