#include <stdlib.h>
#include <sys/stat.h>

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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(ownedByUser(path));
    EXPECT_FALSE(ownedByUser(dir / "nothing here"));
    dir.write("file", "x");
    EXPECT_FALSE(makeUserDirectory(dir / "file"));

    // The test program's own directory.
    EXPECT_FALSE(programDirectory("").empty());
}

}  // namespace
}  // namespace tql::platform
