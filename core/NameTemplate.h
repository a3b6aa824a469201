// The file name a download gets (quorvane-list --name): text and the values
// of the pattern's ranges and lists. #N is the N-th range or list's value as
// written in the address, [#N+S|LAYOUT] a linked value as in a pattern; a
// backslash before #, [, ] or a backslash makes that character text.
//
// What may stand in a name: nothing that leaves the download folder. No part
// of a name (between "/") may be empty, "." or "..", a name does not begin
// with "/", and no value puts in a "/".
#pragma once

#include <string_view>

#include "core/PatternModel.h"

namespace quorvane {

/// Reads a name template against a pattern and checks that no name it makes
/// can leave the download folder. Throws PatternError with a position in
/// `text`.
NameTemplate ParseNameTemplate(std::string_view text, const Pattern& pattern);

} // namespace quorvane
