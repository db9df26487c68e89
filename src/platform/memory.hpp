#pragma once
// How much memory the program may still use, in kilobytes.

#include <cstdint>
#include <limits>
#include <string_view>

namespace tql::platform {

class Memory {
public:
    virtual ~Memory() = default;
    virtual std::uint64_t freeKilobytes() const = 0;
};

// What the system can still give this process: the kernel's MemAvailable, or
// less when an address-space (RLIMIT_AS) or data (RLIMIT_DATA) limit leaves
// less room above what the process already uses. Read afresh on every call.
// The figure is in the millions on a modern machine: "%3luk" shows it whole.
class SystemMemory final : public Memory {
public:
    std::uint64_t freeKilobytes() const override;
};

// A set figure, for tests.
class FixedMemory final : public Memory {
public:
    explicit FixedMemory(std::uint64_t kilobytes = 512) : kilobytes_(kilobytes) {}
    std::uint64_t freeKilobytes() const override { return kilobytes_; }
    void set(std::uint64_t kilobytes) { kilobytes_ = kilobytes; }

private:
    std::uint64_t kilobytes_;
};

// The figures SystemMemory works from, so the arithmetic can be tested.
struct MemoryReadings {
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
    std::string_view meminfo;  // the text of /proc/meminfo
    std::string_view statm;    // the text of /proc/self/statm (sizes in pages)
    std::uint64_t pageSize = 4096;
    std::uint64_t addressSpaceLimit = kNoLimit;  // bytes
    std::uint64_t dataLimit = kNoLimit;          // bytes
};
// MemAvailable (MemFree when the kernel has no MemAvailable), bounded by the
// headroom under each limit; 0 when nothing can be read.
std::uint64_t freeKilobytesFrom(const MemoryReadings& readings);

}  // namespace tql::platform
