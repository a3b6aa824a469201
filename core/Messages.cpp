/*
 * Ends messages with a stop, comparing unsigned so that bytes above 127 count as high.
 */
#include "core/Messages.h"

namespace quorvane {

std::string WithFullStop(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    return message;
}

} // namespace quorvane
