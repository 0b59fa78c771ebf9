// Sets the process's file-creation mask for one test (the client it runs inherits it) and
// restores the old one afterwards.
#pragma once

#include <sys/stat.h>

namespace vxtest {

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

}  // namespace vxtest
