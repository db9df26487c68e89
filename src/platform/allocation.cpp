#include "platform/allocation.hpp"

namespace tql::platform {

MemoryReserve::MemoryReserve(std::size_t bytes) : block_(new char[bytes])
{
    // Touch every page, so that the reserve is real memory and not a promise.
    for (std::size_t i = 0; i < bytes; i += 4096) block_[i] = 0;
}

bool MemoryReserve::release() noexcept
{
    if (!block_) return false;
    block_.reset();
    return true;
}

}  // namespace tql::platform
