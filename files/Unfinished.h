// A file that is being written under a temporary name of its own, where the
// file system has no unnamed files (or /proc, through which one is named, is
// hidden), and its removal when a signal ends the process.
#pragma once

#include <initializer_list>
#include <string>

namespace quorvane::files {

/// Removes the unfinished file that has a temporary name, if any, when one
/// of `endingSignals` ends the process, which then ends by that signal as it
/// would have. A signal the process ignores stays ignored (under nohup, in a
/// background job). SIGKILL and a power cut leave the file where it is.
void RemoveUnfinishedFileOn(std::initializer_list<int> endingSignals);

/// For ReplacingFile: the unfinished file is `name` in the folder open as
/// `folder`; ForgetUnfinishedFile() once it is renamed or removed. One at a
/// time: a process replaces one file after the other.
void NoteUnfinishedFile(int folder, const std::string& name);
void ForgetUnfinishedFile();

} // namespace quorvane::files
