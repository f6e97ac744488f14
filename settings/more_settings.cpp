/*
 * Keeps tolvan.conf as the list of its lines, so a load followed by set_more_value and
 * save_more_settings rewrites only the lines whose keys were set, and keeps comments, unknown keys
 * and malformed lines as they stood. Lookups parse each line on demand with trim and split, and
 * the first non-comment line whose key matches wins. The latency preference is read and written
 * through these same lookups, with its three names coming from latency_name. A load that fails
 * sets read_failed, and save_more_settings then writes nothing.
 */
#include "settings/more_settings.h"

#include <unistd.h>

#include "settings/settings_store.h"

namespace {

// The file holds a few lines; anything much longer is not ours.
constexpr size_t more_settings_max_bytes = 64 * 1024;

// Blanks and tabs go from both ends, and a carriage return from the end only, so " a = 1\r" reads
// as key a and value 1.
std::string_view trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    return v;
}

bool is_comment(std::string_view line) {
    line = trim(line);
    return line.empty() || line.front() == '#';
}

// "key = value": the key and the value, trimmed; false for anything else.
bool split(std::string_view line, std::string_view& key, std::string_view& value) {
    // Only the first '=' splits the line, so "k = a=b" gives key k and value a=b; an empty value
    // is allowed, but an empty key is not.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return !key.empty();
}

std::string join(const std::string& folder) {
    // An empty folder names the file in the working directory, and a trailing slash is not
    // doubled, so "cfg/" and "cfg" both give cfg/tolvan.conf.
    if (folder.empty()) return more_settings_file;
    return folder + (folder.back() == '/' ? "" : "/") + more_settings_file;
}

constexpr const char* latency_key = "latency";
constexpr latency_preference all_latencies[] = {
    latency_preference::lowest, latency_preference::balanced, latency_preference::safest};

}  // namespace

bool load_more_settings(const std::string& folder, more_settings& s, std::string& error) {
    s.lines.clear();
    s.read_failed = false;
    s.folder = folder;
    std::string text;
    // The limit passed is one byte over the maximum, so the size check below can tell a longer
    // file from one of exactly 64 KiB.
    if (!read_text_file(join(folder), text, more_settings_max_bytes + 1)) {
        // A failed read of a file that does not exist is a fresh start with no lines; only a file
        // that exists but cannot be read blocks later saves.
        if (::access(join(folder).c_str(), F_OK) != 0) return true;  // none yet
        error = std::string(more_settings_file) + ": cannot be read; it is left as it is";
        s.read_failed = true;
        return false;
    }
    if (text.size() > more_settings_max_bytes) {
        error = std::string(more_settings_file) + ": longer than 64 KiB, not read; it is left as it is";
        s.read_failed = true;
        return false;
    }
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        // Each line loses a trailing '\r', so CRLF files load as plain lines; a final newline adds
        // no empty line, because the loop stops once from passes the end.
        s.lines.push_back(text.substr(from, end - from));
        if (!s.lines.back().empty() && s.lines.back().back() == '\r') s.lines.back().pop_back();
        from = end + 1;
    }
    return true;
}

bool save_more_settings(const more_settings& s) {
    if (s.read_failed) return false;
    std::string text;
    // Every line gets a '\n', so a file loaded without a final newline is written back with one.
    for (const std::string& line : s.lines) text += line + "\n";
    return replace_file(join(s.folder), text);
}

std::optional<std::string> more_value(const more_settings& s, std::string_view key, int* line) {
    for (size_t k = 0; k < s.lines.size(); ++k) {
        std::string_view kk, vv;
        if (is_comment(s.lines[k]) || !split(s.lines[k], kk, vv) || kk != key) continue;
        // Line numbers are 1-based, to match messages such as "tolvan.conf:3: ...".
        if (line) *line = int(k) + 1;
        return std::string(vv);
    }
    return std::nullopt;
}

void set_more_value(more_settings& s, std::string_view key, const std::string& value) {
    const std::string line = std::string(key) + " = " + value;
    for (std::string& l : s.lines) {
        std::string_view kk, vv;
        if (!is_comment(l) && split(l, kk, vv) && kk == key) {
            l = line;
            return;
        }
    }
    // A file that starts out empty gets a comment header before its first key.
    if (s.lines.empty())
        s.lines.push_back("# Tolvan's own settings (README, \"Settings files\"): key = value");
    s.lines.push_back(line);
}

std::vector<settings_problem> malformed_lines(const more_settings& s) {
    std::vector<settings_problem> problems;
    for (size_t k = 0; k < s.lines.size(); ++k) {
        std::string_view kk, vv;
        if (!is_comment(s.lines[k]) && !split(s.lines[k], kk, vv))
            problems.push_back({int(k) + 1, "not \"key = value\": " + s.lines[k]});
    }
    return problems;
}

// Any value outside the switch's three cases also returns "balanced".
const char* latency_name(latency_preference pref) {
    switch (pref) {
        case latency_preference::lowest:
            return "lowest";
        case latency_preference::safest:
            return "safest";
        case latency_preference::balanced:
            break;
    }
    return "balanced";
}

std::optional<latency_preference> read_latency(const more_settings& s, settings_problem& problem) {
    int line = 0;
    const std::optional<std::string> v = more_value(s, latency_key, &line);
    // No latency key means balanced; the value is compared exactly, case included, so "Lowest" is
    // reported as a problem that names its line.
    if (!v) return latency_preference::balanced;
    for (const latency_preference p : all_latencies)
        if (*v == latency_name(p)) return p;
    problem = {line, "latency must be lowest, balanced or safest, not \"" + *v + "\""};
    return std::nullopt;
}

void write_latency(more_settings& s, latency_preference pref) {
    set_more_value(s, latency_key, latency_name(pref));
}
