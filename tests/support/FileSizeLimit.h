// Makes writes to files stop at a given size, as under `ulimit -f`; the
// limit is put back when the guard goes away. The signal the kernel sends a
// writer that reaches the limit is left as the process has it: a test must
// start the way the program does (ApplicationObject::Initialize), so that it
// sees what the program does with it.
#pragma once

#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
};

} // namespace testing_support
