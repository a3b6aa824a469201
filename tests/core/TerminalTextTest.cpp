// What a server's text becomes before it is shown on a terminal: controls and
// bidirectional formatting written out, broken UTF-8 as bytes, the rest kept.

#include <gtest/gtest.h>

#include <string>

#include "core/TerminalText.h"

namespace {

struct Escape {
    std::string name;
    std::string text;
    std::string shown;
};

class EscapedForTerminalTable : public testing::TestWithParam<Escape> {};

TEST_P(EscapedForTerminalTable, WritesOutWhatATerminalWouldActOn)
{
    EXPECT_EQ(quorvane::EscapedForTerminal(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapedForTerminalTable,
    testing::Values(
        // Kept as they are.
        Escape{"Empty", "", ""},
        Escape{"PlainAddress", "https://h.example/a%20b?c=d#e", "https://h.example/a%20b?c=d#e"},
        Escape{"Chinese", "\xE5\x9B\xBE\xE7\x89\x87", "\xE5\x9B\xBE\xE7\x89\x87"},
        Escape{"Accented", "caf\xC3\xA9", "caf\xC3\xA9"},
        Escape{"FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        Escape{"LastCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        Escape{"NoBreakSpaceAfterTheC1Block", "\xC2\xA0", "\xC2\xA0"},
        Escape{"ZeroWidthJoinerBesideTheMarks", "\xE2\x80\x8D", "\xE2\x80\x8D"},
        Escape{"ArabicLetterBesideItsMark", "\xD8\xA8", "\xD8\xA8"},
        // Controls of C0, DEL and C1.
        Escape{"Escape", "a\x1b[2Jb", "a\\u001b[2Jb"}, Escape{"LineFeed", "a\nb", "a\\u000ab"},
        Escape{"CarriageReturn", "a\rb", "a\\u000db"}, Escape{"Tab", "a\tb", "a\\u0009b"},
        Escape{"Nul", std::string("a\0b", 3), "a\\u0000b"}, Escape{"Delete", "a\x7f", "a\\u007f"},
        Escape{"CsiAsUtf8",
               "a\xC2\x9B"
               "31m",
               "a\\u009b31m"},
        Escape{"FirstC1", "\xC2\x80", "\\u0080"},
        // Bidirectional formatting.
        Escape{"RightToLeftOverride",
               "gpj.\xE2\x80\xAE"
               "exe",
               "gpj.\\u202eexe"},
        Escape{"LeftToRightEmbedding", "\xE2\x80\xAA", "\\u202a"},
        Escape{"PopDirectionalFormatting", "\xE2\x80\xAC", "\\u202c"},
        Escape{"LeftToRightMark", "\xE2\x80\x8E", "\\u200e"},
        Escape{"RightToLeftMark", "\xE2\x80\x8F", "\\u200f"},
        Escape{"ArabicLetterMark", "\xD8\x9C", "\\u061c"},
        Escape{"RightToLeftIsolate", "\xE2\x81\xA7", "\\u2067"},
        Escape{"PopDirectionalIsolate", "\xE2\x81\xA9", "\\u2069"},
        // Bytes that are not well-formed UTF-8, each on its own.
        Escape{"CsiAsOneByte",
               "a\x9b"
               "31m",
               "a\\x9b31m"},
        Escape{"LoneLeadByte", "a\xE2", "a\\xe2"}, Escape{"CutShort", "\xE2\x80", "\\xe2\\x80"},
        Escape{"Overlong", "\xC0\xAF", "\\xc0\\xaf"},
        Escape{"OverlongThreeBytes", "\xE0\x80\xAF", "\\xe0\\x80\\xaf"},
        Escape{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        Escape{"PastTheLastCodePoint", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        Escape{"ByteFF", "\xFF", "\\xff"},
        // A broken sequence does not swallow the character after it.
        Escape{"LeadThenNewline", "\xE2\n", "\\xe2\\u000a"},
        // The backslash itself, so that "\u202e" written by a server reads apart.
        Escape{"Backslash", "a\\u202e", "a\\\\u202e"}),
    [](const testing::TestParamInfo<Escape>& info) { return info.param.name; });

} // namespace
