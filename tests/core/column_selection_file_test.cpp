#include "core/column_selection_file.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "rooted_files.hpp"
#include "test_files.hpp"

namespace tql::core {
namespace {

namespace fs = std::filesystem;
using tql::testing::RootedFileSystem;
using tql::testing::TempDir;

TEST(ColumnSelectionFile, PlaceIsTheDirectorysLastComponentReplaced)
{
    struct Case {
        const char* directory;
        const char* place;
    };
    for (const Case c : {Case{"/home/teacher/grades/math", "/home/teacher/grades/TQL.ADF"},
                         Case{"/home/teacher/grades/math/", "/home/teacher/grades/TQL.ADF"},
                         Case{"/home", "/TQL.ADF"}, Case{"/", "/TQL.ADF"}, Case{"", ""}})
        EXPECT_EQ(columnSelectionPlace(c.directory), c.place) << c.directory;
}

TEST(ColumnSelectionFile, TextAndItsReading)
{
    EXPECT_EQ(columnSelectionText({1, 0, 1}), "31 3 1 0 1 ");
    struct Case {
        const char* text;
        int columns;
        bool read;
        ColumnSelection selection;
    };
    const Case cases[] = {
        {"31 3 1 0 1 ", 3, true, {1, 0, 1}},
        {"31\r\n3\t7 0 -2", 3, true, {1, 0, 1}},  // any white space; any nonzero flag selects
        {"+31 3 0 0 0 and more", 3, true, {0, 0, 0}},
        {"31 3 1 0", 3, false, {}},                 // a flag missing
        {"31 4 1 0 1 1", 3, false, {}},             // written for another class
        {"30 3 1 0 1", 3, false, {}},               // another kind of file
        {"31 3 1 x 1", 3, false, {}},
        {"31 3 1 99999999999 1", 3, false, {}},     // no int
        {"31 3 1 2147483648 1", 3, false, {}},
        {"31 3 1 -2147483649 1", 3, false, {}},
        {"31 3 2147483647 -2147483648 0", 3, true, {1, 1, 0}},
        {"31 3 1 +-1 1", 3, false, {}},
        {"", 3, false, {}},
        {"31 0 ", 0, true, {}},
    };
    for (const Case& c : cases) {
        ColumnSelection selection;
        EXPECT_EQ(parseColumnSelection(c.text, c.columns, selection), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(selection, c.selection) << c.text;
        }
    }
}

// The places on a file system whose root is the test's directory.
class ColumnSelectionPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.path() / "home/teacher/grades/math");
        fs::create_directories(dir.path() / "home/teacher/other/art");
    }
    ColumnSelection read(int columns)
    {
        ColumnSelection s;
        return ReadColumnSelection(files, startup, columns, s) == 1 ? s : ColumnSelection{99};
    }

    TempDir dir;
    std::string startup = "/home/teacher/grades/math";
    RootedFileSystem rooted{dir.path().string(), startup};
    platform::FileSystem files{rooted};
};

TEST_F(ColumnSelectionPlaces, WrittenBesideTheStartupDirectoryAndReadBack)
{
    EXPECT_EQ(read(3), ColumnSelection{99});  // none yet
    EXPECT_EQ(WriteColumnSelection(files, startup, {0, 1, 1}), 1);
    EXPECT_EQ(dir.read("home/teacher/grades/TQL.ADF"), "31 3 0 1 1 ");
    EXPECT_EQ(dir.listing("home/teacher/grades"), "TQL.ADF math");
    EXPECT_EQ(read(3), (ColumnSelection{0, 1, 1}));
    // Another class size: no selection.
    EXPECT_EQ(read(4), ColumnSelection{99});
}

TEST_F(ColumnSelectionPlaces, TheRootsPlaceIsInTheRoot)
{
    rooted.setCurrent("/");
    EXPECT_EQ(WriteColumnSelection(files, "/", {1}), 1);
    EXPECT_EQ(dir.read("TQL.ADF"), "31 1 1 ");
    EXPECT_EQ(read(1), ColumnSelection{1});
}

TEST_F(ColumnSelectionPlaces, TheWorkingPlaceIsReadFirstTheStartupPlaceWrittenFirst)
{
    dir.write("home/teacher/grades/TQL.ADF", "31 2 1 0 ");
    dir.write("home/teacher/other/TQL.ADF", "31 2 0 1 ");
    rooted.setCurrent("/home/teacher/other/art");
    EXPECT_EQ(read(2), (ColumnSelection{0, 1}));
    // A working place without a file: the start-up place's.
    fs::remove(dir.path() / "home/teacher/other/TQL.ADF");
    EXPECT_EQ(read(2), (ColumnSelection{1, 0}));
    // The first file found decides: one written for another class gives none.
    dir.write("home/teacher/other/TQL.ADF", "31 3 0 1 1 ");
    EXPECT_EQ(read(2), ColumnSelection{99});

    EXPECT_EQ(WriteColumnSelection(files, startup, {1, 1}), 1);
    EXPECT_EQ(dir.read("home/teacher/grades/TQL.ADF"), "31 2 1 1 ");
    EXPECT_EQ(dir.read("home/teacher/other/TQL.ADF"), "31 3 0 1 1 ");
    // A start-up place that takes no file: the working place.
    fs::remove(dir.path() / "home/teacher/grades/TQL.ADF");
    fs::create_directory(dir.path() / "home/teacher/grades/TQL.ADF");
    EXPECT_EQ(WriteColumnSelection(files, startup, {0, 0}), 1);
    EXPECT_EQ(dir.read("home/teacher/other/TQL.ADF"), "31 2 0 0 ");
}

// A shared parent: a link someone put there is neither read through nor
// written through.
TEST_F(ColumnSelectionPlaces, ALinkAtThePlaceLeadsNowhere)
{
    dir.write("victim", "31 2 1 1 ");
    fs::create_symlink(dir.path() / "victim", dir.path() / "home/teacher/grades/TQL.ADF");
    EXPECT_EQ(read(2), ColumnSelection{99});
    // Neither place can take the file: the start-up place is a link, the
    // working place (the same) too.
    EXPECT_EQ(WriteColumnSelection(files, startup, {0, 0}), 0);
    EXPECT_EQ(dir.read("victim"), "31 2 1 1 ");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "home/teacher/grades/TQL.ADF"));
    EXPECT_EQ(dir.listing("home/teacher/grades"), "TQL.ADF math");
}

}  // namespace
}  // namespace tql::core
