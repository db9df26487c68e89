#include <stdio.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/printer_port.hpp"
#include "print/pdf_report.hpp"
#include "print_fixture.hpp"

namespace tql::print {
namespace {

using testing::PrintTest;
using testing::Student;
using Strings = std::vector<std::string>;

// What a command prints on its standard output.
std::string run(const std::string& command)
{
    std::string out;
    // When the pipe cannot be opened the result is an empty string, so the caller's comparison
    // fails rather than the helper.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

bool havePoppler() { return !platform::findProgram("pdftotext").empty() && !platform::findProgram("pdfinfo").empty(); }

// The pages a printer would make of bytes, each page's lines with trailing blanks cut.
std::vector<Strings> laidOut(const std::vector<std::string_view>& pieces, std::vector<int>* widest = nullptr)
{
    std::vector<Strings> pages;
    PrinterPages layout([&](const PrinterPages::Page& page) {
        Strings lines;
        for (const std::string& line : page.lines) lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        pages.push_back(lines);
        if (widest) widest->push_back(page.widest);
        return true;
    });
    for (std::string_view piece : pieces) EXPECT_TRUE(layout.add(piece));
    EXPECT_TRUE(layout.finish());
    EXPECT_EQ(layout.pages(), static_cast<int>(pages.size()));
    return pages;
}

TEST(PdfPages, TheReportIsLaidOutAsAPrinterWould)
{
    std::vector<int> widest;
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += "l\n";
    const auto pages = laidOut({"one\ttab\r\n",   // a tab to column 8
                                "over\rO   x\n",    // back to the start: blanks print nothing
                                "\fsecond page\n",
                                seventy,           // a page holds 66 lines; the 67th begins the next
                                "\f\r\n"},         // the page after the last page break, when empty, is none
                               &widest);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], (Strings{"one     tab", "Overx"}));
    EXPECT_EQ(pages[1].size(), 66u);
    EXPECT_EQ(pages[1][0], "second page");
    EXPECT_EQ(pages[2].size(), 5u);
    EXPECT_EQ(widest, (std::vector<int>{11, 11, 1}));
    // A report of nothing is one empty page; two page breaks in a row make an empty page.
    EXPECT_EQ(laidOut({""}).size(), 1u);
    EXPECT_EQ(laidOut({"a\f\fb"}), (std::vector<Strings>{{"a"}, {}, {"b"}}));
}

TEST(PdfPages, EachPageReachesTheSinkWhenItIsFull)
{
    std::string pdf;
    PdfReport report(platform::Paper::A4, 80, [&](const unsigned char* data, std::size_t size) {
        pdf.append(reinterpret_cast<const char*>(data), size);
        return true;
    });
    ASSERT_TRUE(report.started());
    ASSERT_TRUE(report.add("page one\n"));
    EXPECT_EQ(report.pageCount(), 0);
    std::vector<std::size_t> sizes{pdf.size()};
    for (int page = 2; page <= 4; ++page) {
        ASSERT_TRUE(report.add("\fpage " + std::to_string(page) + "\n"));
        EXPECT_EQ(report.pageCount(), page - 1);
        sizes.push_back(pdf.size());
    }
    // Every page break sent the page before it.
    for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_GT(sizes[i], sizes[i - 1]) << "page " << i;
    ASSERT_TRUE(report.finish());
    EXPECT_EQ(report.pageCount(), 4);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");

    // A sink that fails stops the PDF at the page it failed on: every later
    // call fails, and nothing more is offered to the sink.
    int offered = 0;
    PdfReport refused(platform::Paper::A4, 80, [&](const unsigned char*, std::size_t) {
        ++offered;
        return false;
    });
    ASSERT_TRUE(refused.started());
    EXPECT_FALSE(refused.add("x\f"));
    EXPECT_FALSE(refused.add("y\f"));
    EXPECT_FALSE(refused.finish());
    EXPECT_EQ(offered, 1);
}

class Pdf : public PrintTest {
protected:
    void SetUp() override
    {
        if (!havePoppler()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    }
    std::string info(const std::string& name, const std::string& field)
    {
        for (const std::string& line : lines(run("pdfinfo " + dir / name)))
            if (line.rfind(field + ":", 0) == 0) {
                const auto value = line.find_first_not_of(' ', field.size() + 1);
                return line.substr(value);
            }
        return {};
    }
    // The text pdftotext finds on a page (from 1), laid out, trailing blanks cut.
    Strings pageText(const std::string& name, int page)
    {
        const std::string p = std::to_string(page);
        Strings out = lines(run("pdftotext -layout -f " + p + " -l " + p + " " + dir / name + " -"));
        for (std::string& l : out) l.erase(l.find_last_not_of(' ') + 1);
        while (!out.empty() && (out.back().empty() || out.back() == "\f")) out.pop_back();
        return out;
    }
    static Strings lines(const std::string& text)
    {
        Strings out;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // Where pdftotext finds a word on a page (from 1): its box in points.
    struct Box {
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    };
    Box wordBox(const std::string& name, int page, const std::string& word)
    {
        const std::string p = std::to_string(page);
        const std::string html = run("pdftotext -bbox -f " + p + " -l " + p + " " + dir / name + " -");
        const std::size_t at = html.find(">" + word + "</word>");
        if (at == std::string::npos) return {};
        const std::size_t open = html.rfind("<word", at);
        auto number = [&](const char* attribute) {
            const std::size_t a = html.find(attribute, open);
            return std::stod(html.substr(a + std::strlen(attribute) + 2));
        };
        return {number("xMin"), number("xMax"), number("yMin"), number("yMax")};
    }
    static bool has(const Strings& page, const std::string& text)
    {
        for (const std::string& l : page)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Pdf, OnePagePerPageBreakWithTheLineDrawingCharacters)
{
    // HP Laser with the compressed font is the pairing that sends a long set-up code to a printer,
    // which gives the check for its absence at the end something to catch.
    channel.graphicsCharacters = 1;
    channel.compatibility = HpLaser;
    channel.compressedFont = 1;
    addStudents(27);
    keys(toFile("grid.pdf"));
    auto ctx = context();
    ASSERT_EQ(printRosterGrid(ctx), 1);
    expectKeysUsed();
    EXPECT_EQ(info("grid.pdf", "Pages"), "2");
    EXPECT_NE(info("grid.pdf", "Page size").find("(A4)"), std::string::npos);
    const Strings first = pageText("grid.pdf", 1);
    EXPECT_TRUE(has(first, "TALLYQUILL    File: class.tql"));
    EXPECT_TRUE(has(first, "1) Student 1"));
    EXPECT_TRUE(has(first, "26) Student 26"));
    EXPECT_FALSE(has(first, "Student 27"));
    // CP437's rules as the screen shows them: U+2500, U+252C, U+2510.
    EXPECT_TRUE(has(first, "\u2500\u2500\u252C\u2500\u2500\u2500\u2500\u252C"));
    const Strings second = pageText("grid.pdf", 2);
    EXPECT_TRUE(has(second, "27) Student 27"));
    // A page has 26 numbered rows, and the grid goes on numbering past the last student: 27 to 52
    // here.
    EXPECT_TRUE(has(second, "52)"));
    // No printer codes in a PDF.
    EXPECT_EQ(dir.read("grid.pdf").find("(s0p16.66h"), std::string::npos);
}

TEST_F(Pdf, PageBreaksEmbeddedInALineAndTheLocalePaper)
{
    keys(toFile("custom.pdf"));
    ASSERT_EQ(channel.open(), 1);
    EXPECT_TRUE(channel.toPdf());
    channel.writeLine("first page");
    channel.writeLine("still first\fsecond page\r\nnext line");
    // This closing break starts a page that stays empty, so the count remains two.
    channel.newPage(0);
    channel.close();
    EXPECT_EQ(info("custom.pdf", "Pages"), "2");
    EXPECT_EQ(pageText("custom.pdf", 1), (Strings{"first page", "still first"}));
    EXPECT_EQ(pageText("custom.pdf", 2), (Strings{"second page", "next line"}));
}

TEST_F(Pdf, APageWithAWiderLineIsDrawnSmallerAndTheOthersAtTheReportsSize)
{
    auto job = [&](const std::string& name, bool wide) {
        keys(toFile(name));
        ASSERT_EQ(channel.open(), 1);
        channel.writeLine("narrow page");
        channel.newPage(0);
        // A custom print line of 200 columns.
        channel.writeLine(wide ? "start" + std::string(190, '.') + "end" : "short");
        channel.newPage(0);
        channel.writeLine("narrow again");
        channel.newPage(0);
        channel.close();
        expectKeysUsed();
    };
    job("plain.pdf", false);
    job("wide.pdf", true);
    EXPECT_EQ(info("wide.pdf", "Pages"), "3");
    // The pages without the wide line keep the report's size.
    const Box plain = wordBox("plain.pdf", 1, "narrow");
    const Box narrow = wordBox("wide.pdf", 1, "narrow");
    EXPECT_GT(plain.xMax - plain.xMin, 0);
    EXPECT_NEAR(narrow.xMax - narrow.xMin, plain.xMax - plain.xMin, 0.01);
    const Box again = wordBox("wide.pdf", 3, "again");
    EXPECT_NEAR(again.yMax - again.yMin, plain.yMax - plain.yMin, 0.01);
    // The wide line is whole, inside the right margin, in a smaller font.
    const std::string line = "start" + std::string(190, '.') + "end";
    EXPECT_EQ(pageText("wide.pdf", 2), (Strings{line}));
    const Box end = wordBox("wide.pdf", 2, line);
    EXPECT_GT(end.xMax - end.xMin, 0);  // found: a box of nothing would pass the two below
    EXPECT_LE(end.xMax, 595.3 - 36 + 0.5);
    EXPECT_LT(end.yMax - end.yMin, (plain.yMax - plain.yMin) * 0.5);
}

TEST_F(Pdf, AFullDiskEndsThePdfAsTheReportGoesAndLeavesNoFile)
{
    // The grade report of 1000 students with 30 scores: 20 pages, more than
    // the file layer holds before it writes.
    for (int i = 1; i <= 1000; ++i) {
        Student::Scores scores;
        for (int k = 0; k < 30; ++k) scores.push_back({k, " " + std::to_string(50 + (i + k) % 50)});
        add(Student("Student " + std::to_string(i), scores));
    }
    faulty.limitSpace(3000);
    keys(toFile("full.pdf") + "<Enter>");  // OK on "A file error has occured"
    auto ctx = context();
    EXPECT_EQ(printGradeReport(ctx), -1);
    expectKeysUsed();
    EXPECT_TRUE(s.term.everShowed("A file error has occured"));
    EXPECT_EQ(channel.destination(), Closed);
    EXPECT_FALSE(dir.has("full.pdf"));
    EXPECT_EQ(dir.hiddenNames(), "");
}

// Only the host's paper answer differs from Pdf; the skip and the helpers are inherited.
class LetterPdf : public Pdf {
protected:
    platform::Paper paper() override { return platform::Paper::Letter; }
};

TEST_F(LetterPdf, UsLetterWhereTheLocaleSaysSo)
{
    keys(toFile("letter.pdf"));
    ASSERT_EQ(channel.open(), 1);
    channel.writeLine("x");
    channel.newPage(0);  // as every report ends: no empty page after it
    channel.close();
    EXPECT_NE(info("letter.pdf", "Page size").find("612 x 792"), std::string::npos);
    EXPECT_EQ(info("letter.pdf", "Pages"), "1");
}

TEST_F(Pdf, APdfIsOverwrittenNeverAppendedTo)
{
    dir.write("old.pdf", "not really a pdf");
    // Append says it cannot be done and shows the box again; Cancel leaves the file.
    keys("<Right><Enter>old.pdf<Enter><Enter><Enter><Right><Right><Enter>");
    EXPECT_EQ(channel.open(), 0);
    EXPECT_TRUE(s.term.everShowed("A PDF cannot be appended to."));
    EXPECT_EQ(dir.read("old.pdf"), "not really a pdf");
    // Overwrite: the old file stays until the new one is whole.
    keys("<Right><Enter>old.pdf<Enter><Right><Enter>");
    ASSERT_EQ(channel.open(), 1);
    channel.writeLine("new");
    // Checked while the job is still open: the line just written must not have touched the file on
    // disk yet.
    EXPECT_EQ(dir.read("old.pdf"), "not really a pdf");
    channel.close();
    expectKeysUsed();
    EXPECT_EQ(dir.read("old.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(pageText("old.pdf", 1), (Strings{"new"}));
    EXPECT_EQ(dir.hiddenNames(), "");
}

}  // namespace
}  // namespace tql::print
