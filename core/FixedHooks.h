// Answers for a build whose per-line fields never change: the same padding
// switch, pad text and suffix for every line, no progress and no stop. A
// final class handing out references to the texts it keeps, so that
// GenerateLines inlines the calls and copies nothing per line.
#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

class FixedHooks final {
public:
    FixedHooks(bool paddingOn, std::string padText, std::string suffix)
        : paddingOn_(paddingOn), padText_(std::move(padText)), suffix_(std::move(suffix))
    {
    }
    bool PaddingOn() const { return paddingOn_; }
    const std::string& PadText() const { return padText_; }
    const std::string& Suffix() const { return suffix_; }
    void AfterLine(std::int32_t) const {}
    bool ShouldStop() const { return false; }

private:
    bool paddingOn_;
    std::string padText_;
    std::string suffix_;
};

} // namespace quorvane
