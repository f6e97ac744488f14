/*
 * Parses one line of the rig-control daemon's protocol into a request and formats the replies,
 * using one table that maps letters and long names to commands with their argument counts.
 * parse_rig_line strips an extended-answer prefix, splits the rest into words and looks up the
 * first; format_reply writes the plain or extended answer; dump_state_text builds the capability
 * block.
 */
#include "station/rig_protocol.h"

#include <cstdio>

namespace {

// A command takes args arguments plus up to optional_args more.
struct command_name {
    char letter;  // 0: only the long name
    const char* name;
    rig_command command;
    int args;  // arguments it takes
    int optional_args;
};

// Both 'q' and 'Q' give quit; long_name returns the first matching entry, so the echoed name is
// "quit" either way.
constexpr command_name commands[] = {
    {'f', "get_freq", rig_command::get_freq, 0, 0},
    {'F', "set_freq", rig_command::set_freq, 1, 0},
    {'m', "get_mode", rig_command::get_mode, 0, 0},
    {'M', "set_mode", rig_command::set_mode, 1, 1},  // the passband may be left out
    {'v', "get_vfo", rig_command::get_vfo, 0, 0},
    {'V', "set_vfo", rig_command::set_vfo, 1, 0},
    {'s', "get_split_vfo", rig_command::get_split_vfo, 0, 0},
    {'l', "get_level", rig_command::get_level, 1, 0},
    {'t', "get_ptt", rig_command::get_ptt, 0, 0},
    {'T', "set_ptt", rig_command::set_ptt, 1, 0},
    {0, "chk_vfo", rig_command::chk_vfo, 0, 0},
    {0, "dump_state", rig_command::dump_state, 0, 0},
    {0, "get_powerstat", rig_command::get_powerstat, 0, 0},
    {0, "get_lock_mode", rig_command::get_lock_mode, 0, 0},
    {'q', "quit", rig_command::quit, 0, 0},
    {'Q', "quit", rig_command::quit, 0, 0},
};

// Hamlib's mode bits of the receiver's modes: CW, USB, LSB, CWR.
constexpr unsigned mode_bits = 0x2 | 0x4 | 0x8 | 0x80;
constexpr uint64_t strength_level_bit = uint64_t(1) << 30;

// A word with a leading backslash is matched against long names only, a single character against
// letters only; "\" alone and "F7000000" both give null.
const command_name* find_command(std::string_view word) {
    if (word.size() > 1 && word[0] == '\\') {
        word.remove_prefix(1);
        for (const command_name& c : commands)
            if (word == c.name) return &c;
        return nullptr;
    }
    if (word.size() != 1) return nullptr;
    for (const command_name& c : commands)
        if (c.letter == word[0]) return &c;
    return nullptr;
}

// Runs of spaces, tabs or carriage returns give no empty words.
std::vector<std::string_view> words_of(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

const char* long_name(rig_command c) {
    for (const command_name& n : commands)
        if (n.command == c) return n.name;
    return "unknown";
}

}  // namespace

rig_request parse_rig_line(std::string_view line) {
    rig_request q;
    // "+f" sets the separator to a newline and ";f" keeps ';'; a nonzero separator selects the
    // extended form in format_reply.
    if (!line.empty() && (line[0] == '+' || line[0] == ';' || line[0] == '|' || line[0] == ',')) {
        q.separator = line[0] == '+' ? '\n' : line[0];
        line.remove_prefix(1);
    }
    std::vector<std::string_view> words = words_of(line);
    // A blank line stays empty and gets no answer, but a lone prefix such as "+" counts as unknown
    // and is answered.
    if (words.empty()) {
        if (q.separator) q.command = rig_command::unknown;
        return q;
    }
    // "+\get_freq" and "+ f" alike; a letter may be followed by its argument at once ("F7000000"
    // is not Hamlib's form and is refused as unknown).
    const command_name* c = find_command(words[0]);
    if (!c) {
        q.command = rig_command::unknown;
        return q;
    }
    q.command = c->command;
    for (size_t k = 1; k < words.size(); ++k) q.args.emplace_back(words[k]);
    const int n = int(q.args.size());
    // The command is kept even with a wrong count, so the caller can answer it with an error: "M
    // USB 2400" has 2 arguments against 1 plus 1 optional and passes; "M" alone fails.
    q.args_ok = n >= c->args && n <= c->args + c->optional_args;
    return q;
}

std::string format_reply(const rig_request& q, const rig_reply& a) {
    std::string out;
    char text[48];
    std::snprintf(text, sizeof text, "RPRT %d", a.code);
    if (!q.separator) {
        // Plain form: "f" answered with "7074000" gives "7074000\n"; a failed command, or one
        // without values, gives its "RPRT n" line alone.
        if (a.code == rig_ok && !a.values.empty()) {
            for (const auto& [name, value] : a.values) out += value + '\n';
            return out;
        }
        return std::string(text) + '\n';
    }
    const char sep = q.separator;
    // Extended form for "+f" with a value named Frequency: "get_freq:\nFrequency: 7074000\nRPRT
    // 0\n"; values are left out when the code is not rig_ok, but the RPRT line always ends the
    // answer.
    out = std::string(q.command == rig_command::unknown ? "unknown" : long_name(q.command)) + ':';
    for (const std::string& arg : q.args) out += ' ' + arg;
    out += sep;
    if (a.code == rig_ok)
        for (const auto& [name, value] : a.values)
            out += (name ? std::string(name) + ": " : std::string()) + value + sep;
    out += text;
    out += '\n';
    return out;
}

std::string dump_state_text(const std::vector<int32_t>& passbands_hz, double max_hz) {
    char line[128];
    std::string s = "1\n1\n0\n";  // protocol version, rig model, ITU region
    std::snprintf(line, sizeof line, "0.000000 %.6f 0x%x -1 -1 0x1 0x0\n", max_hz, mode_bits);
    s += line;
    s += "0 0 0 0 0 0 0\n";  // end of the receive ranges; no transmit ranges
    s += "0 0 0 0 0 0 0\n";
    std::snprintf(line, sizeof line, "0x%x 1\n0 0\n", mode_bits);  // tuning step [Hz]
    s += line;
    for (const int32_t width : passbands_hz) {
        std::snprintf(line, sizeof line, "0x%x %d\n", mode_bits, int(width));
        s += line;
    }
    s += "0 0\n";
    s += "0\n0\n0\n0\n\n\n";  // no RIT, XIT, IF shift, announcements, preamps, attenuators
    std::snprintf(line, sizeof line, "0x0\n0x0\n0x%llx\n0x0\n0x0\n0x0\n",
                  static_cast<unsigned long long>(strength_level_bit));
    s += line;
    s += "vfo_ops=0x0\nptt_type=0x0\ntargetable_vfo=0x0\nhas_set_vfo=0\nhas_get_vfo=1\n"
         "has_set_freq=1\nhas_get_freq=1\nhas_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\n"
         "has_mW2power=0\ntimeout=0\nrig_model=1\nrigctld_version=Tolvan 1.1\ndone\n";
    return s;
}

rig_mode rig_mode_of(std::string_view name) {
    if (name == "CW") return rig_mode::cw;
    if (name == "CWR") return rig_mode::cwr;
    // "PKTUSB" parses as usb, and rig_mode_name gives it back as "USB".
    if (name == "USB" || name == "PKTUSB") return rig_mode::usb;
    if (name == "LSB" || name == "PKTLSB") return rig_mode::lsb;
    return rig_mode::none;
}

const char* rig_mode_name(rig_mode m) {
    switch (m) {
        case rig_mode::cw:
            return "CW";
        case rig_mode::cwr:
            return "CWR";
        case rig_mode::usb:
            return "USB";
        case rig_mode::lsb:
            return "LSB";
        case rig_mode::none:
            break;
    }
    return "";
}
