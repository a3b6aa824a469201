// How an error message is shown to the user.
#pragma once

#include <string>

namespace quorvane {

/// The message as shown: a "." is appended when the message is not empty and
/// its last byte sorts after "." (letters, digits, "?", ":", "/", the lead
/// byte of a multi-byte character), so "Done." and "Stop!" stay as they are.
std::string WithFullStop(std::string message);

} // namespace quorvane
