// Makes writes to files stop at a given size, as under `ulimit -f`; the
// limit is put back when the guard goes away. The signal the kernel sends a
// writer that reaches the limit is left as the process has it: a test must
// start the way the program does (ApplicationObject::Initialize), so that it
// sees what the program does with it.
#pragma once

#include "tests/support/SoftLimit.h"

namespace testing_support {

class FileSizeLimit : public SoftLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : SoftLimit(RLIMIT_FSIZE, bytes) {}
};

} // namespace testing_support
