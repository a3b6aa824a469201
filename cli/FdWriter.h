// quorvane-list's buffered writer: the lines go out in large writes to a
// descriptor (standard output or the file of -o).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cli/Errors.h"

namespace quorvane::cli {

/// Buffered writer on a file descriptor, shaped as a GenerateLines sink.
class FdWriter {
public:
    /// Failures say "cannot write NAME: REASON", REASON after `place` where
    /// the bytes go somewhere else than NAME itself (files::Reason).
    explicit FdWriter(int fd, std::string name, std::string place = {})
        : fd_(fd), name_(std::move(name)), place_(std::move(place))
    {
    }
    FdWriter(const FdWriter&) = delete;
    FdWriter& operator=(const FdWriter&) = delete;

    // Inlined where a line is made: a call for each of its four or five
    // pieces cost a fifth of the instructions of a line, and more time.
    [[gnu::always_inline]] void Put(std::string_view text)
    {
        if (text.size() > kSize - used_) {
            Flush();
            if (text.size() > kSize) {
                WriteAll(text.data(), text.size());
                return;
            }
        }
        CopyShort(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }

    /// `count` copies of `text`. A long run of padding is made once in the
    /// buffer and written out in whole buffers; copies of an empty text cost
    /// nothing.
    void PutRepeated(std::string_view text, std::uint64_t count)
    {
        if (text.size() == 1 && count <= kSize - used_) {
            std::memset(buffer_.get() + used_, text.front(), static_cast<std::size_t>(count));
            used_ += static_cast<std::size_t>(count);
            return;
        }
        PutCopies(text, count);
    }

    /// Writes out what is buffered; throws OutputError on failure.
    void Flush();

    /// The bytes written out so far (by Flush and full buffers).
    std::uint64_t Written() const { return written_; }

private:
    // memcpy without a call for the short pieces a line is made of, in
    // moves of 16, 8, 4 or single bytes that may overlap.
    static void CopyShort(char* to, const char* from, std::size_t size)
    {
        if (size >= 16) {
            if (size > 64) {
                std::memcpy(to, from, size);
                return;
            }
            for (std::size_t i = 0; i + 16 < size; i += 16) std::memcpy(to + i, from + i, 16);
            std::memcpy(to + size - 16, from + size - 16, 16);
        } else if (size >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size > 0) {
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        }
    }

    void WriteAll(const char* data, std::size_t size);
    void PutCopies(std::string_view text, std::uint64_t count);
    std::uint64_t FillWithCopies(std::string_view text, std::uint64_t count);

    // One write per MiB keeps the system calls out of the cost of a line.
    static constexpr std::size_t kSize = std::size_t{1024} * 1024;
    int fd_;
    std::string name_;
    std::string place_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kSize);
};

} // namespace quorvane::cli
