#pragma once
// Invariant checks of the hot path's index arithmetic, in the style of a DCHECK: compiled in where
// QUILLON_CHECKS is defined (the sanitizer build defines it), compiled out of the release build,
// where the condition is not even evaluated. A failed check names the condition and its place on
// standard error and aborts.
#ifdef QUILLON_CHECKS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void quillonCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define QUILLON_DCHECK(condition) \
    ((condition) ? static_cast<void>(0) : quillonCheckFailed(#condition, __FILE__, __LINE__))
#else
#define QUILLON_DCHECK(condition) static_cast<void>(0)
#endif
