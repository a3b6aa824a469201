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
    std::string number; // its digits, as written
    /// A number written with a leading zero ("007") asks for padding with
    /// "0" and the width that gives its own length under the width + 1 rule.
    bool padded = false;
    std::int32_t padWidth = 0;
};

/// The number a person means: the last run of ASCII digits in the file name
/// (the last segment of the path), not counting its extension ("mp4",
/// "h264"); where the file name has none, in the query, the last in a
/// parameter that names a position (page=, p=, id=, ep=, ...) or else the
/// last of all. Passed over: the digits of a word of their own kind (a codec
/// or format: h264, mp3; a resolution, rate or size: 1080p, 4k, 320kbps;
/// an id mixing digits and letters: 9f8e7, a1b2c3, 1920x1080) and time
/// stamps (ten digits or more); only where nothing else is, the last run of
/// the file name, then of the query. Digits in a percent escape ("%20") and
/// in the fragment never count. Empty when there is no number at all.
std::optional<SampleShape> ShapeOfSample(std::string_view address);

} // namespace quorvane::cli
