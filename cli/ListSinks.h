// Where the list of a run goes: written to standard output or a file, or
// only counted (--count).
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/CheckProgress.h"
#include "cli/FdWriter.h"
#include "cli/ListPipeline.h"

namespace quorvane::cli {

/// Writes what is kept, each round at once, to a downloader that reads the
/// list as it comes; makes room on a terminal that shows the progress too.
class WritingSink final : public EntrySink {
public:
    explicit WritingSink(FdWriter& out) : out_(out) {}
    void Watch(CheckProgress* progress) override { progress_ = progress; }
    void Begin(std::string_view header) override { out_.Put(header); }
    void Keep(const ListEntry& entry) override { out_.Put(entry.text); }
    void KeepAll(const ListSource& source) override { source.PutAll(out_); }
    void Flush() override
    {
        if (progress_ != nullptr) progress_->BeforeOutput();
        out_.Flush();
    }

private:
    FdWriter& out_;
    CheckProgress* progress_ = nullptr;
};

/// Counts what is kept (--count); what is kept unchecked is counted by
/// arithmetic.
class CountingSink final : public EntrySink {
public:
    void Keep(const ListEntry&) override { ++count_; }
    void KeepAll(const ListSource& source) override { count_ += source.Count(); }
    std::uint64_t Count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

} // namespace quorvane::cli
