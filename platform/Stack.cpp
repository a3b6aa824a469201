/*
 * Turns the soft stack limit and a cost per level into a nesting bound.
 */
#include "platform/Stack.h"

#include <algorithm>
#include <limits>

#include <sys/resource.h>

namespace platform {

std::size_t StackSize(std::size_t ceiling)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ceiling;
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, ceiling));
}

int LevelsThatFit(std::size_t stack, std::size_t reserve, std::size_t perLevel)
{
    // Tested first: the unsigned subtraction would wrap where the reserve exceeds the stack, and a
    // zero perLevel would divide by zero.
    if (stack <= reserve || perLevel == 0) return 1;
    const std::size_t levels = (stack - reserve) / perLevel;
    return static_cast<int>(std::clamp<std::size_t>(levels, 1, std::numeric_limits<int>::max()));
}

} // namespace platform
