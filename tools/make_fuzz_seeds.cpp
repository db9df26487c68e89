// Writes the seed corpus of the gradebook reader's fuzz target:
//   make_fuzz_seeds fuzz/corpus/read_gradebook_fuzz
// Each seed is one byte of answers (bit 0: convert an old file, bit 1: give
// the password "SECRET") followed by a gradebook file: a few valid ones written
// by our writer, an old version 200 file, and damaged copies of them.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

namespace {

using namespace tql;

// One bit each, so the answers byte can hold either flag, both (3) or neither (0).
constexpr char kConvert = 1;
constexpr char kPassword = 2;

// Columns 0, 1 and 3 are filled without a bounds check, so columns must be at least 4; main passes
// 30 or 60. The path must be the scratch file, because that is what main reads back after writing.
core::ClassBook smallBook(int columns, int students, const std::string& path)
{
    core::ClassBook book;
    book.makeNew(columns);
    book.bookFile.path = path;
    book.bookFile.stamp = 1767225600;
    book.columns()[0].title = "Quiz 1";
    book.columns()[0].date = "1/9/27";
    book.columns()[0].points = 20;
    book.columns()[1].type = "Let";
    book.columns()[3].weight = 2;
    book.columns()[3].drop = 1;
    // Remainders vary the rows: student 0 gets section 1 with scores 12 and A, while student 1
    // gets section 2, scores 13 and B+, a padded x in the last column and note number 1.
    for (int i = 0; i < students; ++i) {
        core::StudentRecord r(columns);
        r.setName("Student " + std::to_string(i));
        r.setId("ID-" + std::to_string(100 + i));
        r.setSection(i % 2 ? "2" : "1");
        r.setScore(0, std::to_string(12 + i));
        r.setScore(1, i % 3 ? "B+" : "A");
        if (i % 2) r.setScore(columns - 1, "  x");
        if (i == 1) r.setNoteNumber(1);
        book.roster.appendRow(r.bytes());
    }
    return book;
}

std::string oldFile()
{
    std::string file = "200\r\n3\r\n1 100.0\r\n0\r\n4.25  4.0 3.75\r\n3.25 3.0 2.75\r\n2.25 2.0 1.75\r\n"
                       "1.25 1.0 0.75\r\n0.0 \r\n1  0\r\n";
    // The std::string wrapper is needed because the conditional yields a plain char pointer, which
    // cannot be added to another literal.
    for (int k = 0; k < 24; ++k) file += (k == 0 ? "Test 1       9/14/91  Num 0 1.0 50.0" : "                      Num 0 1.0 100.0") + std::string("\r\n");
    for (int s = 0; s < 3; ++s) {
        // A row is 238 blanks: 70 leading characters, then 24 fields of 7. Each replacement is as
        // long as the span it covers, so later offsets hold; a two-digit s would shift them.
        std::string line(70 + 7 * 24, ' ');
        line.replace(10, 6, "Name " + std::to_string(s));
        line.replace(65, 4, s == 1 ? "  1f" : "   0");
        line.replace(70, 2, "4" + std::to_string(s));
        file += line + "\r\n";
    }
    return file;
}

// Binary mode keeps CR LF pairs intact. A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::string scratch = (out / "scratch.tql").string();

    platform::PosixFileSystem posix;
    platform::FileSystem files(posix);
    platform::FixedClock clock;
    platform::NoDrives drives;
    core::SilentPrompter prompter;
    core::BookIo io{files, clock, drives, prompter};

    // The book is taken by value, so writing works on a copy. Each call reuses the scratch file,
    // so its bytes are read back before the next write.
    auto written = [&](core::ClassBook book) {
        if (core::writeGradebook(io, book) != 1) std::exit(1);
        return readAll(scratch);
    };
    const std::string plain = written(smallBook(30, 4, scratch));
    const std::string wide = written(smallBook(60, 7, scratch));
    core::ClassBook secret = smallBook(30, 3, scratch);
    secret.cipher.turnOn("SECRET");
    const std::string enciphered = written(secret);
    core::ClassBook names = smallBook(30, 3, scratch);
    if (core::writeNamesOnly(io, names, scratch) != 1) return 1;
    const std::string namesOnly = readAll(scratch);
    std::filesystem::remove(scratch);

    // The literal is split because E is a hex digit: joined, \x07E would be read as the single
    // character 0x7E.
    const std::string end = "\x07" "END\r\n";
    struct Seed {
        const char* name;
        char answers;
        std::string file;
    };
    // Damaged seeds are cut from plain by position: no-end-marker drops its last 6 bytes, and
    // short-settings deletes the three characters before a CR LF. If " 30" were not found there,
    // replace would throw.
    const std::vector<Seed> seeds = {
        {"plain", 0, plain},
        {"wide", 0, wide},
        {"enciphered", kPassword, enciphered},
        {"enciphered-cancelled", 0, enciphered},
        {"names-only", 0, namesOnly},
        {"old", kConvert, oldFile()},
        {"old-declined", 0, oldFile()},
        {"truncated", 0, plain.substr(0, plain.size() * 2 / 3)},
        {"no-end-marker", 0, plain.substr(0, plain.size() - end.size())},
        {"short-settings", 0, std::string(plain).replace(plain.find(" 30\r\n"), 3, "")},
        {"wrong-version", 0, "301" + plain.substr(3)},
    };
    for (const auto& seed : seeds) {
        std::ofstream file(out / seed.name, std::ios::binary | std::ios::trunc);
        // The char goes out as one raw byte, so 0 becomes a NUL and not the digit.
        file << seed.answers << seed.file;
    }
    return 0;
}
