// How Build talks to its caller: which hook is asked when and how often,
// stopping, answers that change during a build, a build inside a hook of
// another, and errors raised by hooks.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/UrlListBuilder.h"
#include "tests/core/ScriptedHooks.h"

namespace {

using quorvane::GenerationRequest;
using quorvane::UrlListBuilder;
using quorvane::testing::Request;
using quorvane::testing::ScriptedHooks;

using Log = std::vector<std::string>;

// The calls for one line, padded or not.
Log LineCalls(std::int32_t number, bool padded)
{
    // PaddingOn comes first for each line, even when its answer changes nothing, while PadText
    // appears only when the line takes pad text. A plain line therefore logs four entries and a
    // padded one five: LineCalls(10, false) is PaddingOn, Suffix, AfterLine(10), ShouldStop.
    Log calls{"PaddingOn"};
    if (padded) calls.push_back("PadText");
    calls.insert(calls.end(), {"Suffix", "AfterLine(" + std::to_string(number) + ")", "ShouldStop"});
    return calls;
}

Log Join(std::initializer_list<Log> lines)
{
    // The logs are laid end to end without separators, so a call that is missing, repeated or
    // swapped in any line makes the whole comparison fail.
    Log all;
    for (const Log& line : lines) all.insert(all.end(), line.begin(), line.end());
    return all;
}

// ---- Order and count of the calls ------------------------------------------------

struct CallOrder {
    std::string name;
    GenerationRequest request;
    std::function<bool(int line)> paddingOn;
    Log expected;
};

class HookCalls : public testing::TestWithParam<CallOrder> {};

// The text that Build returns is ignored here. Only the log counts, and it is compared whole, so
// an extra call after the last line would also fail the test.
TEST_P(HookCalls, EachHookOncePerLineInOrder)
{
    ScriptedHooks hooks;
    hooks.paddingOn = GetParam().paddingOn;
    UrlListBuilder::Build(GetParam().request, hooks);
    EXPECT_EQ(hooks.log, GetParam().expected);
}

// PaddingOff and PaddingOn use the same request, so only the hook's answer differs. A width of 5
// pads a one-digit number, a width of 1 still pads 9 but not 10, and a width of -1 pads nothing
// although PaddingOn is still asked.
INSTANTIATE_TEST_SUITE_P(
    Table, HookCalls,
    testing::Values(CallOrder{"PaddingOff", Request("b", "p", 5, 1, 2), [](int) { return false; },
                              Join({LineCalls(1, false), LineCalls(2, false)})},
                    CallOrder{"PaddingOn", Request("b", "p", 5, 1, 2), [](int) { return true; },
                              Join({LineCalls(1, true), LineCalls(2, true)})},
                    // PadText is asked only for a line that is padded: 10 and 11 are
                    // longer than the width although padding is on.
                    CallOrder{"NumbersOutgrowTheWidth", Request("b", "p", 1, 9, 11), [](int) { return true; },
                              Join({LineCalls(9, true), LineCalls(10, false), LineCalls(11, false)})},
                    CallOrder{"WidthBelowOne", Request("b", "p", -1, 1, 2), [](int) { return true; },
                              Join({LineCalls(1, false), LineCalls(2, false)})},
                    CallOrder{"PaddingOnForTheMiddleLine", Request("b", "p", 5, 1, 3),
                              [](int line) { return line == 2; },
                              Join({LineCalls(1, false), LineCalls(2, true), LineCalls(3, false)})}),
    [](const testing::TestParamInfo<CallOrder>& info) { return info.param.name; });

// ---- Stopping -------------------------------------------------------------------

struct StopCase {
    std::string name;
    std::int32_t stopAt;
    std::string expected;
};

class Stop : public testing::TestWithParam<StopCase> {};

// ShouldStop gets the number of the line just made and is asked after that line is in the result,
// which is why the stopping line belongs to the expected text.
TEST_P(Stop, ReturnsTheLinesMadeSoFarTheLastOneIncluded)
{
    ScriptedHooks hooks;
    hooks.shouldStop = [&](std::int32_t n) { return n == GetParam().stopAt; };
    EXPECT_EQ(UrlListBuilder::Build(Request("b", "p", 5, 1, 5), hooks), GetParam().expected);
    // Nothing is asked after the stop.
    EXPECT_EQ(hooks.log.back(), "ShouldStop");
    EXPECT_EQ(hooks.log.size(), 4u * static_cast<std::size_t>(GetParam().stopAt));
}

// Stopping at 5 gives the same text as running to the end of 1 to 5, so a stop on the last line
// must neither drop nor repeat it.
INSTANTIATE_TEST_SUITE_P(Table, Stop,
                         testing::Values(StopCase{"AfterTheFirstLine", 1, "bp1S\r\n"},
                                         StopCase{"AfterThreeLines", 3, "bp1S\r\nbp2S\r\nbp3S\r\n"},
                                         StopCase{"AfterTheLastLine", 5,
                                                  "bp1S\r\nbp2S\r\nbp3S\r\nbp4S\r\nbp5S\r\n"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// ---- Answers that change during a build ------------------------------------------

TEST(ChangingAnswers, EachLineUsesTheAnswersGivenWhileItIsMade)
{
    ScriptedHooks hooks;
    hooks.paddingOn = [](int line) { return line >= 3; };
    hooks.padText = [](int line) { return std::string(line == 3 ? "0" : "x"); };
    hooks.suffix = [](int line) { return std::string(line == 1 ? ".a" : ".b"); };
    EXPECT_EQ(UrlListBuilder::Build(Request("u/", "i", 5, 1, 4), hooks), "u/i1.a\r\n"
                                                                         "u/i2.b\r\n"
                                                                         "u/i000003.b\r\n"
                                                                         "u/ixxxxx4.b\r\n");
}

// The line prefix is joined once at the start: the request may change after.
TEST(ChangingAnswers, PrefixIsFixedAtTheStart)
{
    GenerationRequest request = Request("u/", "i", 5, 1, 2);
    ScriptedHooks hooks;
    hooks.afterLine = [&](std::int32_t) {
        request.BaseAddress = "changed/";
        request.FilePrefix = "changed";
    };
    EXPECT_EQ(UrlListBuilder::Build(request, hooks), "u/i1S\r\nu/i2S\r\n");
}

// ---- A build inside a hook of another ---------------------------------------------

TEST(NestedBuild, OuterBuildGoesOnAsIfNothingHappened)
{
    ScriptedHooks inner;
    inner.suffix = [](int) { return std::string(".in"); };
    inner.paddingOn = [](int) { return true; };
    std::string innerText;

    ScriptedHooks outer;
    // The inner build runs from start to end between the outer AfterLine(2) and the outer
    // ShouldStop. It has hooks of its own, so state shared between the two builds would show in
    // the outer text or log.
    outer.afterLine = [&](std::int32_t n) {
        if (n == 2) innerText = UrlListBuilder::Build(Request("in/", "", 3, 8, 10), inner);
    };
    const std::string outerText = UrlListBuilder::Build(Request("out/", "", 5, 1, 3), outer);

    EXPECT_EQ(outerText, "out/1S\r\nout/2S\r\nout/3S\r\n");
    EXPECT_EQ(outer.log, Join({LineCalls(1, false), LineCalls(2, false), LineCalls(3, false)}));
    // Width 3 adds three zeros to 8 and 9 but two to 10, so all three numbers come out four
    // characters long.
    EXPECT_EQ(innerText, "in/0008.in\r\nin/0009.in\r\nin/0010.in\r\n");
}

TEST(NestedBuild, InnerStopDoesNotStopTheOuterBuild)
{
    ScriptedHooks inner;
    inner.shouldStop = [](std::int32_t) { return true; };
    std::string innerText;

    ScriptedHooks outer;
    outer.afterLine = [&](std::int32_t n) {
        if (n == 1) innerText = UrlListBuilder::Build(Request("in/", "", 0, INT32_MIN, INT32_MAX), inner);
    };
    EXPECT_EQ(UrlListBuilder::Build(Request("out/", "", 0, 1, 2), outer), "out/1S\r\nout/2S\r\n");
    EXPECT_EQ(innerText, "in/-2147483648S\r\n");
}

// ---- Errors raised by hooks ---------------------------------------------------------

struct HookError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ThrowingHook : public testing::TestWithParam<std::string> {};

// The hook named by the parameter throws on line 2; the error leaves Build
// unchanged and no hook is asked after it.
TEST_P(ThrowingHook, ErrorReachesTheCallerAtOnce)
{
    const std::string& which = GetParam();
    // The message carries the name of the hook that threw, so the catch below can tell that the
    // error came from the chosen hook and arrived unchanged.
    auto throwOnLine2 = [&](const std::string& name, int line) {
        if (name == which && line == 2) throw HookError("raised by " + name);
    };
    ScriptedHooks hooks;
    // Padding must be on here. Otherwise PadText would never be asked, and its case would end with
    // Build returning normally.
    hooks.paddingOn = [&](int line) {
        throwOnLine2("PaddingOn", line);
        return true;
    };
    hooks.padText = [&](int line) {
        throwOnLine2("PadText", line);
        return std::string("0");
    };
    hooks.suffix = [&](int line) {
        throwOnLine2("Suffix", line);
        return std::string("S");
    };
    hooks.afterLine = [&](std::int32_t n) { throwOnLine2("AfterLine", n); };
    hooks.shouldStop = [&](std::int32_t n) {
        throwOnLine2("ShouldStop", n);
        return false;
    };

    try {
        UrlListBuilder::Build(Request("b", "p", 5, 1, 3), hooks);
        FAIL() << "Build returned";
    } catch (const HookError& e) {
        EXPECT_EQ(std::string(e.what()), "raised by " + which);
    }
    // Only the start of the last entry is compared, because AfterLine is logged with its number,
    // as in AfterLine(2). The entry is there although the hook threw, so it must be the last one.
    EXPECT_EQ(hooks.log.back().substr(0, which.size()), which);
    EXPECT_EQ(hooks.line, 2);
}

// Each name serves both as the test's name and as the text matched against the names in the log
// and in throwOnLine2, so the spelling must agree in all three places.
INSTANTIATE_TEST_SUITE_P(EveryHook, ThrowingHook,
                         testing::Values("PaddingOn", "PadText", "Suffix", "AfterLine", "ShouldStop"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The error comes when 99 of the 1000 lines are finished. Build must pass it on rather than return
// the part made so far.
TEST(OutOfMemory, BadAllocFromAHookReachesTheCaller)
{
    ScriptedHooks hooks;
    hooks.suffix = [](int line) -> std::string {
        if (line == 100) throw std::bad_alloc();
        return "S";
    };
    EXPECT_THROW(UrlListBuilder::Build(Request("b", "p", 5, 1, 1000), hooks), std::bad_alloc);
}

} // namespace
