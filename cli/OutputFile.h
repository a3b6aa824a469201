// The file that quorvane-list -o writes: replaced only once the whole list
// is on disk (see files::ReplacingFile), with the program's messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/OutputError.h"
#include "files/ReplacingFile.h"

namespace quorvane::cli {

/// Failures throw OutputError: "cannot create NAME: REASON" when the name
/// cannot be used (found before anything is written) or the complete file
/// cannot be named, "cannot write NAME: REASON" when the list does not fit
/// or writing it fails. NAME is the name as given.
class OutputFile {
public:
    explicit OutputFile(std::string name);

    int Fd() const { return file_->Fd(); }
    const std::string& Name() const { return name_; }

    /// True when the file is written in place, which needs the list's size
    /// (Reserve) before the first line.
    bool NeedsSize() const { return file_->way() == files::ReplacingFile::Way::InPlace; }
    void Reserve(std::uint64_t size);

    /// Gives the complete list the name.
    void Commit();

private:
    [[noreturn]] void Fail(const files::Error& error) const;

    std::string name_;
    std::optional<files::ReplacingFile> file_;
};

} // namespace quorvane::cli
