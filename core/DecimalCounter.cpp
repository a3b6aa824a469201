#include "core/DecimalCounter.h"

namespace quorvane {

void DecimalCounter::Set(std::int64_t value, std::size_t width)
{
    value_ = value;
    width_ = width;
    // Written right-aligned, so that a carry can grow the text to the left.
    end_ = buffer_.get() + size_;
    begin_ = DigitsBefore(end_, Magnitude(value));
    while (static_cast<std::size_t>(end_ - begin_) < width_) *--begin_ = '0';
    if (value < 0) *--begin_ = '-';
}

} // namespace quorvane
