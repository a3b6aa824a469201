// Hooks for builder tests: each answer comes from a function of the line
// (1 for the first line of the build) or of the number, and every call is
// written to a log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GenerationHooks.h"
#include "core/GenerationRequest.h"

namespace quorvane::testing {

class ScriptedHooks : public GenerationHooks {
public:
    std::function<bool(int line)> paddingOn = [](int) { return false; };
    std::function<std::string(int line)> padText = [](int) { return std::string("0"); };
    std::function<std::string(int line)> suffix = [](int) { return std::string("S"); };
    std::function<void(std::int32_t number)> afterLine = [](std::int32_t) {};
    std::function<bool(std::int32_t number)> shouldStop = [](std::int32_t) { return false; };

    /// "PaddingOn", "PadText", "Suffix", "AfterLine(n)", "ShouldStop" in the
    /// order of the calls.
    std::vector<std::string> log;
    /// The line being made: PaddingOn, the first question of a line, counts it.
    int line = 0;

    bool PaddingOn() override
    {
        ++line;
        log.push_back("PaddingOn");
        return paddingOn(line);
    }
    std::string PadText() override
    {
        log.push_back("PadText");
        return padText(line);
    }
    std::string Suffix() override
    {
        log.push_back("Suffix");
        return suffix(line);
    }
    void AfterLine(std::int32_t number) override
    {
        log.push_back("AfterLine(" + std::to_string(number) + ")");
        number_ = number;
        afterLine(number);
    }
    bool ShouldStop() override
    {
        log.push_back("ShouldStop");
        return shouldStop(number_);
    }

private:
    std::int32_t number_ = 0; // the number of the line just made
};

inline GenerationRequest Request(std::string base, std::string prefix, std::int32_t padWidth,
                                 std::int32_t first, std::int32_t last)
{
    return {std::move(base), std::move(prefix), padWidth, first, last};
}

} // namespace quorvane::testing
