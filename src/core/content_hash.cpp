#include "core/content_hash.hpp"

#include <new>

#include <xxhash.h>

namespace tql::core {

struct ContentHash::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

// The state is taken at the first reset: a hash that is made and never used
// (a file opened for reading) allocates nothing.
ContentHash::ContentHash() = default;

ContentHash::~ContentHash() = default;

void ContentHash::reset()
{
    if (!state_) {
        state_ = std::make_unique<State>();
        if (!state_->xxh) {
            state_.reset();
            throw std::bad_alloc();
        }
    }
    XXH3_64bits_reset(state_->xxh);
}

void ContentHash::update(std::span<const std::uint8_t> bytes)
{
    if (!state_) reset();
    XXH3_64bits_update(state_->xxh, bytes.data(), bytes.size());
}

void ContentHash::update(std::string_view bytes)
{
    update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::uint64_t ContentHash::digest() const { return state_ ? XXH3_64bits_digest(state_->xxh) : XXH3_64bits(nullptr, 0); }

std::uint64_t hashOf(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

std::uint64_t hashOf(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

std::uint32_t checksumOf(std::string_view bytes) { return XXH32(bytes.data(), bytes.size(), 0x74716c4a); }

}  // namespace tql::core
