/*
 * Sends the buffer to the descriptor and builds long runs of a repeated text inside it, so that
 * they leave in few large writes. used_ bytes wait at the front of buffer_, never more than kSize.
 * No destructor writes them out, so the last Put needs a Flush after it.
 */
#include "cli/FdWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "files/Error.h"

namespace quorvane::cli {

void FdWriter::Flush()
{
    WriteAll(buffer_.get(), used_);
    used_ = 0;
}

void FdWriter::WriteAll(const char* data, std::size_t size)
{
    written_ += size;
    while (size > 0) {
        const ssize_t written = write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw OutputError("cannot write " + name_ + ": " + files::Reason(errno, place_));
        }
        // write may take only a part: of 1000 bytes with 400 taken, the loop goes on with the last
        // 600.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void FdWriter::PutCopies(std::string_view text, std::uint64_t count)
{
    // An empty text would mean a division by zero below, and so would one longer than the buffer,
    // where perBuffer is 0.
    if (text.empty()) return;
    if (text.size() > kSize) {
        for (std::uint64_t i = 0; i < count; ++i) Put(text);
        return;
    }
    count -= FillWithCopies(text, count);
    if (count == 0) return;
    Flush();
    // A buffer of whole copies, made once and written as often as it fits.
    const std::uint64_t perBuffer = kSize / text.size();
    // With 3 bytes of text perBuffer is 349525: 1000000 copies take two writes of the same buffer,
    // and 300950 stay buffered.
    if (count >= perBuffer) {
        FillWithCopies(text, perBuffer);
        for (std::uint64_t i = count / perBuffer; i > 0; --i) WriteAll(buffer_.get(), used_);
        used_ = 0;
        count %= perBuffer;
    }
    FillWithCopies(text, count);
}

std::uint64_t FdWriter::FillWithCopies(std::string_view text, std::uint64_t count)
{
    const std::uint64_t copies = std::min<std::uint64_t>(count, (kSize - used_) / text.size());
    if (copies == 0) return 0;
    char* start = buffer_.get() + used_;
    const std::size_t total = static_cast<std::size_t>(copies) * text.size();
    std::memcpy(start, text.data(), text.size());
    // Doubles what is there: five copies of 3 bytes grow from 3 to 6, 12 and 15. A piece is at
    // most `done` long, so memcpy's ranges never overlap.
    for (std::size_t done = text.size(); done < total;) {
        const std::size_t piece = std::min(done, total - done);
        std::memcpy(start + done, start, piece);
        done += piece;
    }
    used_ += total;
    return copies;
}

} // namespace quorvane::cli
