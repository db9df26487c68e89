/*
 * Checks how the configuration directory is chosen, how private directories are made, and how
 * paths are judged by owner, type and location. The tests call the real functions on the real
 * environment and file system. Variables are changed through a scoped guard and files live in a
 * temporary directory, so one test does not disturb the next.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/user_dirs.hpp"
#include "test_files.hpp"

namespace tql::platform {
namespace {

// Sets an environment variable for the scope, then puts it back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name)
    {
        // Copied before the change, since setenv or unsetenv may invalidate the pointer getenv
        // gave. An empty optional means the variable was unset, which differs from set but empty.
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Not copied, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserDirs, ConfigurationDirectoryFollowsXdgThenHome)
{
    {
        EnvVar xdg("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(userConfigDirectory(), "/srv/conf/tql");
    }
    // A relative XDG_CONFIG_HOME is not one (the XDG rules say to ignore it).
    EnvVar xdg("XDG_CONFIG_HOME", "relative/conf");
    // The trailing slash must not be doubled in the result.
    EnvVar home("HOME", "/home/teacher/");
    EXPECT_EQ(userConfigDirectory(), "/home/teacher/.config/tql");
}

TEST(UserDirs, MadeDirectoriesArePrivateAndOwnershipIsTold)
{
    tql::testing::TempDir dir;
    const std::string path = dir / "conf/tql";
    ASSERT_TRUE(makeUserDirectory(path));
    EXPECT_TRUE(makeUserDirectory(path));  // already there
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(ownedByUser(path));
    EXPECT_FALSE(ownedByUser(dir / "nothing here"));
    dir.write("file", "x");
    EXPECT_FALSE(makeUserDirectory(dir / "file"));

    // The test program's own directory.
    EXPECT_FALSE(programDirectory("").empty());
}

TEST(UserDirs, SystemDirectoriesAreToldByWhereTheyLead)
{
    // "/usrx/bin" and "/optional" share only leading letters with /usr and /opt, so a bare prefix
    // match would fail here.
    struct Case {
        const char* path;
        bool system;
    } cases[] = {
        {"/", true},          {"/usr/bin", true},  {"/usr/local/bin/", true}, {"/opt/tql", true},
        {"/bin", true},       {"/etc/tql", true},  {"/var/lib/x", true},      {"/home/t/bin", false},
        {"/usrx/bin", false}, {"/optional", false}, {"/tmp/build", false},    {"relative/bin", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSystemDirectory(c.path), c.system) << c.path;

    // A link into the system's directories is judged by its target.
    tql::testing::TempDir dir;
    std::filesystem::create_directory_symlink("/usr/bin", dir.path() / "bin");
    EXPECT_TRUE(isSystemDirectory(dir / "bin"));
    EXPECT_FALSE(isSystemDirectory(dir.path().string()));
}

TEST(UserDirs, AUsersOwnFileIsARegularFileOfTheUsers)
{
    tql::testing::TempDir dir;
    dir.write("TQL.PDF", "0 ");
    std::filesystem::create_symlink(dir / "TQL.PDF", dir.path() / "link.PDF");
    EXPECT_TRUE(isUsersOwnFile(dir / "TQL.PDF"));
    // The link's target passed just above, so the link itself is what gets refused.
    EXPECT_FALSE(isUsersOwnFile(dir / "link.PDF"));
    EXPECT_FALSE(isUsersOwnFile(dir.path().string()));
    EXPECT_FALSE(isUsersOwnFile(dir / "missing"));
    if (::geteuid() == 0) {
        // Only root can give a file away; type and path stay the same, so the owner alone decides.
        ASSERT_EQ(::chown((dir / "TQL.PDF").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(isUsersOwnFile(dir / "TQL.PDF"));
    }
}

}  // namespace
}  // namespace tql::platform
