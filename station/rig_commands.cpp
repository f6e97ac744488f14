/*
 * Answers rig-control requests against the receiver. set_freq and set_mode go through the
 * receiver's own tuning, mode and bandwidth calls, and every other command is answered by
 * answer_from_state from a rig_state snapshot. current_rig_state builds that snapshot from the
 * tuned frequency, the mode as current_rig_mode maps it, the selected entry's band width and the
 * S-meter callback. A reply carries either name and value pairs with rig_ok, or an empty list with
 * an error code.
 */
#include "station/rig_commands.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "receiver/parameters.h"
#include "receiver/switching.h"
#include "receiver/tuning.h"

namespace {

constexpr double max_center_hz = 2e9;  // [Hz] the local oscillator's reach

// The dump_state reply lists every pass band the receiver has, in radio id order.
std::vector<int32_t> passbands() {
    std::vector<int32_t> widths;
    for (int id = bandwidth_radio_first; id <= bandwidth_radio_last; ++id)
        widths.push_back(bandwidth_of_radio(id));
    return widths;
}

// from_chars must consume the whole text: "7074000" passes, while "7074000 " fails, and so do inf
// and nan through the isfinite check.
bool number_of(const std::string& s, double& value) {
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && p == end && std::isfinite(value);
}

int code_of(const outcome& o) {
    return o.ok() ? rig_ok : rig_erjcted;
}

rig_reply values(std::initializer_list<std::pair<const char*, std::string>> v) {
    return {std::vector<std::pair<const char*, std::string>>(v), rig_ok};
}

rig_reply code(int c) {
    return {{}, c};
}

rig_reply set_frequency(receiver& r, const std::string& arg, const rig_answer_context& c) {
    double hz = 0;
    // A negative or unparsable frequency is an invalid argument, and one at or above 2 GHz is out
    // of range.
    if (!number_of(arg, hz) || hz < 0) return code(rig_einval);
    if (hz >= max_center_hz) return code(rig_edom);
    const outcome o = tune_to_frequency(r, hz);
    if (o.ok()) return code(rig_ok);
    // Without leave to move the oscillator, a frequency that tune_to_frequency refuses is reported
    // as out of range.
    if (!c.may_move_oscillator) return code(rig_edom);
    // The front end moves, the tuning position stays: hz lands where the receiver is tuned.
    const double above_center = tuned_frequency(r) - r.values.center_frequency_Hz;
    // Example: tuned to 7074000 with the centre at 7000000, above_center is 74000; asked for
    // 14074000, the centre becomes 14000000, and the second tune lands at the same place in the
    // slice.
    const double center = std::round(hz - above_center);
    if (center < 0 || center > max_center_hz) return code(rig_edom);
    set_center_frequency(r, int32_t(center));
    return code(tune_to_frequency(r, hz).ok() ? rig_ok : rig_edom);
}

// The pass band nearest to `hz` among the receiver's; its radio id.
int nearest_bandwidth(double hz) {
    // Ties keep the lower radio id, because only a strictly nearer width replaces best.
    int best = bandwidth_radio_first;
    for (int id = bandwidth_radio_first; id <= bandwidth_radio_last; ++id)
        if (std::abs(bandwidth_of_radio(id) - hz) < std::abs(bandwidth_of_radio(best) - hz))
            best = id;
    return best;
}

rig_reply set_mode(receiver& r, const rig_request& q) {
    const rig_mode m = rig_mode_of(q.args[0]);
    double passband = 0;
    // The pass band is parsed before the mode is checked, so a bad number is refused before
    // anything changes.
    if (q.args.size() > 1 && !number_of(q.args[1], passband)) return code(rig_einval);
    if (m == rig_mode::none) return code(rig_einval);
    if (m != current_rig_mode(r)) {
        static constexpr mode_choice choices[] = {mode_choice::cwu, mode_choice::cwl,
                                                  mode_choice::usb, mode_choice::lsb};
        // A rig keeps its frequency when its mode changes; each of the receiver's modes
        // keeps a tuning of its own, so the new one is tuned where the old one was.
        const double hz = tuned_frequency(r);
        const outcome o = select_mode(r, choices[int(m)]);
        if (!o.ok()) return code(code_of(o));
        // The outcome of this retune does not change the reply; the mode change stands either way.
        tune_to_frequency(r, hz);
    }
    // 0 keeps the width, and so does Hamlib's "no change" (-1).
    if (passband > 0) return code(code_of(set_bandwidth(r, nearest_bandwidth(passband))));
    return code(rig_ok);
}

rig_reply get_level(const rig_request& q, double strength_db) {
    if (q.args[0] == "?") return values({{nullptr, "STRENGTH"}});
    if (q.args[0] != "STRENGTH") return code(rig_enavail);
    // The S-meter reading is rounded to whole dB, so 3.6 is sent as 4.
    return values({{nullptr, std::to_string(std::lround(strength_db))}});
}

bool is_vfo_a(const std::string& v) {
    // Each of these names stands for the one VFO the receiver reports; any other name is an
    // invalid argument.
    return v == "VFOA" || v == "currVFO" || v == "Main" || v == "VFO" || v == "MainA";
}

}  // namespace

