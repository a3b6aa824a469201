// Patterns as a source of the list pipeline: open ranges end where the
// server's series end, found for each combination of the ranges and lists
// before them; open ranges inside others at each value of those (a pattern
// then stands for several, one for each).
#pragma once

#include <memory>

#include "cli/ListPipeline.h"
#include "cli/PatternOutput.h"

namespace quorvane::cli {

/// The patterns as what MakeList makes a list from; `list` must outlive it.
std::unique_ptr<ListSource> PatternSource(PatternList& list);

} // namespace quorvane::cli
