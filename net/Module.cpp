// The network module's entry: the only symbol it exports (it is built with
// hidden visibility), which the program looks up by the name in net/Module.h.
#include "net/Module.h"
#include "net/HttpChecker.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) quorvane::net::AddressChecker*
quorvane_net_open_checker_3(const quorvane::net::CheckSettings& settings)
{
    // Checked when the module is built: the type the program looks it up as.
    static_assert(std::is_same_v<decltype(&quorvane_net_open_checker_3), quorvane::net::OpenCheckerFunction>);
    return new quorvane::net::HttpChecker(settings);
}
