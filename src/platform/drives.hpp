#pragma once
// Drive letters. Linux has none: the real Drives reports no drives and every
// name is a plain path. A test's fake can report A: and B: and make them not
// ready, so the floppy checks can be exercised.

#include <array>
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

// Drives for tests: A: and B: (or the letters given), each ready unless a test
// says otherwise, with every probe counted.
class FakeDrives final : public Drives {
public:
    explicit FakeDrives(std::vector<char> letters = {'A', 'B'}) : letters_(std::move(letters)) {}

    std::vector<char> list() const override { return letters_; }
    // False while the drive is not ready or has failures left to give.
    bool probe(int drive) override;
    // True for a listed letter (either case), which becomes current().
    bool select(char letter) override;

    // The next `times` probes of the drive fail; then it is ready.
    void failProbes(int drive, int times);
    // Not ready until told ready again.
    void setReady(int drive, bool ready);
    int probeCount(int drive) const;
    // The selected letter, upper case; 0 before any.
    char current() const { return current_; }

private:
    struct Floppy {
        bool ready = true;
        int failuresLeft = 0;
        int probes = 0;
    };
    Floppy* floppy(int drive);

    std::vector<char> letters_;
    std::array<Floppy, 2> floppies_{};
    char current_ = 0;
};

}  // namespace tql::platform
