/*
 * Turns the audio side's hiccup counters into a report on stderr of what has risen since the last
 * one. count_hiccups takes a snapshot of the three counters, and hiccup_report adds one part for
 * each counter that grew. report_sound_hiccups spaces the reports by hiccups_told_ms, prints them
 * with the local time and keeps the snapshot as the new baseline.
 */
#include "receiver/sound_hiccups.h"

#include <cstdio>
#include <ctime>

namespace {

void add_part(std::string& text, uint64_t told, uint64_t now, const char* what) {
    // A counter that has not risen adds no part.
    if (now <= told) return;
    char part[128];
    // With told 2 and now 5: "the sound output ran dry 3 times (5 in all)"; later parts follow a
    // "; ".
    std::snprintf(part, sizeof part, "%s%s %llu time%s (%llu in all)", text.empty() ? "" : "; ",
                  what, (unsigned long long)(now - told), now - told == 1 ? "" : "s",
                  (unsigned long long)now);
    text += part;
}

}  // namespace

hiccup_counts count_hiccups(const audio_counters& c) {
    return {c.output_underflows.load(), c.output_repeats.load(), c.input_overflows.load()};
}

std::string hiccup_report(const hiccup_counts& told, const hiccup_counts& now) {
    std::string text;
    add_part(text, told.ran_dry, now.ran_dry, "the sound output ran dry");
    add_part(text, told.late, now.late, "a late block was replaced by the last one");
    add_part(text, told.input_lost, now.input_lost, "card input was lost");
    return text;
}

void report_sound_hiccups(receiver& r) {
    const int64_t now_ms = steady_now_ms();
    if (now_ms - r.hiccups_told_ms < hiccup_report_interval_ms) return;
    const hiccup_counts now = count_hiccups(r.audio.counters);
    const std::string text = hiccup_report(r.hiccups_told, now);
    // The baseline moves even when nothing is told. The time moves only when something was, so
    // after a quiet spell the next hiccup is told at once.
    r.hiccups_told = now;
    if (text.empty()) return;
    r.hiccups_told_ms = now_ms;
    const std::time_t t = std::time(nullptr);
    char clock[16] = "";
    std::strftime(clock, sizeof clock, "%H:%M:%S", std::localtime(&t));
    std::fprintf(stderr, "tolvan: %s: %s\n", clock, text.c_str());
}
