/*
 * Resets and configures the signal-path record. reset_signal_state clears every working array,
 * transform table, triple buffer and queue, and leaves the relaxed settings untouched.
 * set_processing_sizes writes the values that depend on the rate, make_filter rebuilds the band
 * filter, and clear_audio_output silences the block the audio callback plays next.
 */
#include "dsp/signal_state.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes the count from the array type, so each array is cleared to value-initialised elements over
// its full length.
template <class T, size_t N>
void zero(T (&a)[N]) {
    std::fill(a, a + N, T{});
}

template <class T>
void zero_slots(triple_buffer<T>& b) {
    std::memset(static_cast<void*>(b.slots), 0, sizeof b.slots);  // plain arrays of numbers
}

template <class T, size_t C>
void zero_slots(block_queue<T, C>& q) {
    // Along with the slot data, the queue goes back to its empty start: zeroed empty flags, head
    // and tail at 0, no block held and no write in progress.
    std::memset(static_cast<void*>(q.slots), 0, sizeof q.slots);
    std::memset(static_cast<void*>(&q.empty), 0, sizeof q.empty);
    q.head = 0;
    q.tail = 0;
    q.holding = false;
    q.writing = nullptr;
}

}  // namespace

void reset_signal_state(signal_state& s) {
    zero(s.block_re);
    zero(s.block_im);
    zero(s.view_re);
    zero(s.view_im);
    zero(s.input_spectrum);
    zero(s.centred_spectrum);
    zero(s.passband_bins);
    zero(s.filtered_bins);
    zero(s.audio_block);
    zero(s.audio_overlap);
    zero(s.display_spectrum);
    zero(s.display_centred);
    zero(s.audio_view);
    zero(s.audio_spectrum);
    zero(s.fft_ip);
    zero(s.fft_w);
    zero(s.filter_taps);
    zero(s.design_fft_ip);
    zero(s.design_fft_w);
    zero_slots(s.filter_response);
    zero_slots(s.spectra);
    zero_slots(s.handoff.input);
    zero_slots(s.handoff.output);
    reset_iq_auto(s.iq_auto);
    s.audio_peak = 0.0f;
    s.output_gain = 0.0f;
    s.blocks_done = 0;
}

// All three are relaxed writes that the DSP cycle reads per block, which is why the header asks
// for the stream to be stopped.
void set_processing_sizes(signal_state& s, bool high) {
    s.sampling_high = high ? 1 : 0;
    s.sample_rate = high ? 96000 : 48000;
    s.passband_bin_count = high ? 142 : 282;
}

void make_filter(signal_state& s, int32_t window_type) {
    s.band_pass = make_band_filter(window_type);
}

void clear_audio_output(signal_handoff& h) {
    // Audio finished before the change is not played after it.
    queue_skip_waiting(h.output);
    // After the waiting blocks are skipped, the front block is the one played next; all block_size
    // samples of it are set to 0.
    audio_out_block& b = queue_front_mut(h.output);
    std::fill(b.audio, b.audio + block_size, 0.0f);
}
