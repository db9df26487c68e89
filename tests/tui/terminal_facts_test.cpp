// What the program learns about the terminal before it draws: the locale's
// character set, and the system's description of TERM.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "test_files.hpp"
#include "tui/charset.hpp"
#include "tui/terminfo.hpp"

namespace tql::tui {
namespace {

// Sets the locale's variables for one test and puts them back after it.
class LocaleVariables {
public:
    LocaleVariables()
    {
        for (const char* v : kNames)
            if (const char* value = ::getenv(v)) saved_.emplace_back(v, value);
        for (const char* v : kNames) ::unsetenv(v);
    }
    ~LocaleVariables()
    {
        for (const char* v : kNames) ::unsetenv(v);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    void set(const char* name, const char* value) { ::setenv(name, value, 1); }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(LocaleCharset, FromTheVariablesInTheirOrder)
{
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        const char* charset;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
        {"C", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},
        {nullptr, "C.UTF-8", "C", "UTF-8"},
        {nullptr, nullptr, "POSIX", "ANSI_X3.4-1968"},
        // Locales that need not be installed: judged by their names.
        {"xx_YY.ISO-8859-1", nullptr, nullptr, "ISO-8859-1"},
        {nullptr, nullptr, "xx_YY.utf8@euro", "UTF-8"},
        {"xx_YY", nullptr, nullptr, "ANSI_X3.4-1968"},
    };
    for (const Case& c : cases) {
        LocaleVariables env;
        if (c.all) env.set("LC_ALL", c.all);
        if (c.ctype) env.set("LC_CTYPE", c.ctype);
        if (c.lang) env.set("LANG", c.lang);
        EXPECT_EQ(localeCharset(), c.charset) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                              << (c.lang ? c.lang : "-");
    }
}

// A compiled terminal description (the legacy format) with the string
// capabilities given, by index.
std::string description(std::string_view names, const std::vector<std::pair<int, std::string>>& strings)
{
    std::string table;
    int count = 0;
    for (const auto& s : strings) count = std::max(count, s.first + 1);
    std::vector<int> offsets(static_cast<std::size_t>(count), -1);
    for (const auto& [index, text] : strings) {
        offsets[static_cast<std::size_t>(index)] = static_cast<int>(table.size());
        table += text;
        table += '\0';
    }
    std::string b;
    auto int16 = [&](int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    int16(0432);
    int16(static_cast<int>(names.size()) + 1);
    int16(1);  // one boolean
    int16(1);  // one number
    int16(count);
    int16(static_cast<int>(table.size()));
    b += names;
    b += '\0';
    b += '\1';
    if (b.size() % 2) b += '\0';
    int16(80);
    for (int o : offsets) int16(o);
    return b + table;
}

TEST(Terminfo, CursorAddressingAndLineDrawing)
{
    tql::testing::TempDir dir;
    dir.write("f/full", description("full|a full screen", {{10, "\x1b[%i%p1%d;%p2%dH"}, {146, "``aaffqq"}}));
    dir.write("6e/nolines", description("nolines", {{10, "\x1b[%i%p1%d;%p2%dH"}}));
    dir.write("g/glass", description("glass|a glass tty", {{1, "\a"}}));
    dir.write("v/vt52ish", description("vt52ish", {{10, "\x1bY%p1%' '%+%c%p2%' '%+%c"}, {146, "ffgg"}}));
    dir.write("b/broken", "\x1a\x01\xff");
    const std::vector<std::string> dirs = {(dir.path() / "missing").string(), dir.path().string()};

    auto full = describeTerminal("full", dirs);
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->cursorAddressing);
    EXPECT_TRUE(full->lineDrawing);
    auto noLines = describeTerminal("nolines", dirs);  // filed under the hexadecimal code of 'n'
    ASSERT_TRUE(noLines);
    EXPECT_TRUE(noLines->cursorAddressing);
    EXPECT_FALSE(noLines->lineDrawing);
    EXPECT_FALSE(describeTerminal("unknown-here", dirs));
    EXPECT_FALSE(describeTerminal("broken", dirs));
    EXPECT_FALSE(describeTerminal("../f/full", dirs));

    // The screen needs the cursor placed as an ANSI terminal does.
    auto why = [&](std::string_view term) { return notFullScreen(term, describeTerminal(term, dirs)); };
    EXPECT_EQ(why("dumb"), "TERM=dumb cannot place the cursor");
    EXPECT_EQ(why("glass"), "TERM=glass cannot place the cursor");
    EXPECT_EQ(why("vt52ish"), "TERM=vt52ish cannot place the cursor");
    EXPECT_FALSE(why("full"));
    EXPECT_FALSE(why("unknown-here"));  // taken to be able to
}

}  // namespace
}  // namespace tql::tui
