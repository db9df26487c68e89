// The global operator new and delete of test programs, with the switch that
// makes allocations fail (AllocationFailure). Every form is replaced, so that
// memory always comes from malloc and goes back to free, whichever form a
// library uses (a sanitizer runtime would otherwise see mismatched pairs).
//
// The switch is process-wide by nature: operator new has no other place to ask.

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/allocation.hpp"

namespace {

// Gate for the three counters below. They are read and changed only while this is set, so ordinary
// allocations leave them alone.
std::atomic<bool> armed{false};
std::atomic<long> successesLeft{0};
// A negative value means every further attempt fails; zero means none does.
std::atomic<long> failuresLeft{0};
std::atomic<long> failedCount{0};

// Decides one attempt and uses up its share of the counters. With AllocationFailure(2, 1) the
// first two attempts succeed, the third fails, and the fourth succeeds again because failuresLeft
// has reached 0.
bool failNow()
{
    if (!armed.load(std::memory_order_relaxed)) return false;
    if (successesLeft.load() > 0) {
        --successesLeft;
        return false;
    }
    long left = failuresLeft.load();
    if (left == 0) return false;
    if (left > 0) --failuresLeft;
    ++failedCount;
    return true;
}

void* allocate(std::size_t size, std::size_t alignment)
{
    // malloc(0) may return null, which would be taken for a failure here, while operator new must
    // give a real pointer even for zero bytes.
    if (size == 0) size = 1;
    // The standard loop of operator new: after a failure the new handler may free memory or throw,
    // and if it returns the allocation is tried again. Each retry asks failNow() again, so it can
    // use up another failure and raise failedCount.
    for (;;) {
        if (!failNow()) {
            // aligned_alloc wants a size that is a multiple of the alignment, so 70 bytes at
            // alignment 64 become 128.
            void* p = alignment <= alignof(std::max_align_t)
                          ? std::malloc(size)
                          : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
            if (p) return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// The nothrow forms are noexcept, so whatever allocate or the handler throws must end here as
// null; otherwise the process would terminate.
void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace tql::platform {

AllocationFailure::AllocationFailure(long successes, long failures)
{
    successesLeft = successes < 0 ? 0 : successes;
    failuresLeft = failures;
    failedCount = 0;
    // Set last, so that the switch goes on only when the counters hold their new values.
    armed = true;
}

AllocationFailure::~AllocationFailure() { armed = false; }

long AllocationFailure::failed() const { return failedCount.load(); }

}  // namespace tql::platform

using std::align_val_t;
using std::nothrow_t;
using std::size_t;

void* operator new(size_t n) { return allocate(n, kPlain); }
void* operator new[](size_t n) { return allocate(n, kPlain); }
void* operator new(size_t n, const nothrow_t&) noexcept { return allocateOrNull(n, kPlain); }
void* operator new[](size_t n, const nothrow_t&) noexcept { return allocateOrNull(n, kPlain); }
void* operator new(size_t n, align_val_t a) { return allocate(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, align_val_t a) { return allocate(n, static_cast<size_t>(a)); }
void* operator new(size_t n, align_val_t a, const nothrow_t&) noexcept
{
    return allocateOrNull(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, align_val_t a, const nothrow_t&) noexcept
{
    return allocateOrNull(n, static_cast<size_t>(a));
}

// free takes memory from aligned_alloc as well as from malloc, so these forms can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, align_val_t) noexcept { std::free(p); }
void operator delete(void* p, align_val_t, const nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, align_val_t, const nothrow_t&) noexcept { std::free(p); }
