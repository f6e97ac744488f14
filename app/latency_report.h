#pragma once
// How late the receiver's time-critical threads woke, written to stderr when the process
// gets SIGUSR1 ("kill -USR1 PID"; the soak benchmark asks for it at the end of its run):
// the DSP thread's wake-up after each input block, the stream thread's after each timed
// sleep, and the age of each block when it went out, as histograms since the last report
// (the first: since the start).
#include <string>

#include "audio/audio_context.h"
#include "dsp/signal_state.h"

// Installs the SIGUSR1 handler (it only raises a flag).
void install_latency_report_signal();

// Writes the report when one was asked for since the last call. GUI thread.
void report_latencies_if_asked(signal_state& signal, audio_counters& audio);

// "<what> [us]: <50 N, <100 N, ..., >=20000 N; worst W (T in all)".
std::string histogram_line(const char* what, const latency_histogram& h);
