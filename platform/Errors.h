// The errors the window's platform layer raises. what() is the message the
// user sees.
#pragma once

#include <stdexcept>

namespace platform {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
