/*
 * Plays the floppy drives from a small table of per-drive state that tests set and probe() reads
 * and updates; a drive number outside the table is ignored, or answered with false or 0.
 */
#include "platform/drives.hpp"

#include <algorithm>

namespace tql::platform {

FakeDrives::Floppy* FakeDrives::floppy(int drive)
{
    return drive >= 0 && drive < static_cast<int>(floppies_.size()) ? &floppies_[drive] : nullptr;
}

bool FakeDrives::probe(int drive)
{
    Floppy* f = floppy(drive);
    if (!f) return false;
    ++f->probes;
    if (f->failuresLeft > 0) {
        // A planned failure is used up even while the drive is not ready.
        --f->failuresLeft;
        return false;
    }
    return f->ready;
}

bool FakeDrives::select(char letter)
{
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // An unlisted letter leaves the current drive as it was.
    if (std::find(letters_.begin(), letters_.end(), letter) == letters_.end()) return false;
    current_ = letter;
    return true;
}

void FakeDrives::failProbes(int drive, int times)
{
    if (Floppy* f = floppy(drive)) f->failuresLeft = times;
}

void FakeDrives::setReady(int drive, bool ready)
{
    if (Floppy* f = floppy(drive)) f->ready = ready;
}

int FakeDrives::probeCount(int drive) const
{
    return drive >= 0 && drive < static_cast<int>(floppies_.size()) ? floppies_[drive].probes : 0;
}

}  // namespace tql::platform
