#pragma once
// The line layer under the gradebook file: a DOS text file of lines that may hold
// any byte but the line end. Lines are written with CR LF; on reading every CR is
// dropped and a Ctrl-Z ends the file. Lines beginning with '#' are headings: the
// writer puts them in, the reader never returns them.
//
// The first failure is reported once (a message box through the Prompter) and
// sets the failed flag; every later call is refused until the next open, so a
// full disk does not bring up a box per line.
//
// A file opened for writing is a replacement (platform::FileSystem::openReplacement):
// it takes the place of the old file only when close() succeeds; a close after
// any failure, forceClose() and destruction leave the old file as it was (or,
// for a file written in place, its whole copy: safetyCopy()).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "core/content_hash.hpp"
#include "platform/files.hpp"

namespace tql::platform {
class Drives;
}

namespace tql::core {

class Prompter;

class RecordFile {
public:
    enum class Mode { Read, Write };

    RecordFile(platform::FileSystem& files, const platform::Drives& drives, Prompter& prompter);
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // 1 open; 0 refused (Error::CantOpenFile), or quietly when the floppy check
    // of an A: or B: name is cancelled. Throws std::bad_alloc for its buffer.
    // options: how a file opened for writing is made.
    int open(std::string_view name, Mode mode, const platform::ReplaceOptions& options = {});

    // Writes the first limit bytes of bytes, stopping before a newline among
    // them, then CR LF. 1, or -1 when refused or failed.
    int writeRecord(std::span<const std::uint8_t> bytes, std::size_t limit);
    int writeRecord(std::string_view text, std::size_t limit);
    // '#', the first 79 characters of text, CR LF.
    int writeHeading(std::string_view text);
    // The bytes exactly as given, no line end added: a file that begins with
    // part of another (students added to an existing gradebook go after its
    // bytes up to their end marker). 1, or -1 when refused or failed.
    int writeBytes(std::span<const std::uint8_t> bytes);
    // Hands everything written so far to the file system, so that a failure
    // shows before close(). 1, or -1 when refused or failed.
    int flush();

    // Reads the next line that is not a heading, as fgets would into a buffer
    // of limit bytes: at most limit - 1 bytes, its newline included when it
    // fits, then a NUL; the rest of a longer line is skipped. The bytes of the
    // buffer after the NUL are left as they were. 1, or -1 at the end of the
    // file (reported as a file error), on a failure, or when refused.
    int readRecord(std::span<std::uint8_t> buffer, std::size_t limit);
    // Bytes the last successful readRecord stored, the newline included.
    std::size_t lastLength() const { return lastLength_; }

    // 1 when nothing failed since open, else -1; failed afterwards in any case.
    // A file being written that failed is discarded, not put in place.
    int close();
    // Closes without checks (a file being written is discarded); 1.
    int forceClose();
    bool failed() const { return failed_; }
    bool isOpen() const { return open_; }
    // After a failed close of a file being written: the user asked for it to be
    // written again from the start (a failed sync, answered Retry).
    bool rewriteRequested() const { return rewrite_; }
    // After a close of a file written in place that did not complete: its
    // whole copy. Empty otherwise.
    const std::string& safetyCopy() const { return safetyCopy_; }
    // A read failed (a disk error, not the end of the file) since open.
    bool readError() const { return readError_; }
    // The file could not be written because its directory would not let its
    // name be replaced (a sticky directory, another user's entry): "Can't
    // access file. " and the name were shown, at open or at close.
    bool accessRefused() const { return accessRefused_; }
    // The hash of the bytes written since open (core/content_hash.hpp).
    std::uint64_t writtenHash() const { return written_.digest(); }

private:
    void fail(Error error);
    bool put(const void* data, std::size_t size);
    bool refill();
    void skipLine();
    void letGo();
    void refuseAccess();

    platform::FileSystem& files_;
    const platform::Drives& drives_;
    Prompter& prompter_;

    std::optional<platform::File> file_;
    Mode mode_ = Mode::Read;
    bool open_ = false;
    bool failed_ = true;

    // On reading, one block of the file, cleared of CRs: the bytes from
    // position_ to filled_ are still to be taken.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool sourceDone_ = false;  // the file gave its last byte (or a Ctrl-Z came)
    bool readError_ = false;
    std::size_t lastLength_ = 0;
    bool rewrite_ = false;
    bool accessRefused_ = false;
    std::string name_;
    std::string safetyCopy_;
    ContentHash written_;
};

}  // namespace tql::core
