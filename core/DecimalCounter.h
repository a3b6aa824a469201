// The decimal text of a number that steps up by one, kept up to date in place
// so that a long run does not re-make the text of every number from scratch.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

class DecimalCounter {
public:
    explicit DecimalCounter(std::int32_t n) { Set(n); }
    // The text points into the object's own buffer.
    DecimalCounter(const DecimalCounter&) = delete;
    DecimalCounter& operator=(const DecimalCounter&) = delete;

    std::string_view Text() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }
    std::int32_t Value() const { return value_; }

    /// Moves to the next number; the caller never steps past INT32_MAX.
    void Next()
    {
        ++value_;
        if (value_ <= 0) {
            // Negative numbers and the step to 0 shrink from the left: re-make.
            Set(value_);
            return;
        }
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

private:
    void Set(std::int32_t n);

    // Room for "-2147483648" and the digit a carry adds in front.
    char buffer_[16]{};
    char* begin_ = buffer_;
    char* end_ = buffer_;
    std::int32_t value_ = 0;
};

} // namespace quorvane
