#pragma once
// Tests of what one user can do to another through a shared directory. Run as
// root, a test acts as any user it likes (a user id needs no account): it
// forks, and the child takes each identity in turn with seteuid, so that
// every file call it makes is checked as that user's. Not root: the test
// skips (GTEST_SKIP in the caller when canActAsOthers() is false).
//
//   const int failedAt = asUsers([&](const Identities& as) {
//       as.user(kBob);
//       if (::symlink(...) != 0) return __LINE__;
//       as.user(kAnn);
//       ...
//       return 0;
//   });
//   EXPECT_EQ(failedAt, 0);

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tql::testing {

// Two colleagues in one staff group; each has a group of their own too.
inline constexpr unsigned kAnn = 47001;
inline constexpr unsigned kBob = 47002;
inline constexpr unsigned kStaff = 47000;

inline bool canActAsOthers() { return ::geteuid() == 0; }

class Identities {
public:
    // From now on the process acts as uid (its own group, and the staff group beside).
    void user(unsigned uid) const
    {
        root();
        const gid_t groups[] = {static_cast<gid_t>(kStaff)};
        if (::setgroups(1, groups) != 0 || ::setegid(static_cast<gid_t>(uid)) != 0 ||
            ::seteuid(static_cast<uid_t>(uid)) != 0)
            ::_exit(254);
    }
    void root() const
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) ::_exit(253);
    }
};

// Runs body in a child process, which may take any identity; what body
// returned (0 for success, else the line that failed), 255 when it died.
inline int asUsers(const std::function<int(const Identities&)>& body)
{
    const pid_t child = ::fork();
    if (child < 0) return 252;
    if (child == 0) {
        ::umask(007);  // a shared class directory's files are the group's
        ::_exit(body(Identities{}));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 255;
    return WEXITSTATUS(status);
}

// The owner of a name itself (a link's own, not what it leads to).
inline unsigned ownerOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : ~0u;
}

inline bool isLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace tql::testing
