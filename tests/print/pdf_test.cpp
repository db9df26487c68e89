/*
 * Checks the PDF form of a report at two levels. PdfReport is first fed raw print bytes directly
 * and its pages are read back from memory, which needs no outside program. The Pdf tests then send
 * whole jobs through the channel to a file ending in .pdf and inspect the result with pdfinfo and
 * pdftotext, so the file is judged by an independent reader. The job has to be closed before its
 * file is inspected, and the queued keys have to be in place before the channel opens, since they
 * answer its boxes.
 */
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/printer_port.hpp"
#include "print/pdf_report.hpp"
#include "print_fixture.hpp"

namespace tql::print {
namespace {

using testing::PrintTest;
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

// The tab example: "one" ends at column 3, so five blanks reach column 8. In the overprint, O
// replaces o, three blanks leave "ver" standing and x lands in column 4, giving "Overx".
TEST(PdfPages, TheReportIsLaidOutAsAPrinterWould)
{
    PdfReport pdf;
    pdf.add("one\ttab\r\n");     // a tab to column 8
    pdf.add("over\rO   x\n");    // back to the start: blanks print nothing
    pdf.add("\fsecond page\n");
    EXPECT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(pdf.pageText(0), (Strings{"one     tab", "Overx"}));
    EXPECT_EQ(pdf.pageText(1), (Strings{"second page"}));
    // A page holds 66 lines; the 67th begins the next.
    for (int i = 0; i < 70; ++i) pdf.add("l\n");
    EXPECT_EQ(pdf.pageCount(), 3);
    // "second page" already holds one line, so 65 of the 70 fill page two to 66 and the other 5 go
    // to page three.
    EXPECT_EQ(pdf.pageText(1).size(), 66u);
    EXPECT_EQ(pdf.pageText(2).size(), 5u);
    // The page after the last page break, when empty, is none.
    pdf.add("\f\r\n");
    EXPECT_EQ(pdf.pageCount(), 3);
    EXPECT_EQ(pdf.widestLine(), 11);
}

class Pdf : public PrintTest {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so a machine without the tools
        // reports skipped tests, not failures.
        if (!havePoppler()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    }
    std::string info(const std::string& name, const std::string& field)
    {
        // The colon is part of the prefix, so a field matches by its whole name. The / binds
        // tighter than +, so the path is joined before it is appended to the command.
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
        // For a line of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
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
            // A last piece without a newline still counts as a line, which is how pdftotext's
            // closing form feed comes to stand alone for pageText to drop.
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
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
    channel.close();
    // Letter is 8.5 x 11 inches, which at 72 points an inch is 612 x 792.
    EXPECT_NE(info("letter.pdf", "Page size").find("612 x 792"), std::string::npos);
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
