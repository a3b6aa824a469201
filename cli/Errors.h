// The errors that end a run of quorvane-list, each said after the
// program's name: a command line that cannot be read (status 2), an output
// that fails (status 1).
#pragma once

#include <stdexcept>

namespace quorvane::cli {

/// A command line that cannot be read; what() says why, without the hint
/// to --help that the program adds.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An output that could not be opened, written or finished; what() says
/// why, as the program prints it after its name ("cannot write list.txt: No
/// space left on device").
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvane::cli
