// The one thing the network module exports, known to both sides: the
// function that makes a checker, looked up by name once the module is open.
// Its name carries the version of this interface, so that a module of
// another build is refused by name instead of being called with the wrong
// shape.
#pragma once

#include "net/Checker.h"

namespace quorvane::net {

/// The module's file name, in the program's private folder.
inline constexpr char kModuleFileName[] = "quorvane-net.so";

/// Makes a checker; throws std::runtime_error when it cannot set up its requests.
using OpenCheckerFunction = AddressChecker* (*)(const CheckSettings& settings);
inline constexpr char kOpenCheckerSymbol[] = "quorvane_net_open_checker_3";

} // namespace quorvane::net
