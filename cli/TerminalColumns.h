// Where a character stands on a terminal, and how many columns a text takes:
// for a caret put under a character, and a progress line that must fit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

/// What to write before a caret so that it stands under byte `position` of
/// `text` (UTF-8) once both are written from the same column: a tab for each
/// tab, and for every other character as many blanks as the columns a
/// terminal gives it (wcwidth: two for a wide character such as 图, none
/// for a combining mark), measured by the character type of the
/// environment's locale (LC_ALL, LC_CTYPE, LANG), or of C.UTF-8 where that
/// one reads no UTF-8. A character wcwidth cannot measure (a control) and a
/// byte that is no UTF-8 take one column each.
std::string CaretIndent(std::string_view text, std::size_t position);

/// The columns each character of `text` (UTF-8) takes on a terminal, as
/// CaretIndent measures them (a tab takes one), at the byte the character
/// begins; 0 at its other bytes.
std::vector<unsigned char> CharacterColumns(std::string_view text);

} // namespace quorvane::cli
