#pragma once
// The receiver's own settings beyond the two files that older versions and other programs
// read: "tolvan.conf" beside them, plain text, one "key = value" per line; lines starting
// with '#' and blank lines are comments. Keys this version does not know, and their lines,
// are kept as they were when the file is written again (a newer version may have put them
// there). The file is replaced atomically whenever a setting in it changes.
//
// Keys:
//   latency = lowest | balanced | safest    how much the output may queue against glitches
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output_margin.h"

constexpr const char* more_settings_file = "tolvan.conf";

struct more_settings {
    std::vector<std::string> lines;  // the file as read (or as it will be written)
    bool read_failed = false;        // it exists but was not read: never written over
    std::string folder = ".";        // where it was read from, and is written to
};

// One line that could not be taken, for the user: "tolvan.conf:3: ...".
struct settings_problem {
    int line = 0;
    std::string what;
};

// Reads the file from `folder`. A missing file is no problem (the settings keep their
// defaults); an unreadable one, or one longer than the receiver writes, is reported and
// marked read_failed.
bool load_more_settings(const std::string& folder, more_settings& s, std::string& error);

// Writes the file into its folder atomically. False (and the old file untouched) on
// failure, and when it was not read.
bool save_more_settings(const more_settings& s);

// The value of `key` (spaces around it removed), or none; a problem line when the line
// holding it is malformed is left to the typed readers below.
std::optional<std::string> more_value(const more_settings& s, std::string_view key,
                                      int* line = nullptr);

// Sets `key` to `value`: the line that held it is replaced, else one is added at the end.
void set_more_value(more_settings& s, std::string_view key, const std::string& value);

// Lines that are neither comments nor "key = value".
std::vector<settings_problem> malformed_lines(const more_settings& s);

// The latency preference: balanced when the file has none; none with a problem (which
// names the line and the value) when the value is not one of the three.
std::optional<latency_preference> read_latency(const more_settings& s, settings_problem& problem);
void write_latency(more_settings& s, latency_preference pref);
const char* latency_name(latency_preference pref);
