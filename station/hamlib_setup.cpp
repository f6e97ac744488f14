/*
 * Wraps the process-wide parts of Hamlib: a once-only setup, model names looked up from its
 * capability tables, a shared lock and its error texts cut to one line.
 */
#include "station/hamlib_setup.h"

#include <hamlib/rig.h>

void prepare_hamlib() {
    static std::once_flag once;
    std::call_once(once, [] {
        rig_set_debug(RIG_DEBUG_NONE);
        rig_load_all_backends();
    });
}

std::string rig_model_name(int32_t number) {
    prepare_hamlib();
    const rig_caps* caps = rig_get_caps(number);
    if (!caps) return {};
    std::string name = caps->mfg_name ? caps->mfg_name : "";
    if (caps->model_name) name += (name.empty() ? "" : " ") + std::string(caps->model_name);
    return name;
}

std::mutex& hamlib_lock() {
    static std::mutex m;
    return m;
}

std::string hamlib_error(int code) {
    const char* text = rigerror(code);
    std::string t = text ? text : "";
    // Only the first line is kept, without trailing blanks or carriage returns; an empty text
    // falls back to the code, as in "Hamlib error -5".
    t = t.substr(0, t.find('\n'));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    return t.empty() ? "Hamlib error " + std::to_string(code) : t;
}
