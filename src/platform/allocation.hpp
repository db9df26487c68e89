#pragma once
// Running out of memory. The program registers its out-of-memory exit as the
// new-handler: when operator new finds no memory it calls the handler, which
// may free memory (the allocation is then tried again), throw std::bad_alloc,
// or end the program.
//
// Tests make allocations fail on purpose with AllocationFailure. It works only
// in a program that links the object library tql_failing_new (a replacement of
// the global operator new and delete), which test programs add with
//   tql_test_suite(<layer> DEPS tql_failing_new)
// The program itself never links it; there, naming AllocationFailure fails to link.

#include <cstddef>
#include <memory>
#include <new>

namespace tql::platform {

// Registers a new-handler for its lifetime and puts the previous one back.
class ScopedNewHandler {
public:
    explicit ScopedNewHandler(std::new_handler handler) : previous_(std::set_new_handler(handler)) {}
    ~ScopedNewHandler() { std::set_new_handler(previous_); }
    ScopedNewHandler(const ScopedNewHandler&) = delete;
    ScopedNewHandler& operator=(const ScopedNewHandler&) = delete;

private:
    std::new_handler previous_;
};

// A block of memory held back so that the out-of-memory exit has room to save
// the work: the handler releases it first. release() is safe in a new-handler.
class MemoryReserve {
public:
    explicit MemoryReserve(std::size_t bytes);
    // True when there was a block to give back.
    bool release() noexcept;
    bool held() const noexcept { return block_ != nullptr; }

private:
    std::unique_ptr<char[]> block_;
};

// Test switch: while one exists, the global operator new (plain, array, aligned
// and nothrow forms) lets `successes` more allocations through and then fails
// `failures` of them (kEvery: all until the switch is destroyed). A failure
// behaves as real exhaustion: the new-handler is called and the allocation tried
// again (using up another failure), and without a handler std::bad_alloc is
// thrown (nullptr from the nothrow forms). Every allocation counts, the test
// framework's too, so arm it right before the code under test. One at a time.
class AllocationFailure {
public:
    static constexpr long kEvery = -1;
    explicit AllocationFailure(long successes, long failures = 1);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Allocations failed since this switch was made.
    long failed() const;
};

}  // namespace tql::platform
