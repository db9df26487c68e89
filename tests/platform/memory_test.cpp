/*
 * Feeds freeKilobytesFrom fixed text and limits, so the results do not depend on the machine, then
 * takes one real reading through SystemMemory. The answer is the smallest of the available memory
 * and the room left under each limit, in kilobytes.
 */
#include <gtest/gtest.h>

#include "platform/memory.hpp"

namespace tql::platform {
namespace {

constexpr const char* kMeminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    8000000 kB\n"
    "Buffers:          100000 kB\n";

TEST(Memory, AvailableMemoryIsBoundedByTheProcessLimits)
{
    // statm: size resident shared text lib data dt, in 4096-byte pages.
    const char* statm = "262144 1000 500 100 0 131072 0\n";  // 1 GiB mapped, 512 MiB data
    constexpr std::uint64_t GiB = 1ull << 30;
    // Limits are in bytes, results in kB, and room is the limit less what statm shows in use. In
    // "tighter of two", 2 GiB less 1 GiB mapped leaves 1048576 kB, but the data limit leaves 4096
    // bytes, so 4 wins. A limit below present use gives 0, not a wrapped unsigned number.
    struct Case {
        const char* name;
        const char* meminfo;
        std::uint64_t addressSpace, data;
        std::uint64_t expected;
    } cases[] = {
        {"no limits", kMeminfo, MemoryReadings::kNoLimit, MemoryReadings::kNoLimit, 8000000},
        {"address space", kMeminfo, GiB + 100 * 1024 * 1024, MemoryReadings::kNoLimit, 102400},
        {"data", kMeminfo, MemoryReadings::kNoLimit, GiB, 524288},
        {"tighter of two", kMeminfo, 2 * GiB, GiB / 2 + 4096, 4},
        {"limit already passed", kMeminfo, GiB / 2, MemoryReadings::kNoLimit, 0},
        {"limit above MemAvailable", kMeminfo, 64 * GiB, MemoryReadings::kNoLimit, 8000000},
        {"old kernel", "MemTotal: 4000 kB\nMemFree:  300 kB\n", MemoryReadings::kNoLimit,
         MemoryReadings::kNoLimit, 300},
        {"nothing to read", "", MemoryReadings::kNoLimit, MemoryReadings::kNoLimit, 0},
        {"only a limit", "", GiB + 1024 * 1024, MemoryReadings::kNoLimit, 1024},
    };
    for (const Case& c : cases) {
        MemoryReadings r;
        r.meminfo = c.meminfo;
        r.statm = statm;
        r.addressSpaceLimit = c.addressSpace;
        r.dataLimit = c.data;
        EXPECT_EQ(freeKilobytesFrom(r), c.expected) << c.name;
    }
}

TEST(Memory, TheSystemReportsSomething)
{
    EXPECT_GT(SystemMemory().freeKilobytes(), 0u);
}

}  // namespace
}  // namespace tql::platform
