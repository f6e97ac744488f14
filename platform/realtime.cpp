#include "platform/realtime.h"

#include <dbus/dbus.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

namespace {

constexpr const char* rtkit_name = "org.freedesktop.RealtimeKit1";
constexpr const char* rtkit_path = "/org/freedesktop/RealtimeKit1";
constexpr int nice_lowest = -20;

// A private connection to the system bus for one request, closed when it goes.
struct system_bus {
    DBusConnection* c = nullptr;
    system_bus() {
        dbus_threads_init_default();
        DBusError e;
        dbus_error_init(&e);
        c = dbus_bus_get_private(DBUS_BUS_SYSTEM, &e);
        dbus_error_free(&e);
        if (c) dbus_connection_set_exit_on_disconnect(c, false);
    }
    ~system_bus() {
        if (!c) return;
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
    system_bus(const system_bus&) = delete;
    system_bus& operator=(const system_bus&) = delete;
};

// Sends `m` (consumed) and waits for the reply; null on an error or a refusal.
DBusMessage* call(system_bus& bus, DBusMessage* m) {
    if (!m) return nullptr;
    DBusError e;
    dbus_error_init(&e);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus.c, m, rtkit_timeout_ms, &e);
    dbus_message_unref(m);
    dbus_error_free(&e);
    return reply;
}

// An integer property of rtkit (MaxRealtimePriority, MinNiceLevel, RTTimeUSecMax).
std::optional<int64_t> rtkit_property(system_bus& bus, const char* name) {
    DBusMessage* m = dbus_message_new_method_call(rtkit_name, rtkit_path,
                                                  "org.freedesktop.DBus.Properties", "Get");
    if (!m) return std::nullopt;
    const char* iface = rtkit_name;
    if (!dbus_message_append_args(m, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name,
                                  DBUS_TYPE_INVALID)) {
        dbus_message_unref(m);
        return std::nullopt;
    }
    DBusMessage* reply = call(bus, m);
    if (!reply) return std::nullopt;
    std::optional<int64_t> value;
    DBusMessageIter it, variant;
    if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&it, &variant);
        const int type = dbus_message_iter_get_arg_type(&variant);
        if (type == DBUS_TYPE_INT32) {
            dbus_int32_t v = 0;
            dbus_message_iter_get_basic(&variant, &v);
            value = v;
        } else if (type == DBUS_TYPE_INT64) {
            dbus_int64_t v = 0;
            dbus_message_iter_get_basic(&variant, &v);
            value = v;
        }
    }
    dbus_message_unref(reply);
    return value;
}

// rtkit's MakeThreadRealtime (`realtime`: value is the priority) or MakeThreadHighPriority
// (value is the nice level) for tid; true when granted.
bool rtkit_request(system_bus& bus, bool realtime, pid_t tid, int value) {
    DBusMessage* m = dbus_message_new_method_call(
        rtkit_name, rtkit_path, rtkit_name, realtime ? "MakeThreadRealtime" : "MakeThreadHighPriority");
    if (!m) return false;
    const dbus_uint64_t thread = dbus_uint64_t(tid);
    const dbus_uint32_t priority = dbus_uint32_t(value);
    const dbus_int32_t nice = value;
    const bool appended =
        realtime ? dbus_message_append_args(m, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32,
                                            &priority, DBUS_TYPE_INVALID)
                 : dbus_message_append_args(m, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_INT32, &nice,
                                            DBUS_TYPE_INVALID);
    if (!appended) {
        dbus_message_unref(m);
        return false;
    }
    DBusMessage* reply = call(bus, m);
    if (!reply) return false;
    const bool ok = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    dbus_message_unref(reply);
    return ok;
}

