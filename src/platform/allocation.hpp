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

// What each program takes first thing, before anything else is allocated: a
// reserve of memory and a new-handler, for as long as the guard lives. When
// memory runs out the handler gives the reserve back and throws
// std::bad_alloc, which then has the room to be thrown (without it not even the
// exception could be made, and the program would abort), so that the program's
// own out-of-memory path runs: its message, its status. Should memory run out
// again with the reserve gone, or should the reserve not be had at all, there
// is nothing left to throw with: the handler puts the terminal back and
// removes the registered files as a crash would (signals.hpp), writes the
// message and a line end to standard error and ends the process with the
// status. A handler the program installs later (tql's out-of-memory exit)
// takes over while it is installed. One guard at a time.
class OutOfMemoryGuard {
public:
    static constexpr std::size_t kReserveBytes = std::size_t{256} << 10;

    // message: text with static storage (a literal).
    OutOfMemoryGuard(const char* message, int status, std::size_t reserveBytes = kReserveBytes);
    ~OutOfMemoryGuard();
    OutOfMemoryGuard(const OutOfMemoryGuard&) = delete;
    OutOfMemoryGuard& operator=(const OutOfMemoryGuard&) = delete;

    bool holdsReserve() const noexcept { return reserve_ != nullptr; }

private:
    static void onOutOfMemory();
    [[noreturn]] void endNow() const noexcept;

    const char* message_;
    int status_;
    char* reserve_;
    std::new_handler previous_;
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
