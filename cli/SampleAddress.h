// One address of a numbered series, as met in a browser, taken apart into
// the fields that make the series (quorvane-list --like URL).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::cli {

struct SampleShape {
    std::string base;   // up to and including the last "/"
    std::string prefix; // between that "/" and the number
    std::string suffix; // after the number
    /// A number written with a leading zero ("007") asks for padding with
    /// "0" and the width that gives its own length under the width + 1 rule.
    bool padded = false;
    std::int32_t padWidth = 0;
};

/// The number is the last run of ASCII digits after the last "/" (the whole
/// address when there is no "/"). Empty when there is no digit there.
std::optional<SampleShape> ShapeOfSample(std::string_view address);

} // namespace quorvane::cli
