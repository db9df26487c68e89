#pragma once
// The keyboard state flags the screens consult. On a PC they live in the BIOS
// data area; here the program keeps them itself: Insert is switched by the
// Insert key, NumLock is taken as on unless the terminal reports otherwise.

namespace tql::platform {

struct KeyboardFlags {
    bool insert = false;
    bool numLock = true;
};

}  // namespace tql::platform
