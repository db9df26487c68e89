#pragma once
// Drive letters. Linux has none: the real Drives reports no drives and every
// name is a plain path. A test's fake can report A: and B: and make them not
// ready, so the floppy checks can be exercised.

#include <vector>

namespace tql::platform {

class Drives {
public:
    virtual ~Drives() = default;
    // Logical drives from A: on, as upper-case letters.
    virtual std::vector<char> list() const = 0;
    // One reset-and-verify probe of a floppy drive (0 = A, 1 = B): true when ready.
    virtual bool probe(int drive) = 0;
    // Makes the drive current; false when it cannot be.
    virtual bool select(char letter) = 0;
};

class NoDrives final : public Drives {
public:
    std::vector<char> list() const override { return {}; }
    bool probe(int) override { return true; }
    bool select(char) override { return false; }
};

}  // namespace tql::platform
