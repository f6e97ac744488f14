#pragma once
// Hamlib's process-wide side: its backends loaded and its own debug output silenced, once,
// before any rig is made; model names for a settings dialog; its error texts.
#include <cstdint>
#include <mutex>
#include <string>

// Loads every backend and silences Hamlib's debug output; the first call does it, later
// ones return at once. Any thread.
void prepare_hamlib();

// "Hamlib Dummy", "Icom IC-7300": the maker and model of Hamlib's model `number`; empty for a
// number Hamlib does not know. Any thread (prepares Hamlib).
std::string rig_model_name(int32_t number);

// Hamlib keeps its error text and its recent debug lines in buffers of its own, shared by
// every rig: its calls are made holding this lock.
std::mutex& hamlib_lock();

// The first line of Hamlib's text for error code `code` (negative, as its calls return it).
// Holding hamlib_lock().
std::string hamlib_error(int code);
