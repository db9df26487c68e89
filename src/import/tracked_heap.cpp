/*
 * Implements the checking heap and the console it reports on. Each block is taken from the runtime
 * with room for a guard byte on either side and is entered in a linked log, newest first;
 * releasing looks the block up there, so an unknown address is refused instead of freed.
 * Allocation and release both begin with check(), which means damage is reported at the next heap
 * call, with that call's file and line and not those of the faulty write. The log's own check
 * bytes are tested before its block addresses are relied on for guards or release.
 */
#include "import/tracked_heap.hpp"

#include <cstdarg>
#include <cstring>

#include "tui/terminal.hpp"

namespace tql::import {

// ------------------------------------------------------------------ console

void HeapConsole::print(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vfprintf(out_, fmt, args);
    va_end(args);
    std::fflush(out_);
}

// A resize or an empty read does not count as a key, so changing the window's size cannot dismiss
// a report.
void HeapConsole::waitForKey()
{
    if (!keys_) return;
    for (;;) {
        auto key = keys_->readKey(-1);
        if (key && key->code != tui::KeyCode::None && key->code != tui::KeyCode::Resize) return;
    }
}

// ------------------------------------------------------------------ checking heap

CheckingHeap::~CheckingHeap()
{
    while (log_) {
        // The entry is unlinked before its block is freed, and deleted last because it holds the
        // block's address and size.
        LogEntry* e = log_;
        log_ = e->next;
        freeBlock(e->block, e->size);
        ::operator delete(e);
    }
    ::operator delete[](zombie_);
}

// Takes the caller's address and steps back to what the runtime gave out. The size must be the one
// logged, since it sets how far the fill reaches, both guards included.
void CheckingHeap::freeBlock(std::uint8_t* block, std::size_t size)
{
    std::uint8_t* raw = block - kLead;
    std::memset(raw, kReleasedFill, kLead + size + 1);
    ::operator delete(raw);
}

void* CheckingHeap::allocate(std::size_t size, HeapTag tag, const char* file, unsigned line)
{
    check(file, line);
    std::uint8_t* raw = nullptr;
    // Without this test a huge size would wrap: with kLead 16, SIZE_MAX + 17 is 16, a tiny block
    // for an enormous request. Such a size leaves raw null and is reported as out of memory.
    if (size <= SIZE_MAX - kLead - 1) raw = static_cast<std::uint8_t*>(::operator new(kLead + size + 1, std::nothrow));
    if (!raw) {
        topOfMemory_ = true;
        console_.print("\nWARNING: OUT OF MEMORY!");
        console_.print("\nFile: %s", file);
        console_.print("\nLine: %u", line);
        return nullptr;
    }
    std::memset(raw, kFreshFill, kLead + size + 1);
    std::uint8_t* block = raw + kLead;
    // With kLead 16 and size 10, 27 bytes are taken: the caller gets raw + 16, the front guard is
    // raw[15] and the rear guard raw[26].
    block[-1] = kFrontGuard;
    block[size] = kRearGuard;
    // Size 0 is passed on as a null block so that addEntry reports the assertion and refuses; the
    // memory already taken is then given back.
    if (!addEntry(size == 0 ? nullptr : block, size, tag)) {
        ::operator delete(raw);
        return nullptr;
    }
    return block;
}

bool CheckingHeap::addEntry(std::uint8_t* block, std::size_t size, HeapTag tag)
{
    if (!block || size == 0) {
        assertFailed("sheap", 153);
        return false;
    }
    if (!logIntact()) {
        console_.print("\nMEMORY ERROR");
        console_.print("\nHeap log is corrupt. ");
        return false;
    }
    // Entries come straight from the runtime, not from allocate(), so they are neither guarded nor
    // logged themselves.
    void* room = ::operator new(sizeof(LogEntry), std::nothrow);
    if (!room) {
        topOfMemory_ = true;
        console_.print("\nMEMORY ERROR: Out of memory. ");
        return false;
    }
    // The initialiser reads the old log_ as next before the assignment makes the new entry the
    // head.
    log_ = new (room) LogEntry{log_, block, size, tag, kIntact};
    return true;
}

int CheckingHeap::releaseBlock(void*& pointer, const char* file, unsigned line)
{
    check(file, line);
    if (!pointer) {
        misuse("\nAttempt to free NULL pointer.", file, line);
        return 0;
    }
    // All released variables share this one address, so a second release through the same variable
    // is recognised here. A stale copy of the pointer still holds the old address and ends as "not
    // logged" below, unless that address is in use again.
    if (zombie_ && pointer == zombie_ + kZombieOffset) {
        misuse("\nPointer already freed.", file, line);
        return 0;
    }
    if (!logIntact()) {
        // Its entries cannot be trusted to lead anywhere: nothing is freed.
        console_.print("\nMEMORY ERROR");
        console_.print("\nHeap log is corrupt.\n");
        return 0;
    }
    // link points at the pointer that leads to the entry, so the head and a later entry are
    // unlinked by the same assignment. Addresses are only compared; the caller's pointer is not
    // followed.
    LogEntry** link = &log_;
    while (*link && (*link)->block != pointer) link = &(*link)->next;
    if (!*link) {
        misuse("\nBlock to free is not logged.", file, line);
        return 0;
    }
    LogEntry* e = *link;
    *link = e->next;
    freeBlock(e->block, e->size);
    // The fill also overwrites the check byte, so a released entry no longer carries kIntact.
    std::memset(static_cast<void*>(e), kReleasedFill, sizeof *e);
    ::operator delete(e);
    // If the zombie area could not be had, the variable becomes null, and a second release is
    // reported as a null pointer.
    pointer = zombie_ ? zombie_ + kZombieOffset : nullptr;
    return 1;
}

int CheckingHeap::check(const char* file, unsigned line)
{
    // Kept for the end of the function: the zombie area is examined even when the log is corrupt,
    // the blocks are not.
    const bool intact = logIntact();
    if (!intact) {
        console_.print("\nMEMORY ERROR");
        console_.print("\nHeap log is corrupt. \n");
        console_.print("\nFile: %s", file);
        console_.print("\nLine: %u", line);
    }

    // A failed request leaves zombie_ null, so the next check tries again.
    if (!zombie_) {
        zombie_ = new (std::nothrow) std::uint8_t[kZombieBytes];
        if (zombie_) {
            std::memset(zombie_, kZombieFill, kZombieBytes);
        } else {
            console_.print("\nMEMORY ERROR");
            console_.print("\nOut of memory.");
            console_.print("\nFile: %s", file);
            console_.print("\nLine: %u", line);
        }
    } else {
        for (std::size_t i = 0; i < kZombieBytes; ++i) {
            if (zombie_[i] == kZombieFill) continue;
            misuse("\nZombie or Wild pointer detected.", file, line);
            // Refilled so that one stray write is reported once and not at every later check. It
            // does not change the result, which speaks of the log and the blocks.
            std::memset(zombie_, kZombieFill, kZombieBytes);
            break;
        }
    }

    // The guards of a corrupt log's blocks are not looked at: its entries may
    // point anywhere.
    if (!intact) return 0;
    int whole = 1;
    for (const LogEntry* e = log_; e; e = e->next) {
        if (guardsWhole(*e)) continue;
        console_.print("\nMEMORY ERROR");
        console_.print("\nHeap corruption detected.");
        console_.print("\nTag:  %u", static_cast<unsigned>(e->tag));
        console_.print("\nFile: %s", file);
        console_.print("\nLine: %u\n", line);
        console_.waitForKey();
        whole = 0;
    }
    return whole;
}

void CheckingHeap::report()
{
    if (!logIntact()) {
        console_.print("\nMEMORY ERROR");
        console_.print("\nHeap log is corrupt. Press key...\n");
        console_.waitForKey();
        return;
    }
    console_.print("\nMEMORY USAGE\n");
    // The sum of the sizes in full: a 16-bit total would wrap past 65535 bytes.
    std::size_t total = 0;
    int lines = 0;
    for (const LogEntry* e = log_; e; e = e->next) {
        console_.print("Block tag: %5u Size: %5zu  %s \n", static_cast<unsigned>(e->tag), e->size,
                       guardsWhole(*e) ? " " : "corrupt");
        total += e->size;
        if (++lines % 20 == 0) {
            console_.print("more...\r");
            console_.waitForKey();
        }
    }
    if (topOfMemory_) console_.print("\nTop of memory was hit!");
    console_.print("\nTotal usage: %5zu\n", total);
    console_.waitForKey();
}

void CheckingHeap::assertFailed(const char* file, unsigned line)
{
    console_.print("\nASSERTION FAILED");
    console_.print("\nFile: %s", file);
    console_.print("\nLine: %u", line);
}

std::size_t CheckingHeap::liveBlocks() const
{
    std::size_t n = 0;
    for (const LogEntry* e = log_; e; e = e->next) ++n;
    return n;
}

// Each entry's check byte is tested before its next is followed, so the walk stops at the first
// damaged entry.
bool CheckingHeap::logIntact() const
{
    for (const LogEntry* e = log_; e; e = e->next)
        if (e->check != kIntact) return false;
    return true;
}

// Writing one byte past a 10-byte block hits block[10], the rear guard; one byte before it hits
// block[-1].
bool CheckingHeap::guardsWhole(const LogEntry& e) { return e.block[-1] == kFrontGuard && e.block[e.size] == kRearGuard; }

void CheckingHeap::misuse(const char* what, const char* file, unsigned line)
{
    console_.print("\nMEMORY ERROR");
    console_.print("%s", what);
    console_.print("\nFile: %s", file);
    console_.print("\nLine: %u\n", line);
}

}  // namespace tql::import
