#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/allocation.hpp"

namespace tql::platform {
namespace {

int handlerCalls = 0;
void countingHandler() { ++handlerCalls; }
void throwingHandler() { throw std::bad_alloc(); }
void exitingHandler() { std::_Exit(5); }

// The allocation that a test makes fail; volatile-free but opaque enough that the
// compiler cannot drop the new/delete pair.
[[gnu::noinline]] std::unique_ptr<std::vector<int>> allocateSome()
{
    return std::make_unique<std::vector<int>>(100, 7);
}

TEST(AllocationFailure, FailsAfterTheGivenNumberOfAllocations)
{
    {
        AllocationFailure failing(1);  // the vector object, then its storage fails
        EXPECT_THROW(allocateSome(), std::bad_alloc);
        EXPECT_EQ(failing.failed(), 1);
        auto after = allocateSome();  // one failure only
        EXPECT_EQ(after->at(99), 7);
    }
    {
        AllocationFailure failing(0, AllocationFailure::kEvery);
        for (int i = 0; i < 3; ++i) EXPECT_THROW(allocateSome(), std::bad_alloc);
        EXPECT_EQ(new (std::nothrow) int(1), nullptr);
        EXPECT_EQ(failing.failed(), 4);
    }
    EXPECT_EQ(allocateSome()->size(), 100u);  // disarmed
}

TEST(AllocationFailure, TheNewHandlerRunsAndTheAllocationIsTriedAgain)
{
    ScopedNewHandler outer(throwingHandler);
    {
        ScopedNewHandler inner(countingHandler);
        handlerCalls = 0;
        AllocationFailure failing(0, 2);
        auto block = allocateSome();  // two failures, the handler each time, then memory
        EXPECT_EQ(block->size(), 100u);
        EXPECT_EQ(handlerCalls, 2);
    }
    EXPECT_EQ(std::get_new_handler(), &throwingHandler);  // put back
    AllocationFailure failing(0);
    EXPECT_THROW(allocateSome(), std::bad_alloc);
}

TEST(AllocationFailureDeathTest, AnOutOfMemoryExitEndsTheProgramWithItsStatus)
{
    EXPECT_EXIT(
        {
            ScopedNewHandler handler(exitingHandler);
            AllocationFailure failing(0);
            allocateSome();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(5), "");
}

TEST(OutOfMemoryGuard, GivesItsReserveForTheFirstFailureAndStandsAsideForALaterHandler)
{
    ScopedNewHandler outer(throwingHandler);
    {
        OutOfMemoryGuard guard("prog: out of memory", 5);
        EXPECT_TRUE(guard.holdsReserve());
        {
            // The program's own out-of-memory exit takes over while it is there.
            ScopedNewHandler later(countingHandler);
            handlerCalls = 0;
            AllocationFailure failing(0, 1);
            EXPECT_EQ(allocateSome()->size(), 100u);
            EXPECT_EQ(handlerCalls, 1);
            EXPECT_TRUE(guard.holdsReserve());
        }
        AllocationFailure failing(0, 1);
        EXPECT_THROW(allocateSome(), std::bad_alloc);
        EXPECT_FALSE(guard.holdsReserve());
    }
    EXPECT_EQ(std::get_new_handler(), &throwingHandler);
}

// With the reserve gone there is nothing to throw with: the message, and the
// status, at once.
TEST(OutOfMemoryGuardDeathTest, OnceTheReserveIsGoneTheMessageEndsTheProgram)
{
    EXPECT_EXIT(
        {
            OutOfMemoryGuard guard("prog: out of memory", 5);
            AllocationFailure failing(0, AllocationFailure::kEvery);
            try {
                allocateSome();
            } catch (const std::bad_alloc&) {
            }
            allocateSome();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(5), "^prog: out of memory\n$");
}

TEST(MemoryReserve, IsGivenBackOnce)
{
    MemoryReserve reserve(1 << 20);
    EXPECT_TRUE(reserve.held());
    EXPECT_TRUE(reserve.release());
    EXPECT_FALSE(reserve.held());
    EXPECT_FALSE(reserve.release());
}

}  // namespace
}  // namespace tql::platform
