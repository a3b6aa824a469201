// The cursor that the readers of patterns, name templates and layouts move
// through a text: what stands ahead, the one reader of digits, escapes, and
// the error that says where the text went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/PatternModel.h"

namespace quorvane {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::string_view Text() const { return text_; }
    std::size_t At() const { return at_; }
    bool AtEnd() const { return at_ >= text_.size(); }
    /// The character `ahead` places on, or '\0' past the end.
    char Peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    /// The rest of the text from here.
    std::string_view Rest() const { return text_.substr(at_); }
    void Skip(std::size_t count = 1) { at_ += count; }
    /// Moves past `expected` when it stands here.
    bool Take(std::string_view expected)
    {
        if (Rest().substr(0, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }

    [[noreturn]] void Fail(std::size_t at, const std::string& expected) const
    {
        throw PatternError(at, expected);
    }

    /// Moves past the "]" that closes the bracket opened at `open`; fails
    /// saying what else may stand here (`choices`).
    void ExpectClose(std::size_t open, const std::string& choices)
    {
        if (AtEnd()) Fail(open, "expected a ']' to close this bracket");
        if (Peek() != ']') Fail(at_, "expected " + choices);
        ++at_;
    }

    /// The number the decimal digits from here make (there is at least one),
    /// or nothing when it is above `most`; the digits are read either way.
    std::optional<std::uint64_t> Digits(std::uint64_t most);

    /// A backslash and a character that `escapes` takes: appends the
    /// character to `out` and moves past both. False, and no move, otherwise.
    template <class Escapes>
    bool TakeEscape(std::string& out, Escapes escapes)
    {
        if (Peek() != '\\' || at_ + 1 >= text_.size() || !escapes(text_[at_ + 1])) return false;
        out += text_[at_ + 1];
        at_ += 2;
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

/// A character as a message quotes it: 'c'.
inline std::string QuotedChar(char c) { return std::string("'") + c + "'"; }

} // namespace quorvane
