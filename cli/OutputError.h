// The error of quorvane-list's output.
#pragma once

#include <stdexcept>

namespace quorvane::cli {

/// An output that could not be opened, written or finished; what() says
/// why, as the program prints it after its name ("cannot write list.txt: No
/// space left on device").
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvane::cli
