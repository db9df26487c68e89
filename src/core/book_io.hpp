#pragma once
// The services the file operations of a gradebook use, handed in together.

namespace tql::platform {
class FileSystem;
class Clock;
class Drives;
}  // namespace tql::platform

namespace tql::core {

class Prompter;

struct BookIo {
    platform::FileSystem& files;
    platform::Clock& clock;
    platform::Drives& drives;
    Prompter& prompter;
};

}  // namespace tql::core
