// The file that quorvane-list -o writes: replaced only once the whole list
// is on disk (see files::ReplacingFile), with the program's messages. How
// the list gets there (beside the old file, in place through a temporary
// file, or through a FIFO or a device) is the file's own business.
#pragma once

#include <optional>
#include <string>

#include "cli/Errors.h"
#include "cli/FdWriter.h"
#include "files/ReplacingFile.h"

namespace quorvane::cli {

/// Failures throw OutputError: "cannot create NAME: REASON" when the name
/// cannot be used (found before anything is written; a FIFO is waited for
/// until its reader comes) or the complete file cannot be named, "cannot
/// write NAME: REASON" when the list does not fit or writing it fails. NAME
/// is the name as given; REASON names the temporary file's folder where the
/// failure is there.
class OutputFile {
public:
    explicit OutputFile(std::string name);

    /// Where the list is written; its failures are said as above.
    FdWriter& Writer() { return *writer_; }

    /// Gives the complete list, flushed from Writer(), the name.
    void Commit();

private:
    [[noreturn]] void Fail(const files::Error& error) const;

    std::string name_;
    std::optional<files::ReplacingFile> file_;
    std::optional<FdWriter> writer_;
};

} // namespace quorvane::cli
