/*
 * Estimates how many kilobytes the process can still obtain, from kernel text files and its own
 * resource limits. SystemMemory::freeKilobytes gathers the raw figures into a MemoryReadings, and
 * freeKilobytesFrom does the arithmetic without asking the system for anything. The readings only
 * view the text, so the strings behind them have to outlive the calculation. A figure that cannot
 * be read drops out, and the others still give an answer.
 */
#include "platform/memory.hpp"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace tql::platform {
namespace {

// The number after "<key>:" in /proc/meminfo, in kB.
std::optional<std::uint64_t> meminfoField(std::string_view text, std::string_view key)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The length test comes first so that line[key.size()] stays in range. The colon makes the
        // key match whole: "MemFree" does not match a line starting "MemFreeX:".
        if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ':')
            continue;
        std::string_view rest = line.substr(key.size() + 1);
        std::size_t digits = rest.find_first_not_of(' ');
        if (digits == std::string_view::npos) return std::nullopt;
        std::uint64_t value = 0;
        auto [ptr, ec] = std::from_chars(rest.data() + digits, rest.data() + rest.size(), value);
        if (ec != std::errc()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// Fields of /proc/self/statm: size resident shared text lib data dt.
std::optional<std::uint64_t> statmField(std::string_view text, int index)
{
    const char* p = text.data();
    const char* end = p + text.size();
    // from_chars does not skip blanks, so they are stepped over here. With index 1, "250 40 30"
    // reads 250, discards it and returns 40.
    for (int i = 0; i <= index; ++i) {
        while (p < end && *p == ' ') ++p;
        std::uint64_t value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc()) return std::nullopt;
        if (i == index) return value;
        p = next;
    }
    return std::nullopt;
}

std::string slurp(const char* path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t limitOf(int resource)
{
    struct rlimit limit {};
    // A limit that cannot be read counts as no limit.
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return MemoryReadings::kNoLimit;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::uint64_t freeKilobytesFrom(const MemoryReadings& r)
{
    std::optional<std::uint64_t> kb = meminfoField(r.meminfo, "MemAvailable");
    if (!kb) kb = meminfoField(r.meminfo, "MemFree");
    auto bound = [&](std::uint64_t limit, int statmIndex) {
        if (limit == MemoryReadings::kNoLimit) return;
        std::uint64_t used = statmField(r.statm, statmIndex).value_or(0) * r.pageSize;
        // At or over the limit the headroom is 0, since the unsigned subtraction would wrap round.
        // A limit of 1048576 bytes with 100 pages of 4096 in use leaves 638976 bytes, or 624 kB.
        std::uint64_t headroom = limit > used ? (limit - used) / 1024 : 0;
        kb = kb ? std::min(*kb, headroom) : headroom;
    };
    bound(r.addressSpaceLimit, 0);  // VmSize
    bound(r.dataLimit, 5);          // data and stack
    return kb.value_or(0);
}

std::uint64_t SystemMemory::freeKilobytes() const
{
    std::string meminfo = slurp("/proc/meminfo");
    std::string statm = slurp("/proc/self/statm");
    MemoryReadings readings;
    readings.meminfo = meminfo;
    readings.statm = statm;
    long page = ::sysconf(_SC_PAGESIZE);
    readings.pageSize = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
    readings.addressSpaceLimit = limitOf(RLIMIT_AS);
    readings.dataLimit = limitOf(RLIMIT_DATA);
    if (meminfo.empty()) {
        // No /proc: the kernel's plain free figure is the best there is.
        struct sysinfo info {};
        if (::sysinfo(&info) == 0) {
            std::string line = "MemFree: " +
                               std::to_string(static_cast<std::uint64_t>(info.freeram) *
                                              info.mem_unit / 1024) +
                               " kB\n";
            // The view points into line, so the calculation has to run before this block ends.
            readings.meminfo = line;
            return freeKilobytesFrom(readings);
        }
    }
    return freeKilobytesFrom(readings);
}

}  // namespace tql::platform
