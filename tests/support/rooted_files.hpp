#pragma once
// A file system whose root is a test's own directory: "/" is the directory,
// "/home/teacher" a directory below it, and the current directory is the
// test's to set. Code that works with the places around the current
// directory (its parent, the root) can so be run for /home/teacher/grades/math
// or for / without leaving the test's directory.

#include <string>
#include <utility>

#include "platform/raw_files.hpp"

namespace tql::testing {

class RootedFileSystem final : public platform::RawFileSystem {
public:
    // root: a real directory; current: the directory reported as current ("/..."),
    // which need not exist.
    RootedFileSystem(std::string root, std::string current) : root_(std::move(root)), current_(std::move(current)) {}

    void setCurrent(std::string current) { current_ = std::move(current); }
    // The real path of a name in this file system.
    std::string real(const std::string& path) const
    {
        std::string absolute = path.starts_with('/') ? path : current_ + (current_.ends_with('/') ? "" : "/") + path;
        return root_ + absolute;
    }

    int open(const std::string& path, platform::RawOpenMode mode, unsigned permissions,
             std::unique_ptr<platform::RawFile>& file) override
    {
        return posix_.open(real(path), mode, permissions, file);
    }
    int stat(const std::string& path, platform::RawStat& out) override { return posix_.stat(real(path), out); }
    int linkStatus(const std::string& path, platform::RawStat& out) override { return posix_.linkStatus(real(path), out); }
    int readLink(const std::string& path, std::string& target) override { return posix_.readLink(real(path), target); }
    int rename(const std::string& from, const std::string& to) override { return posix_.rename(real(from), real(to)); }
    int unlink(const std::string& path) override { return posix_.unlink(real(path)); }
    int listDirectory(const std::string& path, std::vector<platform::DirEntry>& entries) override
    {
        return posix_.listDirectory(real(path.empty() ? "." : path), entries);
    }
    int currentDirectory(std::string& path) override
    {
        path = current_;
        return 0;
    }
    int changeDirectory(const std::string& path) override
    {
        current_ = path;
        return 0;
    }
    int access(const std::string& path, platform::RawAccess what) override { return posix_.access(real(path), what); }
    int syncDirectory(const std::string& path) override { return posix_.syncDirectory(real(path.empty() ? "." : path)); }
    int makeDirectory(const std::string& path, unsigned permissions) override
    {
        return posix_.makeDirectory(real(path), permissions);
    }

private:
    platform::PosixFileSystem posix_;
    std::string root_;
    std::string current_;
};

}  // namespace tql::testing
