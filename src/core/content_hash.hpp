#pragma once
// A 64-bit hash of a file's bytes (XXH3), for telling whether a gradebook on
// disk is the one a journal of unsaved changes began from or a save wrote.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tql::core {

class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void reset();
    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);
    std::uint64_t digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::uint64_t hashOf(std::span<const std::uint8_t> bytes);
std::uint64_t hashOf(std::string_view bytes);
// A checksum of a journal record.
std::uint32_t checksumOf(std::string_view bytes);

}  // namespace tql::core
