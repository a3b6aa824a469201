// Where the network module is and how it is opened. The module
// (quorvane-net.so, linked against libcurl) stands in the program's private
// folder for libraries, found from where the running executable really is:
// <prefix>/bin/quorvane-list opens
// <prefix>/lib/x86_64-linux-gnu/quorvane/quorvane-net.so (on amd64; see
// net/CMakeLists.txt), in the build tree as in the installed package. It is
// opened once, on first use, and stays open.
#pragma once

#include <memory>
#include <string>

#include "net/Checker.h"

namespace quorvane::net {

/// A checker made by the network module, which is loaded first if need be.
/// Throws std::runtime_error with one line naming what is missing when the
/// module (or a library it needs) cannot be loaded, and when it cannot set
/// up its requests.
std::unique_ptr<AddressChecker> OpenAddressChecker(const CheckSettings& settings);

/// The file the module is looked for at. Throws std::runtime_error when the
/// executable's own folder cannot be found.
std::string ModulePath();

} // namespace quorvane::net
