/*
 * Drives a checking heap through proper use, misuse and exhaustion, and compares the exact text it
 * reports. In the fixture the heap writes through its console into an in-memory stream, and waits
 * for a key are answered by keys queued on a headless terminal, so a test queues its keys before
 * the call that will wait. Expected places come from __LINE__, so a reported macro call has to
 * stay on the line right after the one that computes its number. The last test uses the
 * build-selected macros instead and holds for either heap.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "import/tracked_heap.hpp"
#include "platform/allocation.hpp"
#include "tui/headless_terminal.hpp"

namespace tql::import {
namespace {

// A checking heap whose reports are kept in memory and whose key waits are
// answered from a headless terminal's script.
class CheckingHeapTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, not in the order written here. buffer_ and
    // size_ must come before out_, or their own initializers would overwrite what open_memstream
    // stored through the two addresses; console_ needs out_ and keys, and heap needs console_.
    CheckingHeapTest() : out_(::open_memstream(&buffer_, &size_)), console_(out_, &keys), heap(console_) {}
    ~CheckingHeapTest() override
    {
        // Closing the stream brings buffer_ and size_ up to date a last time and may move the
        // buffer, so the free has to come second.
        std::fclose(out_);
        std::free(buffer_);
    }

    // Everything reported so far (the console flushes after each report).
    std::string reported() const { return std::string(buffer_, size_); }
    // Lets a test with several reports compare just the latest one: it notes reported().size()
    // first and passes that here.
    std::string reportedSince(std::size_t from) const { return reported().substr(from); }

    // The file name is expected without its directory. There is no newline at the end, because
    // some reports stop right after the line number and others add one.
    static std::string place(unsigned line) { return "\nFile: tracked_heap_test.cpp\nLine: " + std::to_string(line); }

    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* out_;
    tui::HeadlessTerminal keys;
    HeapConsole console_;
    CheckingHeap heap;
};

TEST_F(CheckingHeapTest, ABlockIsGuardedFilledAndLoggedUntilReleased)
{
    auto* p = static_cast<std::uint8_t*>(TQL_CHECKED_ALLOCATE(heap, 10, tag::kWriterLine));
    ASSERT_NE(p, nullptr);
    // The guards touch the caller's bytes on both sides: for a block of 10, p[-1] is the last byte
    // before it and p[10] the first one after it.
    EXPECT_EQ(p[-1], CheckingHeap::kFrontGuard);
    EXPECT_EQ(p[10], CheckingHeap::kRearGuard);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 10), std::string(10, 'A'));
    EXPECT_EQ(heap.liveBlocks(), 1u);

    EXPECT_EQ(TQL_CHECKED_RELEASE(heap, p), 1);
    // The macro changes the caller's own variable. After a successful release p points into the
    // zombie area, so a later write through it lands there and can be noticed.
    EXPECT_EQ(p, heap.zombieAddress());
    EXPECT_EQ(heap.liveBlocks(), 0u);
    EXPECT_EQ(reported(), "");
}

TEST_F(CheckingHeapTest, ReleasingTheSameVariableTwiceReportsItWithTheCallersPlace)
{
    void* p = TQL_CHECKED_ALLOCATE(heap, 10, tag::kWriterLine);
    ASSERT_EQ(TQL_CHECKED_RELEASE(heap, p), 1);
    const unsigned line = __LINE__ + 1;
    EXPECT_EQ(TQL_CHECKED_RELEASE(heap, p), 0);
    EXPECT_EQ(reported(), "\nMEMORY ERROR\nPointer already freed." + place(line) + "\n");
}

TEST_F(CheckingHeapTest, WritingOnePastTheEndIsReportedWithTheBlocksTagAndWaitsForAKey)
{
    // A second, undamaged block with another tag, to show that damage is pinned to the right one.
    auto* intact = static_cast<char*>(TQL_CHECKED_ALLOCATE(heap, 20, tag::kNoteRewriteText));
    auto* p = static_cast<char*>(TQL_CHECKED_ALLOCATE(heap, 10, tag::kReaderBuffers));
    p[10] = 'z';
    // The corruption report waits for a key; keysLeft() being 0 afterwards proves that the wait
    // took place.
    keys.type("x");
    const unsigned line = __LINE__ + 1;
    EXPECT_EQ(TQL_CHECKED_CHECK(heap), 0);
    EXPECT_EQ(reported(), "\nMEMORY ERROR\nHeap corruption detected.\nTag:  20003" + place(line) + "\n");
    EXPECT_EQ(keys.keysLeft(), 0u);

    // The report marks the damaged block and no other.
    const std::size_t before = reported().size();
    keys.type("x");
    heap.report();
    // p was allocated last and is listed first. The damaged block still counts towards the total:
    // 10 + 20 = 30.
    EXPECT_EQ(reportedSince(before),
              "\nMEMORY USAGE\n"
              "Block tag: 20003 Size:    10  corrupt \n"
              "Block tag: 50004 Size:    20    \n"
              "\nTotal usage:    30\n");
    keys.type("x");  // the release checks first and finds the block damaged again
    EXPECT_EQ(TQL_CHECKED_RELEASE(heap, p), 1);
    // Released second, when the damaged block is already gone, so no further key is queued for it.
    EXPECT_EQ(TQL_CHECKED_RELEASE(heap, intact), 1);
    EXPECT_EQ(keys.keysLeft(), 0u);
}

TEST_F(CheckingHeapTest, WritingThroughAReleasedPointerIsReportedOnceAtTheNextCheck)
{
    char* p = static_cast<char*>(TQL_CHECKED_ALLOCATE(heap, 10, tag::kWriterLine));
    TQL_CHECKED_RELEASE(heap, p);
    p[3] = 'z';  // lands in the zombie area
    const unsigned line = __LINE__ + 1;
    // No key is queued here, unlike for a damaged block, and the result stays 1 because the guards
    // of the live blocks are what it reflects.
    EXPECT_EQ(TQL_CHECKED_CHECK(heap), 1);  // no block is damaged
    EXPECT_EQ(reported(), "\nMEMORY ERROR\nZombie or Wild pointer detected." + place(line) + "\n");

    // The area is whole again.
    const std::size_t before = reported().size();
    TQL_CHECKED_CHECK(heap);
    EXPECT_EQ(reportedSince(before), "");
}

TEST_F(CheckingHeapTest, TheReportListsLiveBlocksNewestFirstAndTotalsThem)
{
    void* a = TQL_CHECKED_ALLOCATE(heap, 10, 20003);
    void* b = TQL_CHECKED_ALLOCATE(heap, 20, 20004);
    void* c = TQL_CHECKED_ALLOCATE(heap, 30, 51000);
    keys.type("x");
    heap.report();
    EXPECT_EQ(reported(),
              "\nMEMORY USAGE\n"
              "Block tag: 51000 Size:    30    \n"
              "Block tag: 20004 Size:    20    \n"
              "Block tag: 20003 Size:    10    \n"
              "\nTotal usage:    60\n");
    EXPECT_EQ(keys.keysLeft(), 0u);
    // This loop works on a copy of each pointer, so a, b and c keep their old values and must not
    // be used afterwards.
    for (void* p : {a, b, c}) TQL_CHECKED_RELEASE(heap, p);
}

TEST_F(CheckingHeapTest, TheReportWaitsAfterEveryTwentyLinesAndTotalsPast65535)
{
    // Twenty-one blocks are one more than a page of twenty lines, and 21 * 4000 = 84000 no longer
    // fits in 16 bits.
    void* blocks[21];
    for (void*& p : blocks) p = TQL_CHECKED_ALLOCATE(heap, 4000, 60001);
    keys.type("xy");  // one after twenty lines, one after the total
    heap.report();
    const std::string text = reported();
    // All block lines have the same length here, so the pause must start exactly twenty line
    // lengths after the first "Block tag".
    EXPECT_EQ(text.find("more...\r"), text.find("Block tag") + 20 * std::string("Block tag: 60001 Size:  4000    \n").size());
    EXPECT_NE(text.find("\nTotal usage: 84000\n"), std::string::npos) << text;
    EXPECT_EQ(keys.keysLeft(), 0u);
    for (void*& p : blocks) TQL_CHECKED_RELEASE(heap, p);
}

TEST_F(CheckingHeapTest, MisusedReleasesAreRefusedWithTheirReports)
{
    // A stack address, which the heap never handed out and so cannot have in its log.
    char local[4];
    struct Case {
        void* pointer;
        const char* report;
    } cases[] = {
        {nullptr, "\nAttempt to free NULL pointer."},
        {local, "\nBlock to free is not logged."},
    };
    for (const auto& c : cases) {
        const std::size_t before = reported().size();
        void* p = c.pointer;
        const unsigned line = __LINE__ + 1;
        EXPECT_EQ(TQL_CHECKED_RELEASE(heap, p), 0) << c.report;
        // A refused release leaves the caller's variable alone, whereas a successful one redirects
        // it.
        EXPECT_EQ(p, c.pointer);
        EXPECT_EQ(reportedSince(before), std::string("\nMEMORY ERROR") + c.report + place(line) + "\n");
    }
}

TEST_F(CheckingHeapTest, AnEmptyBlockIsRefusedWithAnAssertion)
{
    EXPECT_EQ(TQL_CHECKED_ALLOCATE(heap, 0, 60001), nullptr);
    // The place in this report is fixed text, not the file and line of the calling test.
    EXPECT_EQ(reported(), "\nASSERTION FAILED\nFile: sheap\nLine: 153");
    EXPECT_EQ(heap.liveBlocks(), 0u);
}

TEST_F(CheckingHeapTest, MemoryThatCannotBeHadIsReportedAndMarksTheTopOfMemory)
{
    TQL_CHECKED_CHECK(heap);  // the zombie area is taken at the first check
    unsigned line;
    {
        // The first number is how many allocations still succeed, the second how many then fail:
        // here the very next one fails, once.
        platform::AllocationFailure noMemory(0, 1);
        line = __LINE__ + 1;
        EXPECT_EQ(TQL_CHECKED_ALLOCATE(heap, 100, 60001), nullptr);
    }
    EXPECT_EQ(reported(), "\nWARNING: OUT OF MEMORY!" + place(line));
    EXPECT_TRUE(heap.topOfMemoryHit());

    // The block came, its log entry did not: no block either.
    const std::size_t before = reported().size();
    {
        // One allocation succeeds, which is the block, and the next one fails, which is its log
        // entry.
        platform::AllocationFailure noRoomInTheLog(1, 1);
        EXPECT_EQ(TQL_CHECKED_ALLOCATE(heap, 100, 60001), nullptr);
    }
    EXPECT_EQ(reportedSince(before), "\nMEMORY ERROR: Out of memory. ");
    EXPECT_EQ(heap.liveBlocks(), 0u);

    const std::size_t reportStart = reported().size();
    keys.type("x");
    heap.report();
    // The top-of-memory line comes from the earlier failure and stays in the report even though
    // nothing is allocated now.
    EXPECT_EQ(reportedSince(reportStart), "\nMEMORY USAGE\n\nTop of memory was hit!\nTotal usage:     0\n");
}

TEST_F(CheckingHeapTest, AnAssertionReportsAndTheProgramGoesOn)
{
    const unsigned line = __LINE__ + 1;
    // The false condition adds one report and control simply reaches the next line, where the true
    // condition adds nothing.
    TQL_CHECKED_ASSERT(heap, 1 + 1 == 3);
    TQL_CHECKED_ASSERT(heap, 1 + 1 == 2);
    EXPECT_EQ(reported(), "\nASSERTION FAILED" + place(line));
}

TEST(ImportHeap, TheBuildOptionPicksTheHeapTheMacrosReach)
{
    static_assert(std::is_same_v<ImportHeap, CheckingHeap> == kCheckingHeap);
    static_assert(std::is_same_v<ImportHeap, PlainHeap> == !kCheckingHeap);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    {
        // The inner scope ends the heap and its console before the stream they write to is closed.
        HeapConsole console(out);
        ImportHeap heap(console);
        auto* p = static_cast<char*>(TQL_ALLOCATE(heap, 64, tag::kEditingBuffer));
        ASSERT_NE(p, nullptr);
        // The last byte that belongs to the block, so a checking heap must find its rear guard
        // untouched.
        p[63] = 'x';
        EXPECT_EQ(TQL_HEAP_CHECK(heap), 1);
        EXPECT_EQ(TQL_RELEASE(heap, p), 1);
    }
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, size), "");
    std::free(buffer);
}

}  // namespace
}  // namespace tql::import
