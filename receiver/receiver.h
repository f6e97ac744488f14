#pragma once
// The receiver core: the receiver's whole state, and (in the headers beside this one) one
// function for each thing a user or a program can ask of it: start and quit, tune, set the
// mode, the filter, the gains and the notch, switch card and rate, play a file, record.
// Each says what happened, done or refused and why, so that a caller that is not a dialog
// can tell its own user. The core knows no widget: the control panel calls these functions
// and then shows the state, the display reads the state, and the core calls nothing above
// it but the quit request, through its hooks. GUI thread, unless a function says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_context.h"
#include "audio/stream.h"
#include "receiver/auto_balance.h"
#include "receiver/core_state.h"
#include "receiver/receiver_record.h"
#include "settings/more_settings.h"
#include "settings/waterfall_settings.h"
#include "settings/persisted_values.h"

// What became of a request.
enum class outcome_kind : uint8_t {
    done,
    refused,  // nothing changed: the request cannot be met now (text says why)
    failed,   // it was tried and did not work (text says what)
};

// Something to tell the user, with the caption the receiver's message boxes give it ("rec
// error"); an empty caption: nothing a dialog needs to show (the control shows it).
struct message {
    std::string text;
    std::string caption;
};

struct outcome {
    outcome_kind kind = outcome_kind::done;
    std::vector<message> messages;  // what to tell, in order (a done request may have some)
    bool ok() const { return kind == outcome_kind::done; }
    std::string text() const { return messages.empty() ? std::string() : messages.front().text; }
    // Appends what `later` tells; a later failure makes the whole one failed.
    outcome& then(const outcome& later) {
        messages.insert(messages.end(), later.messages.begin(), later.messages.end());
        if (!later.ok() && ok()) kind = later.kind;
        return *this;
    }
};

inline outcome done() {
    return {};
}
inline outcome refused(std::string text, const char* caption) {
    return {outcome_kind::refused, {{std::move(text), caption}}};
}
inline outcome failed(std::string text, const char* caption) {
    return {outcome_kind::failed, {{std::move(text), caption}}};
}

// The stream operations behind mode, rate and card switching: stop the stream, then open
// it again on a card at a rate (0 when it runs, 1 when it could not be opened). The
// receiver uses the sound library's own; tests put in their own to follow the sequence
// without a sound server.
struct stream_operations {
    void (*stop)(audio_stream& s) = stop_stream;
    int32_t (*open)(audio_stream& s, audio_context& ctx, int32_t card,
                    int32_t sample_rate) = open_stream;
};

// The one call up: the program is to end with this exit code (Quit, a sound library that
// failed). The application posts its frame loop's quit request.
struct receiver_hooks {
    void (*quit)(void* context, int exit_code) = nullptr;
    void* context = nullptr;
};

// The tuning and switching values the core keeps beside the records.
struct tuning_state {
    double cw_offset_bins = 0.0;          // [bins] added to the tuning position in CW
    int32_t previous_mode = 0;            // selected_mode before the last mode change
    int32_t passband_start_px = 0;        // [columns] first display column of the pass band
    int32_t passband_width_px = 0;        // [columns]
    int32_t display_sample_rate = 96000;  // [Hz] rate the pass band is drawn for
    int32_t live_mode = 0;                // mode index kept while a file plays
    int32_t live_slider_pos = 0;          // its tuning position
    int32_t playback_slider_pos = 2048;   // tuning position used while a file plays
};

// The sound's hiccups as counted by the audio side (sound_hiccups.h).
struct hiccup_counts {
    uint64_t ran_dry = 0;     // device underflows
    uint64_t late = 0;        // blocks replayed because the DSP thread was late
    uint64_t input_lost = 0;  // card input overflows
};

struct receiver {
    receiver_record record;  // the receiver record (data_origin): modes, signal path, wave
    core_state core;         // worker threads, events, CPU monitor, recorder, player
    persisted_values values;
    audio_stream sound;
    audio_context audio;
    more_settings more;  // tolvan.conf
    auto_balance balance;  // the learned I/Q correction's fit and its keeping
    waterfall_settings waterfall;  // GUI thread
    tuning_state tuning;
    hiccup_counts hiccups_told;   // the sound's hiccups told so far
    int64_t hiccups_told_ms = 0;  // [ms, steady clock] when they were last told
    stream_operations streams;
    receiver_hooks hooks;
    std::string folder = ".";           // the settings files and temp.wav
    bool quit_asked = false;            // the program is ending: nothing opens a stream any more
    uint32_t opens = 0;                 // streams the receiver tried to open
    bool open_failed = false;           // the last of them could not be opened
    std::vector<sound_card> card_list;  // the sound cards start-up found
};

// Links the records to each other (the audio side to the signal path, the DSP thread to
// its events, the recorder and player to the wave hand-off). Once, before anything runs.
void link_receiver(receiver& r);

// The quit request through the hooks; from then on no stream is opened.
void request_quit(receiver& r, int exit_code);

// The receiver has been started ("Start" or the card dialog's "OK") and not quit.
bool started(const receiver& r);
