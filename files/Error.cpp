#include "files/Error.h"

#include <cstring>

namespace quorvane::files {

Error::Error(Step step, int number) : std::runtime_error(std::strerror(number)), step_(step), number_(number)
{
}

} // namespace quorvane::files
