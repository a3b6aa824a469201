// An IPv6 address in brackets ("http://[::1]/", "[fe80::1%25eth0]"), which
// a pattern takes as text, as curl does, rather than as a range.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane {

/// The length of "[...]" at the start of `text` when it holds an IPv6
/// address (a zone allowed), else 0.
std::size_t Ipv6LiteralLength(std::string_view text);

} // namespace quorvane
