#pragma once
// "Rec" as the receiver sees it: the first request records the card's raw I/Q input into
// temp.wav, the next ends the recording at once; the recorder finishes the file in the
// background. What went wrong (blocks lost, a disk that failed or filled up, the size
// limit) comes back as the outcome's text.
#include "receiver/receiver.h"

// [ms] how long the end of the program waits for a recording being finished before it says
// why it waits
constexpr int finish_note_after_ms = 1000;

bool recording(const receiver& r);
// Starts a recording (refused while a file plays); failed when the file cannot be written.
outcome begin_recording(receiver& r);
// Ends it: done, or what was lost.
outcome end_recording(receiver& r);
// Every frame: a recording that ended by itself (disk full, size limit) is stopped; the
// outcome of a recording that has been finished comes back, once.
outcome poll_recording(receiver& r);
// Before anything that needs the file complete (playing it, a new recording): waits until a
// stopped recording is finished and tells how it went; refused (the window must not freeze)
// when the file is still being written after finish_note_after_ms.
outcome wait_for_recording(receiver& r);
// At the end of the program: a running recording is stopped and finished; `tell` gets what
// there is to say, with a note first when the wait is longer than finish_note_after_ms.
void finish_recording_at_exit(receiver& r, void (*told)(const outcome&));
