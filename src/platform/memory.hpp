#pragma once
// How much memory the program may still use, in kilobytes.

#include <cstdint>

namespace tql::platform {

class Memory {
public:
    virtual ~Memory() = default;
    virtual std::uint64_t freeKilobytes() const = 0;
};

}  // namespace tql::platform
