// The stack of the program's one thread, for handlers that run nested inside
// themselves: each run started during a run (File > Start) runs inside the
// event handling of the one before and holds more of the stack, so the runs
// in progress at once must be bounded by the stack's size.
#pragma once

#include <cstddef>

namespace platform {

/// The size the main thread's stack may grow to: its limit (ulimit -s), or
/// `ceiling` where the limit is above it or there is none.
std::size_t StackSize(std::size_t ceiling);

/// How many levels of `perLevel` bytes fit in a stack of `stack` bytes once
/// `reserve` bytes are set aside; at least 1, so that the outermost level is
/// always allowed.
int LevelsThatFit(std::size_t stack, std::size_t reserve, std::size_t perLevel);

} // namespace platform
