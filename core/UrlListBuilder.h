// Turns one GenerationRequest into its list: one line per number from the
// first to the last, each line the base address, the file prefix, the number
// (widened with copies of the pad text where padding is on), the suffix and
// the line end.
//
// One loop, GenerateLines, makes every line. UrlListBuilder::Build collects
// the lines into a text; the command-line front end streams them to a file.
// Both go through the same loop, so they cannot disagree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/DecimalCounter.h"
#include "core/GenerationHooks.h"
#include "core/GenerationRequest.h"

namespace quorvane {

inline constexpr std::string_view kCrLf = "\r\n";

/// The padding rule: with padding on, a number whose text (its sign
/// included) is `length` characters long and not longer than `width` gets
/// (width - length + 1) copies of the pad text in front, so that it comes
/// out one wider than the width; a longer one gets none.
constexpr std::uint64_t PadCopies(std::size_t length, std::int32_t width)
{
    return static_cast<std::int64_t>(length) <= width ? static_cast<std::uint64_t>(width) - length + 1 : 0;
}

/// The padding rule the other way round: the pad width under which a number
/// padded with one-character copies comes out `paddedLength` characters wide
/// (one less), as a sample number written with its pad asks ("007": 2).
/// `paddedLength` is at least 2.
constexpr std::int32_t PadWidthFor(std::size_t paddedLength)
{
    constexpr std::size_t kWidest = static_cast<std::size_t>(INT32_MAX);
    return static_cast<std::int32_t>(std::min(paddedLength - 1, kWidest));
}

/// Makes the lines of `request`, handing each piece to `sink` in order:
/// sink.Put(text) for the prefix, the number, the suffix and the line end,
/// sink.PutRepeated(text, count) for the pad copies. `hooks` is asked as
/// GenerationHooks documents, in the same order and the same number of times
/// (any type with those five members will do; the window and the command
/// line each pass a class of their own that the compiler can inline, and
/// PadText and Suffix may hand out a reference to a text they keep).
/// Returns when the last number is done or ShouldStop answered yes. Errors
/// from the hooks or the sink leave at once.
template <class Hooks, class Sink>
void GenerateLines(const GenerationRequest& request, Hooks& hooks, Sink& sink,
                   std::string_view lineEnd = kCrLf)
{
    const std::string prefix = request.BaseAddress + request.FilePrefix;
    if (request.LastNumber < request.FirstNumber) return;

    DecimalCounter number(request.FirstNumber);
    for (;;) {
        const std::string_view digits = number.Text();
        std::string pad;
        const std::uint64_t padCopies = hooks.PaddingOn() ? PadCopies(digits.size(), request.PadWidth) : 0;
        if (padCopies != 0) pad = hooks.PadText();
        // A hook that hands out a reference to a text it keeps is not copied.
        decltype(auto) suffix = hooks.Suffix();

        sink.Put(prefix);
        if (padCopies != 0) sink.PutRepeated(pad, padCopies);
        sink.Put(digits);
        sink.Put(suffix);
        sink.Put(lineEnd);

        const auto n = static_cast<std::int32_t>(number.Value());
        hooks.AfterLine(n);
        if (hooks.ShouldStop()) return;
        // Compared before stepping, so the loop never wraps past INT32_MAX
        // and a range of more than 2^31 numbers is walked to its end.
        if (n == request.LastNumber) return;
        number.Up();
    }
}

/// Collects lines into one text. A failed allocation raises std::bad_alloc.
class StringSink {
public:
    void Put(std::string_view text) { text_.append(text); }
    void PutRepeated(std::string_view text, std::uint64_t count)
    {
        if (text.size() == 1) {
            text_.append(static_cast<std::size_t>(count), text.front());
            return;
        }
        for (std::uint64_t i = 0; i < count; ++i) text_.append(text);
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

class UrlListBuilder {
public:
    /// The list text with CR LF line ends: empty when LastNumber is below
    /// FirstNumber (no hook is asked then); when ShouldStop answers yes, the
    /// lines made so far, the one just made included. An error from a hook or
    /// a failed allocation leaves Build and the lines made are dropped.
    /// Builds share no state, so one may run inside a hook of another.
    static std::string Build(const GenerationRequest& request, GenerationHooks& hooks);
};

} // namespace quorvane
