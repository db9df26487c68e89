#pragma once
// An allocation the optimiser cannot remove. A new-expression whose block is
// never looked at may be left out by the compiler (it did at -O3), and then an
// allocation a test arranged to fail never happens. The block escapes through
// a volatile pointer, so the allocation must be made.

#include <cstddef>

namespace tql::testing {

inline void allocateFromTheHeap(std::size_t bytes)
{
    static char* volatile escaped = nullptr;
    escaped = new char[bytes];
    delete[] escaped;
    escaped = nullptr;
}

}  // namespace tql::testing
