#include "cli/SampleAddress.h"

namespace quorvane::cli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<SampleShape> ShapeOfSample(std::string_view address)
{
    const std::size_t slash = address.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;

    std::size_t end = address.size();
    while (end > nameStart && !IsDigit(address[end - 1])) --end;
    if (end == nameStart) return std::nullopt;
    std::size_t begin = end;
    while (begin > nameStart && IsDigit(address[begin - 1])) --begin;

    SampleShape shape;
    shape.base = address.substr(0, nameStart);
    shape.prefix = address.substr(nameStart, begin - nameStart);
    shape.suffix = address.substr(end);
    const std::size_t length = end - begin;
    if (length > 1 && address[begin] == '0') {
        // Width w pads a number of up to w digits to w + 1 characters.
        shape.padded = true;
        shape.padWidth = static_cast<std::int32_t>(length - 1);
    }
    return shape;
}

} // namespace quorvane::cli