rig_mode current_rig_mode(const receiver& r) {
    // CW lower maps to Hamlib's CWR, and every mode not listed here, USB included, reports as USB.
    switch (int32_t(r.record.selected_mode)) {
        case mode_cwl:
            return rig_mode::cwr;
        case mode_cwu:
            return rig_mode::cw;
        case mode_lsb48:
        case mode_lsb96:
            return rig_mode::lsb;
        default:
            return rig_mode::usb;
    }
}

rig_state current_rig_state(const receiver& r, const rig_answer_context& c) {
    // Without a strength callback, the level reads 0 dB over S9.
    return {tuned_frequency(r), current_rig_mode(r), selected_entry(r.record).band_width,
            c.strength_db ? c.strength_db(c.context) : 0.0};
}

bool changes_nothing(rig_command c) {
    return c != rig_command::set_freq && c != rig_command::set_mode;
}

rig_reply answer_rig_request(receiver& r, const rig_request& q, const rig_answer_context& c) {
    if (!q.args_ok) return code(rig_einval);
    if (q.command == rig_command::set_freq) return set_frequency(r, q.args[0], c);
    if (q.command == rig_command::set_mode) return set_mode(r, q);
    return answer_from_state(q, current_rig_state(r, c));
}

rig_reply answer_from_state(const rig_request& q, const rig_state& s) {
    if (!q.args_ok) return code(rig_einval);
    switch (q.command) {
        case rig_command::get_freq: {
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", s.hz);
            return values({{"Frequency", text}});
        }
        case rig_command::get_mode:
            return values(
                {{"Mode", rig_mode_name(s.mode)}, {"Passband", std::to_string(s.passband_hz)}});
        case rig_command::get_vfo:
            return values({{"VFO", "VFOA"}});
        case rig_command::set_vfo:
            return code(is_vfo_a(q.args[0]) ? rig_ok : rig_einval);
        case rig_command::get_split_vfo:
            return values({{"Split", "0"}, {"TX VFO", "VFOA"}});
        case rig_command::get_level:
            return get_level(q, s.strength_db);
        case rig_command::get_ptt:
            return values({{"PTT", "0"}});
        case rig_command::set_ptt:  // a receiver never transmits
            return code(q.args[0] == "0" ? rig_ok : rig_enavail);
        case rig_command::chk_vfo:
            return values({{"ChkVFO", "0"}});
        case rig_command::dump_state: {
            rig_reply a = values({{nullptr, dump_state_text(passbands(), max_center_hz)}});
            a.values[0].second.pop_back();  // the line end the answer adds
            return a;
        }
        case rig_command::get_powerstat:
            return values({{"Power Status", "1"}});
        case rig_command::get_lock_mode:  // Hamlib asks before it sets the mode
            return values({{"Locked", "0"}});
        case rig_command::quit:
            return code(rig_ok);
        case rig_command::set_freq:  // these change the receiver: answer_rig_request
        case rig_command::set_mode:
        case rig_command::unknown:
        case rig_command::empty:
            break;
    }
    // set_freq, set_mode, unknown and empty requests fall through to an invalid-argument reply;
    // the first two reach this point only when they are not passed through answer_rig_request.
    return code(rig_einval);
}
