/*
 * Answers the raw file calls from a map of names to shared byte strings, returning 0 for success
 * or an errno value for failure. Paths are reduced by key() before they are looked up. An opened
 * MemoryFile shares its string with the map entry, so what it writes shows in get() and stat() at
 * once, before any sync or close. put() and get() let a fuzz target plant its input and inspect
 * the outcome underneath the FileSystem being tested.
 */
#pragma once
// A RawFileSystem held in memory: one flat directory, files as strings. It lets
// a fuzz run go through the real FileSystem (names, buffering, replacements)
// at memory speed.

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/raw_files.hpp"

namespace tql::fuzzing {

class MemoryFileSystem final : public platform::RawFileSystem {
public:
    // Installs a fresh string instead of assigning into the old one, so a handle opened earlier
    // keeps the bytes it had.
    void put(const std::string& name, std::string bytes) { files_[key(name)] = std::make_shared<std::string>(std::move(bytes)); }
    // The bytes of a file; empty when there is none.
    std::string get(const std::string& name) const
    {
        auto it = files_.find(key(name));
        return it == files_.end() ? std::string() : *it->second;
    }

    int open(const std::string& path, platform::RawOpenMode mode, unsigned,
             std::unique_ptr<platform::RawFile>& file) override
    {
        using platform::RawOpenMode;
        const std::string name = key(path);
        auto it = files_.find(name);
        if (isDirectory(name)) return EISDIR;
        // These modes need an existing file. Any other mode goes on, and a missing file is created
        // empty below.
        if ((platform::opensForReading(mode) || mode == RawOpenMode::AppendNoFollow ||
             mode == RawOpenMode::TruncateNoFollow || mode == RawOpenMode::LockNoFollow) &&
            it == files_.end())
            return ENOENT;
        if (mode == RawOpenMode::CreateExclusive && it != files_.end()) return EEXIST;
        // From here the iterator points at an entry, found or just made, so the lines below may
        // dereference it.
        if (it == files_.end()) it = files_.emplace(name, std::make_shared<std::string>()).first;
        if (mode == RawOpenMode::Truncate || mode == RawOpenMode::TruncateNoFollow) it->second->clear();
        file = std::make_unique<MemoryFile>(it->second, mode == RawOpenMode::Append || mode == RawOpenMode::AppendNoFollow);
        return 0;
    }
    int stat(const std::string& path, platform::RawStat& out) override
    {
        out = {};
        const std::string name = key(path);
        if (isDirectory(name)) {
            out.isDirectory = true;
            return 0;
        }
        auto it = files_.find(name);
        if (it == files_.end()) return ENOENT;
        out.isRegular = true;
        out.permissions = 0644;
        out.size = it->second->size();
        return 0;
    }
    int linkStatus(const std::string& path, platform::RawStat& out) override { return stat(path, out); }
    // No entry is ever a link, so an existing path gets EINVAL, as POSIX readlink gives for
    // something that is not a link.
    int readLink(const std::string& path, std::string&) override { return exists(path) ? EINVAL : ENOENT; }
    int rename(const std::string& from, const std::string& to) override
    {
        auto it = files_.find(key(from));
        if (it == files_.end()) return ENOENT;
        // The pointer is taken before the erase, which would otherwise drop the bytes. Erasing
        // before inserting also keeps a rename onto the same name from losing the file. An
        // existing target is replaced, while handles open on it keep its old bytes.
        auto bytes = it->second;
        files_.erase(it);
        files_[key(to)] = std::move(bytes);
        return 0;
    }
    // Only the name goes: a handle still open shares ownership of the string, as with an unlinked
    // file on POSIX.
    int unlink(const std::string& path) override { return files_.erase(key(path)) ? 0 : ENOENT; }
    int listDirectory(const std::string& path, std::vector<platform::DirEntry>& entries) override
    {
        entries.clear();
        if (!isDirectory(key(path))) return ENOTDIR;
        for (const auto& [name, bytes] : files_) entries.push_back({name, false});
        return 0;
    }
    int currentDirectory(std::string& path) override
    {
        path = "/";
        return 0;
    }
    int changeDirectory(const std::string& path) override { return isDirectory(key(path)) ? 0 : ENOENT; }
    int access(const std::string& path, platform::RawAccess) override { return exists(path) ? 0 : ENOENT; }
    int syncDirectory(const std::string&) override { return 0; }
    // One flat directory: there is no other to make.
    int makeDirectory(const std::string& path, unsigned) override { return exists(path) ? EEXIST : EACCES; }

private:
    class MemoryFile final : public platform::RawFile {
    public:
        MemoryFile(std::shared_ptr<std::string> bytes, bool append)
            : bytes_(std::move(bytes)), position_(append ? bytes_->size() : 0)
        {
        }
        int read(void* buffer, std::size_t size, std::size_t& done) override
        {
            // At the end of the file this gives 0 bytes and still returns success. With 10 bytes
            // and the position at 8, a read of 4 gives 2.
            done = position_ < bytes_->size() ? std::min(size, bytes_->size() - position_) : 0;
            bytes_->copy(static_cast<char*>(buffer), done, position_);
            position_ += done;
            return 0;
        }
        int write(const void* data, std::size_t size, std::size_t& done) override
        {
            // Overwrites what lies under the new bytes and grows the string by the rest. With 10
            // bytes and the position at 8, writing 5 replaces 2 and leaves 13.
            bytes_->replace(position_, std::min(size, bytes_->size() - position_), static_cast<const char*>(data), size);
            position_ += size;
            done = size;
            return 0;
        }
        int sync() override { return 0; }
        int chmod(unsigned) override { return 0; }
        int chown(unsigned, unsigned) override { return 0; }
        int status(platform::RawStat& out) override
        {
            out = {};
            out.isRegular = true;
            out.permissions = 0644;
            out.size = bytes_->size();
            return 0;
        }
        int lock() override { return 0; }
        int close() override { return 0; }

    private:
        std::shared_ptr<std::string> bytes_;
        std::size_t position_;
    };

    // Everything lives in the one directory: "/x", "./x" and "x" are one file.
    static std::string key(const std::string& path)
    {
        std::string name = path;
        while (name.starts_with("./")) name.erase(0, 2);
        if (name.starts_with("/")) name.erase(0, 1);
        return name;
    }
    // "/" and "./" come out of key() empty, but "." passes through it unchanged, so both forms are
    // tested.
    static bool isDirectory(const std::string& name) { return name.empty() || name == "."; }
    bool exists(const std::string& path) const
    {
        const std::string name = key(path);
        return isDirectory(name) || files_.count(name) != 0;
    }

    std::map<std::string, std::shared_ptr<std::string>> files_;
};

}  // namespace tql::fuzzing
