/*
 * Runs one demodulation from an input wave file to an output wave file. The input is fully checked
 * before any output file exists: it must be a regular file, a wave format the reader accepts, at
 * 48000 or 96000 Hz, and at 96000 Hz for the CW modes. Next, a temporary file is made beside the
 * output and gets the header, the engine is made, and each block is read, demodulated and written.
 * The file is then finished, synced, closed and renamed over the output name, and only after that
 * is the optional I/Q report written. A return before the rename leaves temp_output's destructor
 * to delete the partial file. SIGINT and SIGTERM only set a flag, which is checked between blocks.
 */
#include "app/demod/demod_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/demod/demod_engine.h"
#include "dsp/iq_auto.h"
#include "record/wave_file.h"
#include "record/wave_reader.h"

namespace {

// This is added to the error message only when the reader refused the file's format, not when the
// file could not be read as a wave at all.
const char* const accepted_inputs =
    "16-, 24- or 32-bit PCM or 32-bit float, 2 channels, 48000 or 96000 Hz";

// volatile sig_atomic_t is the type a handler may store to and the loop may read. The handler does
// nothing but raise this flag.
volatile std::sig_atomic_t interrupted = 0;
void on_signal(int) {
    interrupted = 1;
}

// Spells the mode as --mode takes it, for the 96000 Hz error message.
const char* mode_name(demod_mode m) {
    switch (m) {
        case demod_mode::lsb:
            return "lsb";
        case demod_mode::usb:
            return "usb";
        case demod_mode::cwl:
            return "cwl";
        case demod_mode::cwu:
            return "cwu";
    }
    return "?";
}

// The output under construction: a temporary file beside the output name, removed unless
// it was renamed into place.
struct temp_output {
    // Stays empty until mkstemp succeeds, so the destructor removes nothing after an early
    // failure.
    std::string path;
    wave_file file;
    // Set only after the rename has moved the file to the output name.
    bool committed = false;
    ~temp_output() {
        close_wave_file(file);
        if (!path.empty() && !committed) ::unlink(path.c_str());
    }
};

// The temporary name is ".NAME.tmp-XXXXXX" in the output's own directory, so the final rename
// stays on one filesystem. For example, "out/a.wav" gives "out/.a.wav.tmp-XXXXXX". A bare "a.wav"
// has an empty parent and lands in the current directory, while "out/" has no file name and is
// refused.
bool open_temp_output(const std::string& output, temp_output& t, std::string& why) {
    namespace fs = std::filesystem;
    fs::path out(output);
    if (out.filename().empty()) {
        why = "no file name";
        return false;
    }
    fs::path dir = out.parent_path();
    std::string tmpl = (dir / ("." + out.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp rewrites the six X's in place, which is why it is given the string's writable
    // buffer, and that buffer then holds the real name.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The path is recorded before any later step can fail, so every failure from here on removes
    // the file.
    t.path = tmpl;
    // mkstemp makes the file private; give it the mode an ordinary create would.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // If fdopen fails, the descriptor is closed by hand, and the recorded path lets the destructor
    // remove the file.
    std::FILE* s = ::fdopen(fd, "wb");
    if (!s) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    t.file = wave_file(s);
    return true;
}

// On a terminal, the meter rewrites one line with '\r' at each new percent. Otherwise it prints a
// separate line only at each multiple of ten percent.
struct progress_meter {
    std::FILE* err;
    bool on;
    bool tty;
    uint64_t total;
    double seconds_per_block;
    int last_step = -1;

    void show(uint64_t done) {
        if (!on) return;
        // total is at least 1 whenever on is true, because on requires more than 10 s of blocks.
        // So this division is reached only with a non-zero divisor.
        const int percent = int(done * 100 / total);
        const int step = tty ? percent : percent / 10 * 10;
        if (step == last_step) return;
        last_step = step;
        std::fprintf(err, "%stolvan-demod: %3d%% (%.0f of %.0f s)%s", tty ? "\r" : "", step,
                     double(done) * seconds_per_block, double(total) * seconds_per_block,
                     tty ? "" : "\n");
        // Ends the rewritten terminal line once the last block is shown.
        if (tty && done == total) std::fputc('\n', err);
        std::fflush(err);
    }
};

// What --iq-auto learned, as text, written beside and renamed over `path`.
bool write_iq_report(const demod_engine& e, const demod_options& o, int32_t rate, std::FILE* err) {
    // The report goes to NAME.tmp and is renamed over NAME, so an existing report is replaced only
    // by a complete one. On any failure the .tmp file is removed.
    const std::string tmp = o.iq_report + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::fprintf(err, "tolvan-demod: cannot write %s: %s\n", o.iq_report.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::fprintf(f,
                 "# tolvan-demod --iq-auto: the I/Q balance learned from %s\n"
                 "# rate %d Hz, %d steps of the fit\n"
                 "# image rejection of the card without correction, in dB, for a station at "
                 "each offset from the local oscillator\n"
                 "# offset_hz rejection_db\n",
                 o.input.c_str(), rate, demod_iq_steps(e));
    // Each grid step is rate / iq_stats_points Hz, and k runs symmetrically around the local
    // oscillator, skipping the outermost bin. If iq_stats_points were 2048, a 96000 Hz file would
    // give 46.875 Hz steps.
    const double bin = double(rate) / iq_stats_points;
    for (int32_t k = -(iq_stats_half - 1); k < iq_stats_half; ++k)
        std::fprintf(f, "%.1f %.1f\n", k * bin, demod_iq_rejection_db(e, k));
    // The data is flushed and synced before fclose and the rename, so the name never points at
    // unwritten data. ok is captured before fclose, so a failure of either step counts.
    const bool ok = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), o.iq_report.c_str()) != 0) {
        std::fprintf(err, "tolvan-demod: cannot write %s: %s\n", o.iq_report.c_str(),
                     std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int run_demod(const demod_options& o, std::FILE* err) {
    const char* in_name = o.input.c_str();
    std::FILE* in_stream = std::fopen(in_name, "rb");
    if (!in_stream) {
        std::fprintf(err, "tolvan-demod: cannot open %s: %s\n", in_name, std::strerror(errno));
        return demod_exit_usage;
    }
    struct stat st {};
    // Refuses directories, pipes and devices before the wave reader starts reading.
    if (::fstat(::fileno(in_stream), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(in_stream);
        std::fprintf(err, "tolvan-demod: %s is not a regular file\n", in_name);
        return demod_exit_usage;
    }
    wave_source_result opened = open_wave_source(in_stream);
    // The reader may accept a rate that this tool cannot process. Such a rate is turned into the
    // same format refusal, so the message lists the accepted inputs.
    if (opened.source && opened.source->format.sample_rate != 48000 &&
        opened.source->format.sample_rate != 96000) {
        opened.why = "is " + describe_wave_format(opened.source->format);
        opened.format_refused = true;
        opened.source.reset();
    }
    if (!opened.source) {
        if (opened.format_refused)
            opened.why += std::string("; tolvan-demod reads ") + accepted_inputs;
        std::fprintf(err, "tolvan-demod: %s %s\n", in_name, opened.why.c_str());
        return demod_exit_usage;
    }
    wave_source& in = *opened.source;
    const int32_t rate = int32_t(in.format.sample_rate);
    // Checked before the output is opened, so a wrong mode leaves no file behind.
    if (is_cw(o.mode) && rate != 96000) {
        std::fprintf(err, "tolvan-demod: --mode %s needs a 96000 Hz input; %s is at %d Hz\n",
                     mode_name(o.mode), in_name, rate);
        return demod_exit_usage;
    }

    // A recording cut off (a crash, a power cut, a copy cut short) has a data size of 0 or
    // one beyond the end of the file: what the file holds is demodulated.
    if (in.size_from_length) {
        std::fprintf(err,
                     "tolvan-demod: warning: %s declares %llu bytes of samples but holds %llu; "
                     "demodulating those (a recording that was cut off)\n",
                     in_name, (unsigned long long)in.declared_data_size,
                     (unsigned long long)(in.frames * in.format.frame_bytes));
    }
    // Rounds up to whole blocks: with block_size 2048, 5000 frames give 3 blocks, and the last one
    // holds 904 frames.
    const uint64_t total = (in.frames + block_size - 1) / block_size;

    temp_output out;
    std::string why;
    if (!open_temp_output(o.output, out, why)) {
        std::fprintf(err, "tolvan-demod: cannot write %s: %s\n", o.output.c_str(), why.c_str());
        return demod_exit_output;
    }
    auto write_failed = [&]() {
        std::fprintf(err, "tolvan-demod: cannot write %s: %s\n", o.output.c_str(),
                     errno ? std::strerror(errno) : "write error");
        return demod_exit_output;
    };
    if (!write_wave_header(out.file.stream, rate == 96000)) return write_failed();

    // The handlers are installed only once the output exists. restore_signals puts the earlier
    // handlers back on every return from here on.
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    struct sigaction old_int {
    }, old_term{};
    ::sigaction(SIGINT, &sa, &old_int);
    ::sigaction(SIGTERM, &sa, &old_term);
    struct restore_signals {
        struct sigaction i, t;
        ~restore_signals() {
            ::sigaction(SIGINT, &i, nullptr);
            ::sigaction(SIGTERM, &t, nullptr);
        }
    } restore{old_int, old_term};

    demod_engine_ptr engine = make_demod_engine(o, rate);
    const double seconds_per_block = double(block_size) / rate;
    // The meter runs only for more than 10 s of audio. At 96000 Hz a 2048-frame block lasts about
    // 21.3 ms, so that means at least 469 blocks.
    progress_meter progress{err, !o.quiet && double(total) * seconds_per_block > 10.0,
                            ::isatty(::fileno(err)) != 0, total, seconds_per_block};

    // static keeps the three block buffers off the stack.
    static float left[block_size], right[block_size], audio[block_size];
    for (uint64_t b = 0; b < total; ++b) {
        // Checked once per block. Returning here leaves temp_output to delete the partial file.
        if (interrupted) {
            std::fprintf(err, "\ntolvan-demod: interrupted; %s not written\n", o.output.c_str());
            return 130;
        }
        // A full block except possibly the last one. Any other count from read_source_block is
        // treated as a read error.
        const uint64_t due = std::min<uint64_t>(block_size, in.frames_left);
        if (uint64_t(read_source_block(in, left, right)) != due) {
            std::fprintf(err, "tolvan-demod: read error in %s at block %llu\n", in_name,
                         (unsigned long long)b);
            return demod_exit_usage;
        }
        demod_block(*engine, left, right, audio);
        // errno is cleared so that a write failure which sets no errno is reported as "write
        // error" rather than with a stale reason.
        errno = 0;
        if (!write_wave_block(out.file, audio, audio)) return write_failed();
        progress.show(b + 1);
    }

    errno = 0;
    if (!finish_wave_file(out.file) || ::fsync(::fileno(out.file.stream)) != 0 ||
        !close_wave_file(out.file))
        return write_failed();
    // The rename comes last, after the sync and close, so the output name only ever receives a
    // complete file.
    if (std::rename(out.path.c_str(), o.output.c_str()) != 0) return write_failed();
    out.committed = true;
    // The report is written after the output is already committed, so a report failure returns an
    // error while the output file stays.
    if (!o.iq_report.empty() && !write_iq_report(*engine, o, rate, err)) return demod_exit_output;
    return demod_exit_ok;
}
