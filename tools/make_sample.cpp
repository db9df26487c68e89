// Writes the demonstration class with our own writer:
//   make_sample samples        (makes samples/sample.tql and samples/sample.tqn)

#include <cstdio>

#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "core/sample_class.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

// Exit status separates the failures: 2 for a wrong argument count, tested before anything is set
// up, and 1 when writing fails.
int main(int argc, char** argv)
{
    using namespace tql;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample DIRECTORY\n");
        return 2;
    }
    platform::PosixFileSystem posix;
    platform::FileSystem files(posix);
    platform::SystemClock clock;
    platform::NoDrives drives;
    core::SilentPrompter prompter;
    // The four services are locals declared ahead of io, so they outlive it whether it copies or
    // refers to them.
    core::BookIo io{files, clock, drives, prompter};
    if (core::writeSampleClass(io, argv[1]) != 1) {
        std::fprintf(stderr, "make_sample: cannot write the sample class in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
