#pragma once
// tqlimport's working memory: the plain heap, and the checking heap that a
// build made with -DTQL_CHECKING_HEAP=ON uses in its place.
//
// Callers go through the macros, which name the heap in use and, in the
// checking build, pass the calling statement's file and line:
//
//   ImportHeap heap(console);
//   char* text = static_cast<char*>(TQL_ALLOCATE(heap, bytes, tag::kEditingBuffer));
//   ...
//   TQL_RELEASE(heap, text);     // the checking heap points text at its zombie area
//
// The checking heap surrounds every block with a guard byte on each side, keeps
// a log of the live blocks with their sizes and tags, fills released blocks
// with 'X', points released pointer variables at a "zombie area" of bytes 6 (a
// write through one shows there), and reports every misuse, with the caller's
// file and line, on its console. It never stops the program: it reports and
// refuses, and the caller sees no block or a 0 result.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

#include "import/heap_tags.hpp"

namespace tql::tui {
class Terminal;
}

namespace tql::import {

// Where the checking heap's reports go (the standard error stream in the
// program, flushed at once so that a report made just before a crash is seen)
// and where it waits for a key after a report that asks for one.
class HeapConsole {
public:
    // Without a terminal a wait does not wait.
    explicit HeapConsole(std::FILE* out = stderr, tui::Terminal* keys = nullptr) : out_(out), keys_(keys) {}

    void print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void waitForKey();

private:
    std::FILE* out_;
    tui::Terminal* keys_;
};

// Memory straight from the runtime's heap. tqlimport's calls carry no tag; the
// tagged forms are there for code shared with tql, and the tag changes nothing.
class PlainHeap {
public:
    PlainHeap() = default;
    explicit PlainHeap(HeapConsole&) {}

    // No block (null) when the memory cannot be had.
    void* allocate(std::size_t size) { return ::operator new(size, std::nothrow); }
    void* allocate(HeapTag, std::size_t size) { return allocate(size); }
    // 1.
    int release(void* block)
    {
        ::operator delete(block);
        return 1;
    }
    int release(HeapTag, void* block) { return release(block); }
};

class CheckingHeap {
public:
    static constexpr std::uint8_t kFrontGuard = 0xAF;
    static constexpr std::uint8_t kRearGuard = 0xAE;
    static constexpr std::uint8_t kFreshFill = 'A';
    static constexpr std::uint8_t kReleasedFill = 'X';
    static constexpr std::uint8_t kZombieFill = 6;
    static constexpr std::size_t kZombieBytes = 2048;
    static constexpr std::size_t kZombieOffset = 512;  // where released pointers point

    explicit CheckingHeap(HeapConsole& console) : console_(console) {}
    // Gives back every block still logged, quietly (report() is the place to
    // list them).
    ~CheckingHeap();
    CheckingHeap(const CheckingHeap&) = delete;
    CheckingHeap& operator=(const CheckingHeap&) = delete;

    // check(), then a block of size bytes, filled with 'A', logged with its tag.
    // No block when it cannot be had ("WARNING: OUT OF MEMORY!", and the top of
    // memory is marked), when size is 0 (an assertion report) or when the log is
    // corrupt or has no room (a memory error).
    void* allocate(std::size_t size, HeapTag tag, const char* file, unsigned line);

    // check(), then gives back the block the variable points to: fills it and
    // its guards with 'X', frees it, drops its log entry and points the variable
    // at the zombie area. 1 released; 0 refused with a report: a null pointer
    // ("Attempt to free NULL pointer."), one released before ("Pointer already
    // freed.") or a block that is not logged ("Block to free is not logged.").
    template <typename T>
    int release(T*& pointer, const char* file, unsigned line)
    {
        void* p = const_cast<void*>(static_cast<const void*>(pointer));
        const int released = releaseBlock(p, file, line);
        pointer = static_cast<T*>(p);
        return released;
    }

