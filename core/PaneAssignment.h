// What the results pane takes of a text assigned to it, worked out as the
// text arrives in pieces, so that a caller never has to hold more of a text
// than the pane can show.
//
// The rule: the text is cut into lines (a line ends at CR LF, a lone CR, a
// lone LF or the end of the text; a break at the very end makes no further
// line, an empty text no line at all). The lines are taken in order, each
// followed by CR LF, until the first line that is refused: one longer than
// MaxLine bytes, or one that would take the pane past Capacity bytes (each
// CR LF counting two). Nothing of the refused line and nothing after it is
// kept. Lengths count bytes of the 8-bit text.
//
// It is also a sink for GenerateLines, so a run hands its lines straight to
// the rule and keeps at most what the pane can take, whatever its range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

class PaneAssignment {
public:
    /// The most the pane holds, in bytes, each line break as two.
    static constexpr std::size_t Capacity = 65536;
    /// The longest line an assignment takes: a line and its CR LF are
    /// formatted together into at most 4,096 bytes.
    static constexpr std::size_t MaxLine = 4094;

    /// The next piece of the text.
    void Put(std::string_view text);
    /// `count` copies of `text` in a row.
    void PutRepeated(std::string_view text, std::uint64_t count);

    /// Ends the text: a last line without a break is a line too. Further
    /// pieces are ignored.
    void Finish();

    /// The lines taken so far, each followed by CR LF (after Finish, all of
    /// them).
    std::string_view Lines() const { return std::string_view(text_).substr(0, lineStart_); }

    /// The message of the first refused line ("Format result longer than
    /// 4096 characters" or "RichEdit line insertion error"), or nullptr
    /// while every line has been taken.
    const char* Refusal() const { return refusal_; }

private:
    void Append(std::string_view part);
    void EndLine();
    void Refuse(const char* message);

    // The lines taken, then the part of the current line seen so far.
    std::string text_;
    std::size_t lineStart_ = 0;
    bool afterCr_ = false; // an LF right after a CR belongs to its break
    bool finished_ = false;
    const char* refusal_ = nullptr;
};

} // namespace quorvane
