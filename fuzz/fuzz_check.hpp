#pragma once
// A property a fuzz target holds: when it fails, the target says which one and
// aborts, so that libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace tql::fuzzing {

inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace tql::fuzzing
