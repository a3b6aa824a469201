// The error of a command line that cannot be read, for each part of
// quorvane-list that reads one.
#pragma once

#include <stdexcept>

namespace quorvane::cli {

/// A command line that cannot be read; what() says why, without the hint
/// to --help that the program adds.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvane::cli
