/*
 * Finds the directories the program uses for itself and answers questions about paths: who owns
 * them, whether they lie in a system area, and whether they can be made. Each function asks the
 * system or the environment afresh and keeps nothing. Failures come back as an empty string or
 * false, without a reason.
 */
#include "platform/user_dirs.hpp"

#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/files.hpp"

namespace tql::platform {

std::string programDirectory(std::string_view argv0)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n > 0) return directoryPart(std::string(buffer.data(), static_cast<std::size_t>(n)));
    const std::string given(argv0);
    // A bare name was found through PATH and says nothing of the directory, so no guess is made.
    if (given.find('/') == std::string::npos) return {};
    if (char* real = ::realpath(given.c_str(), nullptr)) {
        std::string resolved = real;
        ::free(real);
        return directoryPart(resolved);
    }
    return directoryPart(given);
}

std::string userConfigDirectory()
{
    const char* xdg = ::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tql";
    const char* home = ::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        // With HOME unset or not absolute, the password entry of the effective user is asked
        // instead.
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') base = pw->pw_dir;
    }
    if (base.empty()) return {};
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/.config/tql";
}

// Follows links, so the owner of the target counts; isUsersOwnFile uses lstat and judges the name
// itself.
bool ownedByUser(std::string_view path)
{
    struct stat st{};
    return ::stat(std::string(path).c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

bool isUsersOwnFile(std::string_view path)
{
    struct stat st{};
    return ::lstat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool isSystemDirectory(std::string_view path)
{
    std::string p(path);
    if (char* real = ::realpath(p.c_str(), nullptr)) {
        p = real;
        ::free(real);
    }
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty() || p.front() != '/') return false;
    if (p == "/") return true;
    static constexpr std::string_view kSystem[] = {"/usr", "/bin",  "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt",
                                                   "/etc", "/boot", "/var",  "/dev", "/proc",  "/sys",   "/run",    "/snap"};
    for (std::string_view top : kSystem)
        if (p.starts_with(top) && (p.size() == top.size() || p[top.size()] == '/')) return true;
    return false;
}

bool makeUserDirectory(std::string_view path)
{
    if (path.empty()) return false;
    std::string p(path);
    // Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the leading
    // slash, which would give an empty name.
    for (std::size_t at = 1; at <= p.size(); ++at) {
        if (at < p.size() && p[at] != '/') continue;
        const std::string part = p.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST was accepted above even for a plain file, so this has the last word.
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tql::platform
