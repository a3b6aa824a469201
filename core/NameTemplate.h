// The file name a download gets (quorvane-list --name): text and the values
// of the pattern's ranges and lists. #N is the N-th range or list's value as
// written in the address, [#N+S|LAYOUT] a linked value as in a pattern; a
// backslash before #, [, ] or a backslash makes that character text.
//
// What may stand in a name: nothing that leaves the download folder. No part
// of a name (between "/") may be empty, "." or "..", a name does not begin
// with "/", and no list item puts in a "/" (the "/" of the template and of a
// date's layout make folders). Nor may a name be "-" (standard output to
// curl).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/PatternModel.h"

namespace quorvane {

/// Reads a name template against a pattern and checks that no name it makes
/// can leave the download folder. Throws PatternError with a position in
/// `text`.
NameTemplate ParseNameTemplate(std::string_view text, const Pattern& pattern);

/// The counters (0-based) with more than one value that the name does not
/// use: the addresses that differ only in them would get the same name.
std::vector<std::size_t> CountersLeftOut(const NameTemplate& name, const Pattern& pattern);

/// Whether the names hold a "/" (of the template or of a date's layout).
bool MakesFolders(const NameTemplate& name, const Pattern& pattern);

} // namespace quorvane
