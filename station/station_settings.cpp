/*
 * Turns the station's keys in the extra settings file into station_settings and back.
 * read_station_settings starts from the struct's defaults and lets the small reader take each key.
 * A missing key keeps its default. A bad value also keeps the default and adds a problem naming
 * the line and the value found. Numbers pass through whole_number_in against the ranges in the
 * header. write_station_settings sets all nine keys on each call, so any write puts every key in
 * the file.
 */
#include "station/station_settings.h"

#include <charconv>
#include <optional>

namespace {

// Holds references to the caller's settings and problem list, so it must not outlive
// read_station_settings.
struct reader {
    const more_settings& s;
    std::vector<settings_problem>& problems;

    void bad(int line, const char* key, const std::string& v, const char* wanted) {
        // For example, rig_flip = maybe gives: rig_flip must be yes or no, not "maybe".
        problems.push_back({line, std::string(key) + " must be " + wanted + ", not \"" + v + "\""});
    }
    void yes_no(const char* key, bool& out, const char* yes, const char* no) {
        int line = 0;
        const std::optional<std::string> v = more_value(s, key, &line);
        if (!v) return;
        // The match is exact, so "On" or "YES" is reported and the default stays.
        if (*v == yes || *v == no)
            out = *v == yes;
        else
            bad(line, key, *v, (std::string(yes) + " or " + no).c_str());
    }
    void number(const char* key, int32_t& out, setting_range range, const char* wanted) {
        int line = 0;
        const std::optional<std::string> v = more_value(s, key, &line);
        // On a bad value whole_number_in leaves out untouched, so the default stays.
        if (v && !whole_number_in(*v, range, out)) bad(line, key, *v, wanted);
    }
};

}  // namespace

bool whole_number_in(const std::string& text, setting_range range, int32_t& out) {
    // Parsed as 64 bits, so text such as "5000000000" still parses and is then refused by the
    // range check.
    int64_t n = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, n);
    // from_chars takes no leading blank or '+', and p != end refuses trailing text. So "7356"
    // passes for a port, while "7356 ", "+7356", "0" and "70000" are refused.
    if (text.empty() || ec != std::errc() || p != end || n < range.low || n > range.high)
        return false;
    // The narrowing cannot lose bits for the four ranges declared, which all fit in int32_t.
    out = int32_t(n);
    return true;
}

const char* link_role_name(link_role role) {
    switch (role) {
        case link_role::follow:
            return "follow";
        case link_role::tune:
            return "tune";
        case link_role::off:
            break;
    }
    // Any role other than follow or tune is named "off".
    return "off";
}

station_settings read_station_settings(const more_settings& s,
                                       std::vector<settings_problem>& problems) {
    station_settings st;
    reader r{s, problems};
    r.yes_no("rig_server", st.server_on, "on", "off");
    r.number("rig_server_port", st.server_port, port_range, "a port number 1..65535");
    int line = 0;
    // Only the length is checked here: an empty value or one over 64 characters is reported, and
    // any other text becomes the address.
    if (std::optional<std::string> v = more_value(s, "rig_server_address", &line)) {
        if (v->empty() || v->size() > 64)
            r.bad(line, "rig_server_address", *v, "an IPv4 address");
        else
            st.server_address = *v;
    }
    if (std::optional<std::string> v = more_value(s, "rig_link", &line)) {
        bool known = false;
        // Compared against the same names the writer uses, so a written file reads back the same
        // role. An unknown word leaves the role at off.
        for (const link_role role : {link_role::off, link_role::follow, link_role::tune})
            if (*v == link_role_name(role)) {
                st.role = role;
                known = true;
            }
        if (!known) r.bad(line, "rig_link", *v, "off, follow or tune");
    }
    r.number("rig_model", st.rig_model, model_range, "Hamlib's model number");
    // Any text is taken, an empty one included, and nothing is reported for this key.
    if (std::optional<std::string> v = more_value(s, "rig_device")) st.rig_device = *v;
    r.number("rig_speed", st.rig_speed, speed_range, "a speed in baud (0: the model's own)");
    r.number("rig_if_offset", st.if_offset_hz, if_offset_range, "an offset in Hz");
    r.yes_no("rig_flip", st.flip, "yes", "no");
    return st;
}

void write_station_settings(more_settings& s, const station_settings& st) {
    set_more_value(s, "rig_server", st.server_on ? "on" : "off");
    set_more_value(s, "rig_server_port", std::to_string(st.server_port));
    set_more_value(s, "rig_server_address", st.server_address);
    set_more_value(s, "rig_link", link_role_name(st.role));
    set_more_value(s, "rig_model", std::to_string(st.rig_model));
    set_more_value(s, "rig_device", st.rig_device);
    set_more_value(s, "rig_speed", std::to_string(st.rig_speed));
    set_more_value(s, "rig_if_offset", std::to_string(st.if_offset_hz));
    set_more_value(s, "rig_flip", st.flip ? "yes" : "no");
}