// rtkit grants real time only to a process that cannot hog a core with it: its RLIMIT_RTTIME
// must not exceed the daemon's RTTimeUSecMax. A real-time thread that runs that long without
// blocking gets SIGXCPU; the DSP thread blocks after every block (0.1-0.5 ms of work).
bool limit_rttime(int64_t max_us) {
    rlimit l{};
    if (getrlimit(RLIMIT_RTTIME, &l) != 0) return false;
    const rlim_t want = rlim_t(max_us);
    if (l.rlim_max != RLIM_INFINITY && l.rlim_max <= want && l.rlim_cur <= want) return true;
    l.rlim_cur = std::min<rlim_t>(l.rlim_cur, want);
    l.rlim_max = std::min<rlim_t>(l.rlim_max, want);
    return setrlimit(RLIMIT_RTTIME, &l) == 0;
}

// rtkit's highest real-time priority less `below`, at least 1.
bool rtkit_realtime(pid_t tid, int below) {
    system_bus bus;
    if (!bus.c) return false;
    const auto priority = rtkit_property(bus, "MaxRealtimePriority");
    const auto rttime = rtkit_property(bus, "RTTimeUSecMax");
    if (!priority || *priority < 1 || !rttime || !limit_rttime(*rttime)) return false;
    return rtkit_request(bus, true, tid, std::max(1, int(*priority) - below));
}

bool rtkit_nice(pid_t tid, int nice) {
    system_bus bus;
    if (!bus.c) return false;
    const auto lowest = rtkit_property(bus, "MinNiceLevel");
    if (!lowest) return false;
    return rtkit_request(bus, false, tid, std::max(nice, int(*lowest)));
}

int current_nice(pid_t tid) {
    errno = 0;
    const int n = getpriority(PRIO_PROCESS, id_t(tid));
    return errno == 0 ? n : 0;
}

// The lowest nice level the process may set without a capability (RLIMIT_NICE).
int nice_floor() {
    rlimit l{};
    if (getrlimit(RLIMIT_NICE, &l) != 0 || l.rlim_cur == 0) return 20;
    return 20 - int(std::min<rlim_t>(l.rlim_cur, 40));
}

// Sets the nice level directly: the one wanted (with the capability), else the lowest the
// limit allows. True when the thread now runs below nice 0.
bool set_nice(pid_t tid, int nice) {
    if (setpriority(PRIO_PROCESS, id_t(tid), nice) == 0) return nice < 0;
    const int allowed = std::max(nice, nice_floor());
    if (allowed < 0 && setpriority(PRIO_PROCESS, id_t(tid), allowed) == 0) return true;
    return false;
}

}  // namespace

pid_t current_tid() {
    return gettid();
}

thread_schedule read_schedule(pid_t tid) {
    thread_schedule s;
    const int policy = sched_getscheduler(tid);
    s.policy = policy < 0 ? SCHED_OTHER : policy & ~SCHED_RESET_ON_FORK;
    sched_param p{};
    if (sched_getparam(tid, &p) == 0) s.priority = p.sched_priority;
    s.nice = current_nice(tid);
    return s;
}

sched_grant make_realtime(pid_t tid, int below, int nice) {
    sched_param p{};
    p.sched_priority = std::max(1, sched_get_priority_max(SCHED_FIFO) - below);
    // With CAP_SYS_NICE or an rtprio limit at least that high.
    if (sched_setscheduler(tid, SCHED_FIFO, &p) == 0) return sched_grant::realtime;
    rlimit l{};
    if (getrlimit(RLIMIT_RTPRIO, &l) == 0 && l.rlim_cur > 0) {
        const rlim_t highest = rlim_t(sched_get_priority_max(SCHED_FIFO));
        p.sched_priority = std::max(1, int(std::min(l.rlim_cur, highest)) - below);
        if (sched_setscheduler(tid, SCHED_FIFO, &p) == 0) return sched_grant::realtime;
    }
    if (rtkit_realtime(tid, below)) return sched_grant::realtime;
    return raise_priority(tid, nice);
}

sched_grant make_time_critical(pid_t tid) {
    return make_realtime(tid, 0, nice_lowest);
}

sched_grant raise_priority(pid_t tid, int nice) {
    if (set_nice(tid, nice)) return sched_grant::nice;
    if (rtkit_nice(tid, nice) && current_nice(tid) < 0) return sched_grant::nice;
    return sched_grant::normal;
}
