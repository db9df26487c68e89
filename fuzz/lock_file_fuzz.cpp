// Any bytes as the lock file another program left beside a gradebook: taking
// the lock must end in Taken or InUse, never a crash. In use, the lock file is
// left as it was and its holder can be named to the user; taken, the lock file
// names this program to the next one that comes, and goes when released.
//
// Input: a byte of flags (bit 0: the process the lock names still runs; bit 1:
// this program runs on the host "school"), then the lock file's bytes.

#include <cstdint>
#include <string>

#include "core/book_files.hpp"
#include "fuzz_check.hpp"
#include "memory_files.hpp"
#include "platform/clock.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"

namespace {

using namespace tql;
using tql::fuzzing::check;

constexpr const char* kLockFile = ".~lock.class.tql#";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const bool holderRuns = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzing::MemoryFileSystem raw;
    raw.put(kLockFile, bytes);
    platform::FileSystem files(raw);
    const platform::FixedClock clock;
    const platform::LockOwner self{4242, "me", (data[0] & 2) ? "school" : "home", 0};
    files.locks().setIdentity(self);
    long probed = 0;
    files.locks().setProcessProbe([&](long pid, std::int64_t) {
        probed = pid;
        return holderRuns;
    });

    platform::LockOwner holder;
    const platform::LockResult result = files.locks().acquire("class.tql", clock.now(), &holder);
    check(result == platform::LockResult::Taken || result == platform::LockResult::InUse, "taken or in use");
    if (result == platform::LockResult::InUse) {
        check(raw.get(kLockFile) == bytes, "a lock in use is left as it was");
        check(!files.locks().holds("class.tql"), "a lock in use is not ours");
        check(holder.user.empty() || holder.pid > 0, "a holder named has a process");
        check(probed == 0 || probed == holder.pid, "the process asked about is the holder's");
        const core::FileInUse inUse = core::fileInUse(holder, clock);
        check(inUse.who.starts_with("File in use by "), "the holder can be named");
        return 0;
    }
    check(files.locks().holds("class.tql"), "a lock taken is held");

    // The next program is told who has it.
    platform::FileSystem other(raw);
    other.locks().setIdentity({77, "you", self.host, 0});
    other.locks().setProcessProbe([](long, std::int64_t) { return true; });
    platform::LockOwner named;
    check(other.locks().acquire("class.tql", clock.now(), &named) == platform::LockResult::InUse,
          "a lock taken keeps the next program out");
    check(named.pid == self.pid && named.user == self.user && named.host == self.host && named.since == clock.now(),
          "the lock file names the program that took it");

    files.locks().release("class.tql");
    check(raw.get(kLockFile).empty(), "a lock released goes");
    check(other.locks().acquire("class.tql", clock.now()) == platform::LockResult::Taken,
          "a lock released can be taken");
    other.locks().releaseAll();
    return 0;
}
