// The list of the options or --like as a source of the list pipeline: from
// the first number, or the start that --first=auto finds, to the last, or
// the end that --last=auto finds.
#pragma once

#include <memory>

#include "cli/Arguments.h"
#include "cli/ListPipeline.h"

namespace quorvane::cli {

std::unique_ptr<ListSource> NumberedSource(const Invocation& invocation);

} // namespace quorvane::cli
