// libFuzzer target for the number conversion and the making of a request.
//
// StrToInt is checked against a second, deliberately different reading of
// the same rules (a regular expression for the form, strtoull for the value);
// MakeRequest against StrToInt: the error must name the first text that does
// not convert, in the order pad width, first, last.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <regex.h>

#include "core/Conversions.h"
#include "core/GenerationRequest.h"

namespace {

std::optional<std::int32_t> ReferenceStrToInt(const std::string& text)
{
    // POSIX's regular expressions: <regex> takes ten times as long to compile.
    static const regex_t form = [] {
        regex_t compiled;
        if (regcomp(&compiled, "^ *([$][0-9A-Fa-f]+|[+-]?[0-9]+)$", REG_EXTENDED) != 0) std::abort();
        return compiled;
    }();
    // regexec reads up to the first NUL, which no accepted form holds.
    regmatch_t match[2];
    if (text.find('\0') != std::string::npos || regexec(&form, text.c_str(), 2, match, 0) != 0)
        return std::nullopt;
    std::string number = text.substr(static_cast<std::size_t>(match[1].rm_so),
                                     static_cast<std::size_t>(match[1].rm_eo - match[1].rm_so));
    const bool hex = number[0] == '$';
    bool negative = false;
    if (hex) {
        number.erase(0, 1);
    } else if (number[0] == '+' || number[0] == '-') {
        negative = number[0] == '-';
        number.erase(0, 1);
    }
    const std::size_t nonZero = number.find_first_not_of('0');
    number = nonZero == std::string::npos ? "0" : number.substr(nonZero);
    if (number.size() > (hex ? 8u : 10u)) return std::nullopt;
    const unsigned long long value = std::strtoull(number.c_str(), nullptr, hex ? 16 : 10);
    if (hex) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (negative ? value > 2147483648ull : value > 2147483647ull) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<long long>(value)
                                              : static_cast<long long>(value));
}

void Fail(const char* what)
{
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
}

void CheckStrToInt(const std::string& text)
{
    const std::optional<std::int32_t> expected = ReferenceStrToInt(text);
    try {
        const std::int32_t value = quorvane::StrToInt(text);
        if (!expected || *expected != value) Fail("StrToInt accepted what the reference refuses, or differs");
        if (quorvane::StrToInt(quorvane::IntToStr(value)) != value) Fail("IntToStr does not read back");
    } catch (const quorvane::ConvertError& e) {
        if (expected) Fail("StrToInt refused what the reference accepts");
        // what() is a C string: a text holding a NUL byte shows up to it.
        const std::string message = e.what();
        if (message != quorvane::InvalidIntegerMessage(text).c_str()) Fail("wrong message");
        if (message.size() > 4096) Fail("message longer than 4096 characters");
    }
}

void CheckMakeRequest(const std::vector<std::string>& texts)
{
    std::optional<std::string> firstBad;
    for (std::size_t i = 2; i < 5 && !firstBad; ++i) {
        if (!ReferenceStrToInt(texts[i])) firstBad = quorvane::InvalidIntegerMessage(texts[i]);
    }
    try {
        const auto request = quorvane::MakeRequest(texts[0], texts[1], texts[2], texts[3], texts[4]);
        if (firstBad) Fail("MakeRequest accepted a bad number text");
        if (request.BaseAddress != texts[0] || request.FilePrefix != texts[1]) Fail("texts changed");
    } catch (const quorvane::ConvertError& e) {
        if (!firstBad || std::strcmp(firstBad->c_str(), e.what()) != 0)
            Fail("MakeRequest named the wrong text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckStrToInt(input);

    // The same bytes cut at '|' into the five start-of-run texts.
    std::vector<std::string> texts(5);
    std::size_t field = 0;
    for (char c : input) {
        if (c == '|' && field < 4)
            ++field;
        else
            texts[field] += c;
    }
    CheckMakeRequest(texts);
    return 0;
}
