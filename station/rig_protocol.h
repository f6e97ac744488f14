#pragma once
// The line protocol of Hamlib's rig-control daemon, as far as a receiver needs it: a
// request per line ("f", "F 7074000.5", "\get_mode", "+m" for the extended answer), and
// the answers: the values one per line, or "RPRT n" with Hamlib's error code.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr std::size_t max_rig_line = 1024;  // [bytes] a longer line ends the connection

// Hamlib's error codes, as "RPRT n" carries them.
enum rig_code : int {
    rig_ok = 0,
    rig_einval = -1,    // invalid parameter
    rig_erjcted = -9,   // rejected: the receiver cannot do it now
    rig_enavail = -11,  // not available on a receiver
    rig_edom = -17,     // out of range
};

enum class rig_command : uint8_t {
    get_freq,
    set_freq,
    get_mode,
    set_mode,
    get_vfo,
    set_vfo,
    get_split_vfo,
    get_level,
    get_ptt,
    set_ptt,
    chk_vfo,
    dump_state,
    get_powerstat,
    get_lock_mode,
    quit,
    unknown,  // not a command this receiver knows
    empty,    // a blank line: no answer
};

struct rig_request {
    rig_command command = rig_command::empty;
    std::vector<std::string> args;
    bool args_ok = true;  // the command has the number of arguments it takes
    char separator = 0;   // extended answer: the separator ('\n' for '+'), else 0
};

// One request from one line (without its line end).
rig_request parse_rig_line(std::string_view line);

// What a command gives back: named values (a null name: the value alone), then the code.
struct rig_reply {
    std::vector<std::pair<const char*, std::string>> values;
    int code = rig_ok;
};

// The answer's text, with its line end: the values one per line when the command gives
// values and succeeded, "RPRT n" otherwise; the extended form echoes the command first.
std::string format_reply(const rig_request& q, const rig_reply& a);

// The capabilities a client reads on connecting ("\dump_state"), with the receiver's
// modes (CW, CWR, USB, LSB), its pass bands [Hz] and its frequency reach [Hz].
std::string dump_state_text(const std::vector<int32_t>& passbands_hz, double max_hz);

// Hamlib's mode names; "" for a mode index outside the four.
enum class rig_mode : uint8_t { cw, cwr, usb, lsb, none };
rig_mode rig_mode_of(std::string_view name);  // also PKTUSB, PKTLSB as USB, LSB
const char* rig_mode_name(rig_mode m);
