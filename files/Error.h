// Why a file could not be replaced: the step that failed and the system's
// error number. Each program turns it into its own message.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane::files {

/// The step of replacing a file at which it failed.
enum class Step {
    /// Following the name, checking it and opening where the new content
    /// goes. Nothing was written and nothing was changed: the name cannot be
    /// used (a missing folder, no permission, a pipe that nobody reads).
    Open,
    /// Reserving the room for the new content: the old content is whole.
    Reserve,
    /// Writing the new content.
    Write,
    /// Flushing the new content, or the folder that names it, to the disk.
    Sync,
    /// Naming the complete new file and putting it in the old one's place.
    Rename,
};

/// The system's text for `number` ("No space left on device"), after
/// `place` where one is given and the failure is that place's own
/// ("temporary file in /tmp: No space left on device"). A file-size limit
/// (EFBIG) is the process's, met by any file alike: said alone.
std::string Reason(int number, std::string_view place = {});

class Error : public std::runtime_error {
public:
    /// what() is Reason(number, place): where the failure is not at the
    /// target itself but in the temporary file a file written in place is
    /// made in first, `place` says so.
    Error(Step step, int number, std::string_view place = {});

    Step step() const noexcept { return step_; }
    /// The errno value.
    int number() const noexcept { return number_; }

private:
    Step step_;
    int number_;
};

} // namespace quorvane::files
