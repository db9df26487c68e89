/*
 * Reads or writes a file of lines, one direction per open(). A successful open() clears failed_,
 * and the calls that read or write check it together with open_ and mode_ before they touch the
 * file. Written bytes pass through put(), which also hashes them. Reading works from one block
 * that refill() loads and cleans, and readRecord() and skipLine() take bytes from it by moving
 * position_. Both ways of closing end in letGo(), which saves what the file object still has to
 * tell before it is destroyed.
 */
#include "core/record_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/prompter.hpp"
#include "core/text.hpp"
#include "platform/drives.hpp"

namespace tql::core {

namespace {

// Large enough that the file system hands a block straight through.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::uint8_t kCtrlZ = 0x1A;

}  // namespace

RecordFile::RecordFile(platform::FileSystem& files, const platform::Drives& drives, Prompter& prompter)
    : files_(files), drives_(drives), prompter_(prompter)
{
}

void RecordFile::fail(Error error)
{
    // The flag silences later messages, so it is tested before it is set.
    if (!failed_) prompter_.error(error);
    failed_ = true;
}

int RecordFile::open(std::string_view name, Mode mode, const platform::ReplaceOptions& options)
{
    // The file already open stays open, but as failed: if it was being written, the later close()
    // discards it.
    if (open_) {
        prompter_.error(Error::CantOpenFile);
        failed_ = true;
        return 0;
    }
    // Set before the checks, so that each early return, or an exception from the buffer's
    // allocation, leaves the object refusing reads and writes. Only the successful end of open()
    // clears it.
    failed_ = true;
    if (name.size() >= 2 && name[1] == ':') {
        char letter = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
        if (letter == 'A' || letter == 'B') {
            auto drives = drives_.list();
            // The question is asked only for a drive that the list contains; a name on any other
            // drive goes straight to the open below.
            if (std::find(drives.begin(), drives.end(), letter) != drives.end() &&
                !prompter_.floppyReady(letter))
                return 0;
        }
    }
    if (mode == Mode::Read && !buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    rewrite_ = false;
    accessRefused_ = false;
    safetyCopy_.clear();
    name_.assign(name);
    // Reading leaves the hash alone, so writtenHash() still tells of the last file written while
    // another is read.
    if (mode == Mode::Write) written_.reset();
    file_ = mode == Mode::Write ? files_.openReplacement(name, options)
                                : files_.open(name, platform::OpenMode::Read);
    if (!file_) {
        if (mode == Mode::Write && files_.lastError() == EPERM)
            refuseAccess();
        else
            prompter_.error(Error::CantOpenFile);
        return 0;
    }
    mode_ = mode;
    open_ = true;
    failed_ = false;
    position_ = filled_ = 0;
    sourceDone_ = readError_ = false;
    lastLength_ = 0;
    return 1;
}

// ------------------------------------------------------------------ writing

int RecordFile::writeRecord(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    if (failed_ || !open_ || mode_ != Mode::Write) return -1;
    std::size_t n = std::min(limit, bytes.size());
    // An empty span may have a null pointer, which memchr must not be given; hence the test of n.
    if (const void* newline = n ? std::memchr(bytes.data(), '\n', n) : nullptr)
        n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(newline) - bytes.data());
    if (!put(bytes.data(), n) || !put("\r\n", 2)) fail(Error::FileErrorOccurred);
    return failed_ ? -1 : 1;
}

int RecordFile::writeRecord(std::string_view text, std::size_t limit)
{
    return writeRecord({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, limit);
}

int RecordFile::writeBytes(std::span<const std::uint8_t> bytes)
{
    if (failed_ || !open_ || mode_ != Mode::Write) return -1;
    if (!put(bytes.data(), bytes.size())) fail(Error::FileErrorOccurred);
    return failed_ ? -1 : 1;
}

bool RecordFile::put(const void* data, std::size_t size)
{
    // The bytes are hashed before the write is tried, so after a failure the hash may cover bytes
    // that never reached the file.
    written_.update({static_cast<const std::uint8_t*>(data), size});
    return file_->write(data, size);
}

int RecordFile::writeHeading(std::string_view text)
{
    // Room for '#', 79 characters and a newline. writeRecord() stops at that newline and puts CR
    // LF in its place; a newline inside the text ends the heading earlier.
    char line[1 + 79 + 1];
    std::size_t n = std::min<std::size_t>(text.size(), 79);
    line[0] = '#';
    std::memcpy(line + 1, text.data(), n);
    line[1 + n] = '\n';
    return writeRecord(std::string_view(line, n + 2), n + 2);
}

int RecordFile::flush()
{
    if (failed_ || !open_ || mode_ != Mode::Write) return -1;
    if (!file_->flush()) fail(Error::FileErrorOccurred);
    return failed_ ? -1 : 1;
}

// ------------------------------------------------------------------ reading

// Called once the block is used up: reads the next one, dropping CRs and
// ending the file at a Ctrl-Z. False when nothing more came.
bool RecordFile::refill()
{
    position_ = filled_ = 0;
    // A block may hold nothing but CRs: then the next one is read.
    while (filled_ == 0 && !sourceDone_) {
        std::uint8_t* start = buffer_.get();
        long got = file_->read(start, kBlock);
        if (got <= 0) {
            // Zero is the end of the file and a negative count a failed read. Both stop further
            // reading, and readError_ keeps them apart for readRecord().
            readError_ = got < 0;
            sourceDone_ = true;
            break;
        }
        std::uint8_t* end = start + got;
        // The Ctrl-Z is looked for first, so nothing after it is cleaned or kept: "a", CR, LF,
        // "b", Ctrl-Z, "c" leaves "a", LF, "b", and filled_ becomes 3.
        if (auto* z = static_cast<std::uint8_t*>(std::memchr(start, kCtrlZ, static_cast<std::size_t>(got)))) {
            end = z;
            sourceDone_ = true;
        }
        // Drop CRs in place: copy the runs between them down.
        if (auto* out = static_cast<std::uint8_t*>(std::memchr(start, '\r', static_cast<std::size_t>(end - start)))) {
            std::uint8_t* in = out + 1;
            while (in < end) {
                auto* cr = static_cast<std::uint8_t*>(std::memchr(in, '\r', static_cast<std::size_t>(end - in)));
                std::uint8_t* runEnd = cr ? cr : end;
                // The run moves down by the number of CRs dropped so far, often less than its own
                // length, so source and target can overlap and memcpy would not do.
                std::memmove(out, in, static_cast<std::size_t>(runEnd - in));
                out += runEnd - in;
                in = runEnd + 1;
            }
            end = out;
        }
        filled_ = static_cast<std::size_t>(end - start);
    }
    return filled_ > 0;
}

void RecordFile::skipLine()
{
    for (;;) {
        // A read error met here is not reported at once: readError_ stays set, and the next
        // readRecord() fails on it.
        if (position_ == filled_ && !refill()) return;
        const std::uint8_t* from = buffer_.get() + position_;
        if (auto* newline = static_cast<const std::uint8_t*>(std::memchr(from, '\n', filled_ - position_))) {
            position_ += static_cast<std::size_t>(newline - from) + 1;
            return;
        }
        position_ = filled_;
    }
}

int RecordFile::readRecord(std::span<std::uint8_t> buffer, std::size_t limit)
{
    if (failed_ || !open_ || mode_ != Mode::Read) return -1;
    limit = std::min(limit, buffer.size());
    // There must be room for one byte and the NUL. This refusal does not set failed_.
    if (limit < 2) return -1;
    const std::size_t most = limit - 1;
    for (;;) {
        std::size_t got = 0;
        bool ended = false;
        while (got < most) {
            if (position_ == filled_ && !refill()) break;
            const std::uint8_t* from = buffer_.get() + position_;
            // Bounded by the block and by the room left; a line that runs over the end of a block
            // is put together in several passes.
            std::size_t take = std::min(filled_ - position_, most - got);
            if (auto* newline = static_cast<const std::uint8_t*>(std::memchr(from, '\n', take))) {
                take = static_cast<std::size_t>(newline - from) + 1;
                ended = true;
            }
            std::memcpy(buffer.data() + got, from, take);
            got += take;
            position_ += take;
            if (ended) break;
        }
        // A read error spoils the record even if some bytes came. At the plain end of the file, a
        // last line without a newline is still returned, and the call after it fails.
        if (readError_ || got == 0) {
            fail(Error::FileErrorOccurred);
            return -1;
        }
        buffer[got] = 0;
        // With a limit of 5, "abcdef" is stored as "abcd" and "ef" is skipped; for "abcd" only the
        // newline is left to skip. This comes before the heading test, or the tail of a long
        // heading would be read as a record.
        if (!ended && got == most) skipLine();
        if (buffer[0] == '#') continue;
        lastLength_ = got;
        return 1;
    }
}

// ------------------------------------------------------------------ closing

int RecordFile::close()
{
    if (!open_) {
        failed_ = true;
        return -1;
    }
    open_ = false;
    bool ok = !failed_;
    bool refused = false;
    if (mode_ == Mode::Write && !ok) {
        file_->discard();
    } else if (mode_ == Mode::Write) {
        ok = file_->close();
        // Nothing but the rename over the name fails so: the directory
        // would not let the name be replaced.
        refused = !ok && (file_->error() == EPERM || file_->error() == EACCES);
    } else {
        // The file's close() stands first in the condition so that it runs even after an earlier
        // failure.
        ok = file_->close() && ok;
    }
    // Must follow the look at the file's error(), since the file is gone afterwards, and come
    // before the test of rewrite_, which it sets.
    letGo();
    if (refused)
        refuseAccess();
    // Retry was chosen: the file is written again, no failure to report.
    else if (!ok && !failed_ && !rewrite_)
        prompter_.error(Error::UnableToCloseFile);
    // Set only now, because the test above uses failed_ to tell a new failure from one already
    // reported.
    failed_ = true;
    filled_ = position_ = 0;
    return ok ? 1 : -1;
}

void RecordFile::refuseAccess()
{
    accessRefused_ = true;
    // Which file, since the save that fails may be of any of the gradebook's.
    prompter_.report(Error::CantAccessFile, {errorText(Error::CantAccessFile).line1, shortPath(name_, 36)});
}

void RecordFile::letGo()
{
    // Without a file, the values kept from the last one stay as they are.
    if (!file_) return;
    rewrite_ = file_->rewriteRequested();
    safetyCopy_ = file_->safetyCopy();
    file_.reset();
}

int RecordFile::forceClose()
{
    // The file must be discarded before letGo() destroys it. With nothing open, both steps do
    // nothing and the call still returns 1.
    if (file_) file_->discard();
    letGo();
    open_ = false;
    failed_ = true;
    filled_ = position_ = 0;
    return 1;
}

}  // namespace tql::core
