/*
 * Turns the waterfall's keys in tolvan.conf into a waterfall_settings and back, on top of
 * more_value and set_more_value. Each key is checked on its own: a value that fails keeps the
 * struct's default and adds a problem with its line, so one bad line does not stop the others from
 * being read. Writing sets all five keys, so a file written once holds every one of them.
 */
#include "settings/waterfall_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* on_key = "waterfall";
constexpr const char* colours_key = "waterfall_colours";
constexpr const char* range_key = "waterfall_range";
constexpr const char* line_ms_key = "waterfall_line_ms";
constexpr const char* hold_key = "waterfall_line";

// A whole number or a decimal, nothing after it but blanks; none otherwise.
std::optional<double> number(const char*& p) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // strtod skips leading blanks and accepts forms such as "1e3"; infinity and NaN are refused,
    // and p advances only on success, so the caller can read a second number right after the
    // first.
    if (end == p || !std::isfinite(v)) return std::nullopt;
    p = end;
    return v;
}

bool only_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0';
}

// Key `key` set to one of two words: true for `second`; a problem (and nothing) for any
// other value.
std::optional<bool> read_choice(const more_settings& s, const char* key, const char* first,
                                const char* second, std::vector<settings_problem>& problems) {
    int line = 0;
    const auto v = more_value(s, key, &line);
    if (!v) return std::nullopt;
    // The match is exact. For the key "waterfall" the words are on and off, so true here means
    // off, and the caller inverts it.
    if (*v == first || *v == second) return *v == second;
    problems.push_back(
        {line, std::string(key) + " must be " + first + " or " + second + ", not \"" + *v + "\""});
    return std::nullopt;
}

std::string text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

}  // namespace

waterfall_settings read_waterfall(const more_settings& s, std::vector<settings_problem>& problems) {
    waterfall_settings w;
    int line = 0;
    if (const auto off = read_choice(s, on_key, "on", "off", problems)) w.on = !*off;
    if (const auto grey = read_choice(s, colours_key, "turbo", "grey", problems))
        w.colours = *grey ? waterfall_colours::grey : waterfall_colours::turbo;
    if (const auto v = more_value(s, range_key, &line); v && *v != "auto") {
        const char* p = v->c_str();
        const auto low = number(p);
        // The second number is read only after the first. "-120 -60" parses as low -120 and high
        // -60, while "-60 -120" fails the order test, adds a problem and keeps auto.
        const auto high = low ? number(p) : std::nullopt;
        if (low && high && only_blanks(p) && *low < *high && *low >= waterfall_level_min_dbm &&
            *high <= waterfall_level_max_dbm) {
            w.auto_range = false;
            w.low_dbm = *low;
            w.high_dbm = *high;
        } else {
            problems.push_back({line,
                                "waterfall_range must be auto or two levels in dBm, the "
                                "lower first, within -200 .. 50, not \"" +
                                    *v + "\""});
        }
    }
    if (const auto v = more_value(s, line_ms_key, &line)) {
        const char* p = v->c_str();
        const auto ms = number(p);
        // Only whole numbers pass: 250 is taken, while 250.5 and 1e5 are refused, and 1e3 passes
        // as 1000.
        if (ms && only_blanks(p) && *ms == std::floor(*ms) && *ms >= 0 &&
            *ms <= waterfall_line_ms_max)
            w.line_ms = int(*ms);
        else
            problems.push_back({line,
                                "waterfall_line_ms must be a whole number of 0 .. 10000, "
                                "not \"" +
                                    *v + "\""});
    }
    if (const auto average = read_choice(s, hold_key, "peak", "average", problems))
        w.hold = *average ? waterfall_hold::average : waterfall_hold::peak;
    return w;
}

void write_waterfall(more_settings& s, const waterfall_settings& w) {
    set_more_value(s, on_key, w.on ? "on" : "off");
    set_more_value(s, colours_key, w.colours == waterfall_colours::grey ? "grey" : "turbo");
    // %g keeps the range short, writing -130 rather than -130.000000, and the text reads back
    // through strtod.
    set_more_value(s, range_key, w.auto_range ? "auto" : text(w.low_dbm) + " " + text(w.high_dbm));
    set_more_value(s, line_ms_key, std::to_string(w.line_ms));
    set_more_value(s, hold_key, w.hold == waterfall_hold::average ? "average" : "peak");
}
