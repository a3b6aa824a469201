#include "core/DecimalCounter.h"

#include <charconv>
#include <cstring>

namespace quorvane {

void DecimalCounter::Set(std::int32_t n)
{
    value_ = n;
    // Written right-aligned, so a carry can grow the text to the left.
    char scratch[12];
    const auto result = std::to_chars(scratch, scratch + sizeof scratch, n);
    const auto length = static_cast<std::size_t>(result.ptr - scratch);
    end_ = buffer_ + sizeof buffer_;
    begin_ = end_ - length;
    std::memcpy(begin_, scratch, length);
}

} // namespace quorvane
