#include "core/PaneAssignment.h"

#include "core/Conversions.h"

namespace quorvane {

namespace {

constexpr const char* kOutOfCapacity = "RichEdit line insertion error";

} // namespace

void PaneAssignment::Put(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size() && refusal_ == nullptr && !finished_;) {
        if (afterCr_) {
            afterCr_ = false;
            if (text[pos] == '\n') {
                ++pos;
                continue;
            }
        }
        const std::size_t lineBreak = text.find_first_of("\r\n", pos);
        if (lineBreak == std::string_view::npos) {
            Append(text.substr(pos));
            return;
        }
        Append(text.substr(pos, lineBreak - pos));
        EndLine();
        afterCr_ = text[lineBreak] == '\r';
        pos = lineBreak + 1;
    }
}

void PaneAssignment::PutRepeated(std::string_view text, std::uint64_t count)
{
    // Stops at the first refusal, so a huge count costs no more than the
    // bytes the pane could take.
    if (text.empty()) return;
    for (std::uint64_t i = 0; i < count && refusal_ == nullptr && !finished_; ++i) Put(text);
}

void PaneAssignment::Finish()
{
    if (refusal_ == nullptr && !finished_ && text_.size() > lineStart_) EndLine();
    finished_ = true;
}

void PaneAssignment::Append(std::string_view part)
{
    // The length is refused as soon as it is seen, before the line's room
    // is known: a line too long is refused as such wherever it stands.
    if (refusal_ != nullptr) return;
    if (text_.size() - lineStart_ + part.size() > MaxLine) {
        Refuse(kFormatTooLongMessage);
        return;
    }
    text_.append(part);
}

void PaneAssignment::EndLine()
{
    if (refusal_ != nullptr) return;
    if (text_.size() + 2 > Capacity) {
        Refuse(kOutOfCapacity);
        return;
    }
    text_ += "\r\n";
    lineStart_ = text_.size();
}

void PaneAssignment::Refuse(const char* message)
{
    refusal_ = message;
    text_.resize(lineStart_);
}

} // namespace quorvane
