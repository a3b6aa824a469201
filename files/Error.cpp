/*
 * Composes the message before the base class is constructed, keeping step and number for callers.
 */
#include "files/Error.h"

#include <cerrno>
#include <cstring>

namespace quorvane::files {

std::string Reason(int number, std::string_view place)
{
    // Copied at once, as a later strerror call may overwrite its buffer.
    std::string reason = std::strerror(number);
    if (place.empty() || number == EFBIG) return reason;
    return std::string(place) + ": " + reason;
}

Error::Error(Step step, int number, std::string_view place)
    : std::runtime_error(Reason(number, place)), step_(step), number_(number)
{
}

} // namespace quorvane::files
