// "Play wave" and "Rec" through the receiver core, with its real player and recorder
// threads writing and reading real files in a folder of their own.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "receiver/life_cycle.h"
#include "receiver/playback.h"
#include "receiver/recording.h"
#include "receiver/switching.h"
#include "receiver/tuning.h"
#include "record/wave_file.h"
#include "tests/receiver/core_rig.h"
#include "tests/record/fifo_sink.h"

namespace fs = std::filesystem;

namespace {

// From here on the kernel fails every fdatasync of this process with EIO, in all of its
// threads, as a disk that fails at the flush does.
bool fail_every_flush() {
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) ==
           0;
}

class Playback : public ::testing::Test, public core_rig {
  protected:
    void SetUp() override {
        before = fs::current_path();
        fs::current_path(folder);
        reset_mode_table(modes);
        create_worker_threads(rx);
    }
    void TearDown() override {
        stop_worker_threads(rx);
        fs::current_path(before);
    }
    void write_recording(bool high, int blocks) {
        auto f = create_wave_file("temp.wav", high);
        ASSERT_TRUE(f.has_value());
        std::vector<float> block(block_size, 0.1f);
        for (int i = 0; i < blocks; ++i) write_wave_block(*f, block.data(), block.data());
        ASSERT_TRUE(finish_wave_file(*f));
    }
    fs::path before;
};

TEST_F(Playback, StoppingAFileBringsTheLiveModeItsRateAndItsTuningBack) {
    receive_in(mode_cwu);
    tune(rx, 700);
    write_recording(true, 4);
    open_results = {0, 0};
    ASSERT_TRUE(play_file(rx).ok());
    EXPECT_TRUE(playing_file(rx));
    EXPECT_EQ(rx.record.playing, 1);
    EXPECT_EQ(play.total_blocks, 4u);
    EXPECT_EQ(modes.selected_mode, mode_cwl);
    stop_playing(rx);
    EXPECT_FALSE(playing_file(rx));
    EXPECT_EQ(rx.record.playing, 0);
    EXPECT_EQ(modes.selected_mode, mode_cwu);
    EXPECT_EQ(selected_entry(modes).slider_pos, 700);
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, 800 * -1024 / 24000.0);
    EXPECT_EQ(calls_text(), "s o96000 s o96000 ");
    EXPECT_TRUE(started(rx));
    expect_family_kept("live again");
}

TEST_F(Playback, NoFileFailsAndRecordingRefusesAndNothingMoves) {
    receive_in(mode_usb96);
    open_results = {0, 0};
    const outcome none = play_file(rx);
    EXPECT_EQ(none.kind, outcome_kind::failed);
    EXPECT_EQ(none.text(), "no wave file");
    EXPECT_FALSE(playing_file(rx));
    EXPECT_EQ(modes.selected_mode, mode_usb96);

    write_recording(true, 4);
    ASSERT_TRUE(begin_recording(rx).ok());  // over the old file
    calls.clear();
    const outcome o = play_file(rx);
    EXPECT_EQ(o.kind, outcome_kind::refused);
    EXPECT_FALSE(playing_file(rx));
    EXPECT_EQ(calls_text(), "");
    EXPECT_TRUE(end_recording(rx).ok());
    ASSERT_TRUE(wait_recording_finished(rx.core.rec, 10000));
    // A recording is refused while a file plays.
    open_results = {0, 0};
    ASSERT_TRUE(play_file(rx).ok());
    EXPECT_EQ(begin_recording(rx).kind, outcome_kind::refused);
    EXPECT_FALSE(recording(rx));
    stop_playing(rx);
}

// The last recording is still being written to a disk that hangs: "Play" and "Rec" wait a
// second for it, then say why and leave everything as it was, so that the window goes on.
TEST_F(Playback, PlayAndRecWaitASecondForAStalledFinishThenSaySo) {
    receive_in(mode_lsb96);
    fifo_sink sink(folder + "/temp.wav");
    sink.stalled = true;
    ASSERT_TRUE(begin_recording(rx).ok());
    sink.start_reading();
    std::vector<float> card(2 * block_size, 0.5f);
    for (int n = 0; n < 10; ++n) {
        hand_to_recorder(rx.record, card.data());
        event_set(rx.core.record_event);
    }
    EXPECT_TRUE(end_recording(rx).ok());  // returns although the disk hangs
    for (auto request : {play_file, begin_recording}) {
        const outcome o = request(rx);
        EXPECT_EQ(o.kind, outcome_kind::refused);
        ASSERT_EQ(o.messages.size(), 1u);
        EXPECT_EQ(o.messages[0].text,
                  "the last recording is still being written to the disk; try again when it is "
                  "done");
        EXPECT_EQ(o.messages[0].caption, "rec error");
        EXPECT_FALSE(recording_finished(rx.core.rec)) << "it waited for the disk";
    }
    EXPECT_FALSE(playing_file(rx));
    EXPECT_FALSE(recording(rx));
    EXPECT_EQ(modes.selected_mode, mode_lsb96);
    // The disk comes back: the file is finished, and Play waits for nothing.
    sink.wait_until_closed();
    ASSERT_TRUE(wait_recording_finished(rx.core.rec, 10000));
    EXPECT_EQ(sink.got.size(), 44u + 10 * 16384);
}

// A disk that fails when the finished file is flushed: what was recorded may be incomplete,
// and the end of the program (as "Quit" ends it) says so. In a process of its own, which
// alone has the failing disk.
TEST_F(Playback, AFinishThatFailsIsToldAtQuit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    receive_in(mode_lsb96);
    // The child runs this test afresh in a folder of its own, which it removes itself.
    const auto leave = [this](int code) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        std::_Exit(code);
    };
    EXPECT_EXIT(
        {
            if (!fail_every_flush()) leave(2);
            if (!begin_recording(rx).ok()) leave(3);
            std::vector<float> card(2 * block_size, 0.5f);
            for (int n = 0; n < 3; ++n) {  // less than a second: no flush before the end
                hand_to_recorder(rx.record, card.data());
                event_set(rx.core.record_event);
            }
            finish_recording_at_exit(rx, [](const outcome& o) {
                for (const message& m : o.messages)
                    std::fprintf(stderr, "told: %s/%s\n", m.text.c_str(), m.caption.c_str());
            });
            leave(recording(rx) ? 4 : 0);
        },
        ::testing::ExitedWithCode(0),
        "told: the recording could not be written completely/file error");
}

}  // namespace