    // Verifies the log, the zombie area (taken at the first check) and every
    // block's guards, reporting what is wrong; a damaged block's report waits
    // for a key. 1 when every block is whole.
    int check(const char* file, unsigned line);

    // Lists every live block, newest first, with its tag, size and whether its
    // guards are whole, waiting for a key after every 20; then the total, and a
    // wait for a key.
    void report();

    // "ASSERTION FAILED" with the place; the program goes on.
    void assertFailed(const char* file, unsigned line);

    // True once a request for memory could not be met.
    bool topOfMemoryHit() const { return topOfMemory_; }
    std::size_t liveBlocks() const;
    // Where released pointers point (null before the first check).
    const void* zombieAddress() const { return zombie_ ? zombie_ + kZombieOffset : nullptr; }

private:
    struct LogEntry {
        LogEntry* next;
        std::uint8_t* block;  // the caller's address
        std::size_t size;
        HeapTag tag;
        std::uint8_t check;  // kIntact while the entry is whole
    };
    static constexpr std::uint8_t kIntact = 0xFB;
    // The caller's bytes start this far into what is taken from the runtime, so
    // that they are aligned for any type; the front guard is the byte before them.
    static constexpr std::size_t kLead = alignof(std::max_align_t);

    int releaseBlock(void*& pointer, const char* file, unsigned line);
    bool addEntry(std::uint8_t* block, std::size_t size, HeapTag tag);
    bool logIntact() const;
    static bool guardsWhole(const LogEntry& e);
    void misuse(const char* what, const char* file, unsigned line);
    static void freeBlock(std::uint8_t* block, std::size_t size);

    HeapConsole& console_;
    LogEntry* log_ = nullptr;  // newest first
    std::uint8_t* zombie_ = nullptr;
    bool topOfMemory_ = false;
};

}  // namespace tql::import

// The file name a report gives: the source file's own name, without its directory.
#if defined(__FILE_NAME__)
#define TQL_HEAP_FILE __FILE_NAME__
#else
#define TQL_HEAP_FILE __FILE__
#endif

// The checking heap's calls with the calling statement's place.
#define TQL_CHECKED_ALLOCATE(heap, size, tag) (heap).allocate((size), (tag), TQL_HEAP_FILE, __LINE__)
#define TQL_CHECKED_RELEASE(heap, pointer) (heap).release((pointer), TQL_HEAP_FILE, __LINE__)
#define TQL_CHECKED_CHECK(heap) (heap).check(TQL_HEAP_FILE, __LINE__)
#define TQL_CHECKED_ASSERT(heap, condition) ((condition) ? (void)0 : (heap).assertFailed(TQL_HEAP_FILE, __LINE__))

// The heap of this build.
#if defined(TQL_CHECKING_HEAP) && TQL_CHECKING_HEAP
namespace tql::import {
using ImportHeap = CheckingHeap;
inline constexpr bool kCheckingHeap = true;
}  // namespace tql::import
#define TQL_ALLOCATE(heap, size, tag) TQL_CHECKED_ALLOCATE(heap, size, tag)
#define TQL_RELEASE(heap, pointer) TQL_CHECKED_RELEASE(heap, pointer)
#define TQL_HEAP_CHECK(heap) TQL_CHECKED_CHECK(heap)
#define TQL_HEAP_ASSERT(heap, condition) TQL_CHECKED_ASSERT(heap, condition)
#else
namespace tql::import {
using ImportHeap = PlainHeap;
inline constexpr bool kCheckingHeap = false;
}  // namespace tql::import
#define TQL_ALLOCATE(heap, size, tag) (heap).allocate((size))
#define TQL_RELEASE(heap, pointer) (heap).release((pointer))
#define TQL_HEAP_CHECK(heap) ((void)(heap), 1)
#define TQL_HEAP_ASSERT(heap, condition) ((void)(heap), (void)0)
#endif
