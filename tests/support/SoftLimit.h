// Sets a soft limit of this process (as `ulimit` does) while it lives, and
// puts the old one back when it goes away.
#pragma once

#include <sys/resource.h>

namespace testing_support {

class SoftLimit {
public:
    SoftLimit(int resource, rlim_t soft) : resource_(resource)
    {
        ::getrlimit(resource_, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = soft;
        set_ = ::setrlimit(resource_, &limit) == 0;
    }
    ~SoftLimit() { ::setrlimit(resource_, &previous_); }
    SoftLimit(const SoftLimit&) = delete;
    SoftLimit& operator=(const SoftLimit&) = delete;

    /// Whether the limit could be set (a soft limit cannot go above the hard one).
    bool set() const { return set_; }

private:
    int resource_;
    rlimit previous_{};
    bool set_ = false;
};

} // namespace testing_support
