// What a signal that ends the process must mend on its way out: a file
// being written under a temporary name of its own, where the file system has
// no unnamed files (or /proc, through which one is named, is hidden), is
// removed; a file being overwritten in place is cut to what of the new
// content it holds whole.
#pragma once

#include <initializer_list>
#include <string>

#include <signal.h>
#include <sys/types.h>

namespace quorvane::files {

/// Mends what is noted below when one of `endingSignals` ends the process,
/// which then ends by that signal as it would have. A signal the process
/// ignores stays ignored (under nohup, in a background job). SIGKILL and a
/// power cut leave things as they are.
void RemoveUnfinishedFileOn(std::initializer_list<int> endingSignals);

/// For ReplacingFile: the unfinished file is `name` in the folder open as
/// `folder`; ForgetUnfinishedFile() once it is renamed or removed. One at a
/// time: a process replaces one file after the other. Call both with the
/// ending signals held (EndingSignalsHeld) across the step that makes the
/// name or takes it away, so that no signal falls between the two.
void NoteUnfinishedFile(int folder, const std::string& name);
void ForgetUnfinishedFile();

/// For ReplacingFile: the file open as `fd` is being overwritten in place;
/// a signal cuts it to `length` bytes (KeepOfOverwrittenFile moves that
/// length as the copy goes on) until ForgetOverwrittenFile().
void NoteOverwrittenFile(int fd, off_t length);
void KeepOfOverwrittenFile(off_t length);
void ForgetOverwrittenFile();

/// Holds back the ending signals given to RemoveUnfinishedFileOn in the
/// calling thread while it lives (nothing when none were given); a signal
/// that comes meanwhile is handled when it goes.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

} // namespace quorvane::files
