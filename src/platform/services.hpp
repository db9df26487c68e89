#pragma once
// The platform services, handed together to the layers above. The program
// fills it at start-up with the real services; tests fill it with fakes.

namespace tql::platform {

class FileSystem;
class Clock;
class Drives;
class Memory;
class Tone;
class PrinterPorts;
struct KeyboardFlags;

struct Services {
    FileSystem* files = nullptr;
    Clock* clock = nullptr;
    Drives* drives = nullptr;
    Memory* memory = nullptr;
    Tone* tone = nullptr;
    KeyboardFlags* keys = nullptr;
    // LPT1 and LPT2; null where nothing prints (every port is then not ready).
    PrinterPorts* printers = nullptr;
};

}  // namespace tql::platform
