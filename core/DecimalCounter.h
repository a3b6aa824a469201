// The decimal text of a number that steps by one, kept up to date in place,
// so that a long run does not make the text of every number from scratch: a
// step changes the last digits only, save where the text changes length
// through a sign or the number is negative, which make it again. The digits
// may be padded with zeros to a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvane {

/// Writes the digits of `magnitude` so that they end at `end` (at most 20
/// of them); returns where they begin.
inline char* DigitsBefore(char* end, std::uint64_t magnitude)
{
    do {
        *--end = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return end;
}

/// The magnitude of any 64-bit number, INT64_MIN included.
constexpr std::uint64_t Magnitude(std::int64_t value)
{
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

class DecimalCounter {
public:
    /// Room for numbers padded to `widest` digits at most.
    explicit DecimalCounter(std::int64_t value = 0, std::size_t widest = 0)
        : size_(widest + kRoom), buffer_(std::make_unique_for_overwrite<char[]>(size_))
    {
        Set(value, 0);
    }
    // The text points into the counter's own buffer, which a move takes along.
    DecimalCounter(const DecimalCounter&) = delete;
    DecimalCounter& operator=(const DecimalCounter&) = delete;
    DecimalCounter(DecimalCounter&&) = default;
    DecimalCounter& operator=(DecimalCounter&&) = default;

    /// Sets the number, its digits padded with zeros to `width` (no more
    /// than the widest given at construction).
    void Set(std::int64_t value, std::size_t width);

    std::string_view Text() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }
    std::int64_t Value() const { return value_; }

    /// The next number up; the caller never steps past INT64_MAX.
    void Up()
    {
        if (value_ < 0) {
            Set(value_ + 1, width_);
            return;
        }
        ++value_;
        char* p = end_;
        while (p != begin_) {
            --p;
            if (*p != '9') {
                ++*p;
                return;
            }
            *p = '0';
        }
        // All nines: one more digit in front.
        *--begin_ = '1';
    }

    /// The next number down; the caller never steps past INT64_MIN.
    void Down()
    {
        if (value_ <= 0) {
            Set(value_ - 1, width_);
            return;
        }
        --value_;
        char* p = end_;
        while (p != begin_) {
            --p;
            if (*p != '0') {
                --*p;
                break;
            }
            *p = '9';
        }
        // 10 -> 09 -> 9: a leading zero beyond the width goes.
        if (*begin_ == '0' && end_ - begin_ > 1 && static_cast<std::size_t>(end_ - begin_) > width_) ++begin_;
    }

private:
    // The digits of any 64-bit number, its sign and a carry's new digit.
    static constexpr std::size_t kRoom = 24;

    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
    std::size_t width_ = 0;
    char* begin_ = nullptr;
    char* end_ = nullptr;
    std::int64_t value_ = 0;
};

} // namespace quorvane
