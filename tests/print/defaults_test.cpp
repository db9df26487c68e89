#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print/print_defaults.hpp"
#include "print_fixture.hpp"

namespace tql::print {
namespace {

using testing::PrintTest;
using Strings = std::vector<std::string>;

class Defaults : public PrintTest {
protected:
    int load(const Strings& paths) { return loadPrintDefaults(files_, paths, channel, options, layout); }
    int save(const Strings& paths) { return savePrintDefaults(files_, paths, channel, options, layout); }
    Strings layoutCodes()
    {
        Strings codes;
        for (int i = 0; i < layout.length(); ++i) codes.push_back(std::to_string(layout.itemAt(i)));
        return codes;
    }
};

TEST_F(Defaults, TheDefaultsAndAnEmptyLayoutAreSevenNumbers)
{
    EXPECT_EQ(printDefaultsText(channel, options, layout), "0 0 0 0 0 1 -1 ");
    channel.port = 1;
    channel.graphicsCharacters = 1;
    options.coverPage = 1;
    options.headers = 0;
    layout.addItem(0);
    layout.addItem(7);
    layout.addItem(4);
    EXPECT_EQ(printDefaultsText(channel, options, layout), "1 0 0 1 1 0 0 7 4 -1 ");
}

TEST_F(Defaults, ReadingSetsWhatItFindsAndLeavesTheRest)
{
    // Only port and compatibility: LPT2 and HP Laser, the rest as they were.
    readPrintDefaults("1 1", channel, options, layout);
    EXPECT_EQ(channel.port, 1);
    EXPECT_EQ(channel.compatibility, HpLaser);
    EXPECT_EQ(channel.compressedFont, 0);
    EXPECT_EQ(channel.graphicsCharacters, 0);
    EXPECT_EQ(options.coverPage, 0);
    EXPECT_EQ(options.headers, 1);

    // A flag is 1 only for 1; the report options take what is there; codes out
    // of range or repeated are skipped; the first negative value ends the list.
    readPrintDefaults("7 1 -3 1 5 0 4 4 99 7 -1 2 ", channel, options, layout);
    EXPECT_EQ(channel.port, 0);
    EXPECT_EQ(channel.compatibility, 1);
    EXPECT_EQ(channel.compressedFont, 0);
    EXPECT_EQ(channel.graphicsCharacters, 1);
    EXPECT_EQ(options.coverPage, 5);
    EXPECT_EQ(options.headers, 0);
    EXPECT_EQ(layoutCodes(), (Strings{"4", "7"}));

    // Reading stops at what is no number.
    readPrintDefaults("1 x 1 1", channel, options, layout);
    EXPECT_EQ(channel.port, 1);
    EXPECT_EQ(channel.compatibility, 1);
    EXPECT_EQ(channel.graphicsCharacters, 1);
    EXPECT_EQ(layout.length(), 0);
}

TEST_F(Defaults, ALayoutOfMoreThanThirtyEightItemsKeepsItsFirstThirtyEight)
{
    for (int code = 0; code < CustomLayout::kCapacity; ++code) layout.addItem(code);
    const std::string text = printDefaultsText(channel, options, layout);
    EXPECT_EQ(text.substr(text.size() - 6), "36 37 ");  // codes 0 to 37, no end marker
    layout.clearLayout();
    readPrintDefaults(text, channel, options, layout);
    EXPECT_EQ(layout.length(), 38);
    EXPECT_EQ(layout.itemAt(37), 37);
    EXPECT_EQ(layout.itemAt(38), -1);
}

TEST_F(Defaults, ThePlacesInTheirOrder)
{
    EXPECT_EQ(printDefaultsPaths("/usr/local/bin", "/home/t/grades", "/home/t/grades/term2/"),
              (Strings{"/usr/local/bin/TQL.PDF", "/home/t/TQL.PDF", "/home/t/grades/TQL.PDF"}));
    // In a root directory the file is beside it, in the root.
    EXPECT_EQ(printDefaultsPaths("", "/", "/srv"), (Strings{"/TQL.PDF", "/TQL.PDF"}));
}

TEST_F(Defaults, TheFirstPlaceThatOpensIsUsed)
{
    std::filesystem::create_directories(dir.path() / "one");
    std::filesystem::create_directories(dir.path() / "two");
    const Strings places = {dir / "missing/TQL.PDF", dir / "one/TQL.PDF", dir / "two/TQL.PDF"};
    EXPECT_EQ(load(places), 0);  // none there: nothing changes
    EXPECT_EQ(channel.port, 0);

    dir.write("two/TQL.PDF", "1 1 0 0 0 1 -1 ");
    EXPECT_EQ(load(places), 1);
    EXPECT_EQ(channel.port, 1);

    // Saved to the first that takes it: the missing directory does not.
    channel.compressedFont = 1;
    EXPECT_EQ(save(places), 1);
    EXPECT_EQ(dir.read("one/TQL.PDF"), "1 1 1 0 0 1 -1 ");
    EXPECT_EQ(dir.read("two/TQL.PDF"), "1 1 0 0 0 1 -1 ");
    EXPECT_EQ(dir.listing("one"), "TQL.PDF");
    faulty.makeDirectoryReadOnly(dir / "one");
    faulty.makeDirectoryReadOnly(dir / "two");
    EXPECT_EQ(save(places), 0);
}

TEST_F(Defaults, ALinkAtTheDefaultsFileIsReplacedNotFollowed)
{
    // Beside a shared working directory anyone may have put it there.
    dir.write("someone/theirs.txt", "kept");
    std::filesystem::create_symlink(dir / "someone/theirs.txt", dir / "TQL.PDF");
    EXPECT_EQ(save({dir / "TQL.PDF"}), 1);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "TQL.PDF"));
    EXPECT_EQ(dir.read("TQL.PDF"), "0 0 0 0 0 1 -1 ");
    EXPECT_EQ(dir.read("someone/theirs.txt"), "kept");
}

TEST_F(Defaults, AFileIsSavedAgainAsItWasRead)
{
    // A printer flag of 2 is off, a report option keeps its 2; a number keeps
    // its first seven digits (1234567, of which a 16-bit option keeps -10617).
    struct Case {
        const char* file;
        const char* saved;
    } cases[] = {
        {"2 2 2 2 2 2 -1 ", "0 0 0 0 2 2 -1 "},
        {"1 0 1 0 12345678 99999999999999999999 -1 ", "1 0 1 0 -10617 -27009 -1 "},
    };
    const Strings place = {dir / "TQL.PDF"};
    for (const Case& c : cases) {
        dir.write("TQL.PDF", c.file);
        ASSERT_EQ(load(place), 1);
        ASSERT_EQ(save(place), 1);
        EXPECT_EQ(dir.read("TQL.PDF"), c.saved) << c.file;
    }
}

}  // namespace
}  // namespace tql::print
