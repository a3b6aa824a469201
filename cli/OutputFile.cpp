/*
 * Opens the file on construction, writes through its descriptor and names it at Commit, turning
 * each files::Error caught here into an OutputError.
 */
#include "cli/OutputFile.h"

namespace quorvane::cli {

OutputFile::OutputFile(std::string name) : name_(std::move(name))
{
    try {
        file_.emplace(name_, files::Waiting::ForReader);
    } catch (const files::Error& error) {
        Fail(error);
    }
    writer_.emplace(file_->Fd(), name_, file_->FdPlace());
}

void OutputFile::Commit()
{
    try {
        file_->Commit();
    } catch (const files::Error& error) {
        Fail(error);
    }
}

void OutputFile::Fail(const files::Error& error) const
{
    const bool naming = error.step() == files::Step::Open || error.step() == files::Step::Rename;
    // An empty name is shown as '' so that the message does not seem to lack one.
    throw OutputError(std::string(naming ? "cannot create " : "cannot write ") +
                      (name_.empty() ? "''" : name_) + ": " + error.what());
}

} // namespace quorvane::cli
