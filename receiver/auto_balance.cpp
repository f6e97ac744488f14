/*
 * Runs the automatic I/Q balance fit between frames and keeps what it learns for each source in
 * r.more. run_auto_balance compares the key of what is received now with b.key. When they differ
 * it writes the old correction (note_learned, then save_more), and begin either restores a stored
 * correction or resets the fit, raises its generation and publishes the filter. After each fit
 * step the correction is written at most once per keep_interval_ms, and only when the fit has made
 * steps since the last write.
 */
#include "receiver/auto_balance.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/steady_clock.h"
#include "receiver/life_cycle.h"
#include "receiver/parameters.h"
#include "receiver/receiver.h"

namespace {

constexpr const char* switch_key = "iq_auto";
constexpr int64_t keep_interval_ms = 60000;  // [ms] between writes of a changing correction
constexpr double largest_parameter = 10.0;   // a stored value beyond this is no correction

// What is being received now, as the key its correction is kept under.
struct source {
    std::string key;
    std::string card_name;
    bool keep = false;
};

// Example: live input at 96000 Hz, not reversed, card 2 gives "iq_auto_96000_normal_2". Every
// playback shares the key "playback".
std::string source_key(const receiver& r) {
    const receiver_record& d = r.record;
    if (d.playing) return "playback";
    return std::string("iq_auto_") + std::to_string(d.sample_rate.load()) +
           (d.reverse_input ? "_reversed_" : "_normal_") + std::to_string(r.values.selected_card);
}

source current_source(const receiver& r) {
    if (r.record.playing) return {source_key(r), "", false};
    // keep is false for playback, so note_learned never writes a correction learned from a file.
    return {source_key(r), selected_card_name(r).value_or(""), true};
}

// Each of the nine numbers is written to 9 significant digits and followed by a space, then "| "
// and the card name. stored_theta reads exactly this form back.
std::string stored_value(const iq_fit_state& f, const std::string& card_name) {
    std::ostringstream s;
    s.precision(9);
    for (double v : f.theta) s << v << ' ';
    s << "| " << card_name;
    return s.str();
}

// The correction kept under `key` for `card_name`; false when there is none for it. A value
// that is not one is said on stderr.
bool stored_theta(const receiver& r, const std::string& key, const std::string& card_name,
                  double* theta) {
    int line = 0;
    const std::optional<std::string> v = more_value(r.more, key, &line);
    if (!v) return false;
    const size_t bar = v->find('|');
    bool ok = bar != std::string::npos;
    if (ok) {
        std::istringstream s(v->substr(0, bar));
        // Each of the iq_fit_params numbers must parse, be finite and lie within plus or minus
        // largest_parameter. The loop stops at the first one that fails.
        for (int32_t p = 0; p < iq_fit_params && ok; ++p)
            ok = bool(s >> theta[p]) && std::isfinite(theta[p]) &&
                 std::abs(theta[p]) <= largest_parameter;
        std::string rest;
        // Another token before the bar makes the value bad, so more than iq_fit_params numbers is
        // refused.
        ok = ok && !(s >> rest);
    }
    if (!ok) {
        std::fprintf(stderr,
                     "tolvan: %s:%d: %s is not %d numbers and a card name; learning it anew\n",
                     more_settings_file, line, key.c_str(), iq_fit_params);
        return false;
    }
    std::string name = v->substr(bar + 1);
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    return name == card_name;
}

// Writes the correction being learned into r.more (not to the disk).
bool note_learned(receiver& r) {
    auto_balance& b = r.balance;
    // Nothing is written without a fit, for playback, before a source is taken up, before the
    // fit's first step, or when no step was made since the last write. The result tells callers
    // whether save_more is worth calling.
    if (!b.fit || !b.keep || b.key.empty() || b.fit->updates == 0 ||
        b.fit->updates == b.kept_updates)
        return false;
    set_more_value(r.more, b.key, stored_value(*b.fit, b.card_name));
    b.kept_updates = b.fit->updates;
    return true;
}

// Takes up `s`: its correction learned before, else none, published with a new generation.
void begin(receiver& r, const source& s) {
    auto_balance& b = r.balance;
    if (!b.fit) {
        b.fit = std::make_unique<iq_fit_state>();
        reset_iq_fit(*b.fit);
    }
    iq_fit_state& f = *b.fit;
    iq_auto_state& a = r.record.iq_auto;
    // Whether the correction is restored or reset, the new generation is one past the fit's
    // current one.
    const uint32_t generation = f.generation + 1;
    double theta[iq_fit_params] = {};
    if (s.keep && stored_theta(r, s.key, s.card_name, theta)) {
        // The filter is built into the back buffer of a.filter, and tb_publish below then
        // publishes it.
        restore_iq_fit(f, theta, generation, tb_back(a.filter));
    } else {
        reset_iq_fit(f);
        f.generation = generation;
        design_iq_filter(f, tb_back(a.filter));
    }
    tb_publish(a.filter);
    b.key = s.key;
    b.card_name = s.card_name;
    b.keep = s.keep;
    // A restored correction counts as already kept, so it is not written back until the fit makes
    // a new step.
    b.kept_updates = f.updates;
    b.kept_ms = steady_now_ms();
}

}  // namespace

outcome set_iq_auto(receiver& r, bool on) {
    if (on == iq_auto_on(r)) return done();
    r.record.iq_auto_on = on ? 1 : 0;
    // source_key never returns an empty string, so clearing the key makes the next
    // run_auto_balance call begin again.
    if (on) r.balance.key.clear();  // taken up afresh by the next frame
    // When the switch goes off, the learned correction goes into r.more, and save_more below
    // writes it together with the switch.
    note_learned(r);
    set_more_value(r.more, switch_key, on ? "on" : "off");
    return save_more(r);
}

bool iq_auto_on(const receiver& r) {
    return r.record.iq_auto_on != 0;
}

void load_iq_auto(receiver& r) {
    int line = 0;
    const std::optional<std::string> v = more_value(r.more, switch_key, &line);
    // A missing key or "off" leaves iq_auto_on as it is.
    if (!v || *v == "off") return;
    if (*v == "on") {
        r.record.iq_auto_on = 1;
        return;
    }
    std::fprintf(stderr, "tolvan: %s:%d: %s = \"%s\" is not on or off; off is used\n",
                 more_settings_file, line, switch_key, v->c_str());
}

void run_auto_balance(receiver& r) {
    if (!iq_auto_on(r)) return;
    auto_balance& b = r.balance;
    // The old source's correction is saved first, because begin overwrites b.key and the fit.
    if (source_key(r) != b.key) {
        if (note_learned(r)) save_more(r);
        begin(r, current_source(r));
    }
    run_iq_fit(*b.fit, r.record.iq_auto);
    if (steady_now_ms() - b.kept_ms >= keep_interval_ms) {
        // The timer restarts even when there is nothing new to write.
        b.kept_ms = steady_now_ms();
        if (note_learned(r)) save_more(r);
    }
}

outcome keep_auto_balance(receiver& r) {
    if (!note_learned(r)) return done();
    return save_more(r);
}
