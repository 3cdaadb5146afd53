#pragma once
// FW_CHECK: a broken invariant of a caller stops the process in every build type (unlike assert),
// naming the function and the failed condition on the standard error stream.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FwCheckFailed(const char* condition, const char* function, const char* file,
                                       int line) {
    std::fprintf(stderr, "%s:%d: %s: check failed: %s\n", file, line, function, condition);
    std::fflush(stderr);
    std::abort();
}

#define FW_CHECK(condition)                                             \
    do {                                                                \
        if (!(condition)) {                                             \
            FwCheckFailed(#condition, __func__, __FILE__, __LINE__);    \
        }                                                               \
    } while (0)
