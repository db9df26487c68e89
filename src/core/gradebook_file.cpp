#include "core/gradebook_file.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "core/gradebook_records.hpp"
#include "core/number_scanner.hpp"
#include "core/prompter.hpp"
#include "core/record_file.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace tql::core {

namespace {

constexpr std::size_t kReadLine = 400;

// ------------------------------------------------------------------ writing

// The score columns a save writes: 1 + the last column in which any student has
// a cell that is not blank, 0 when none has.
int columnsInUseWidth(const RosterGrid& roster)
{
    int width = 0;
    for (int i = 0, n = std::max(0, roster.count()); i < n; ++i) {
        auto row = roster.row(i);
        for (int k = roster.columns() - 1; k >= width; --k) {
            if (fieldText(row, record::score(k)).find_first_not_of(' ') != std::string_view::npos) {
                width = k + 1;
                break;
            }
        }
    }
    return width;
}

// ------------------------------------------------------------------ reading

std::int16_t validMethod(long long method)
{
    return method >= WeightedAverage && method <= GradepointAverage ? static_cast<std::int16_t>(method)
                                                                     : std::int16_t{TotalPoints};
}

// One line as read: the bytes before its line end; positions past the end read as NUL.
struct Line {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    std::string_view text(std::size_t from, std::size_t count) const
    {
        if (from >= size) return {};
        return {reinterpret_cast<const char*>(data) + from, std::min(count, size - from)};
    }
    std::string_view rest(std::size_t from) const { return text(from, size); }
    bool isEndMarker() const { return size >= 2 && data[0] == kEndMarker[0] && data[1] == kEndMarker[1]; }
};

class Reader {
public:
    Reader(BookIo& io, ClassBook& book, RecordFile& file, ReadMode mode)
        : io_(io), book_(book), file_(file), mode_(mode), line_(kReadLine)
    {
    }

    int run();

private:
    bool read(std::size_t limit, Line& out) { return read(line_, limit, out); }
    bool read(std::vector<std::uint8_t>& buffer, std::size_t limit, Line& out)
    {
        if (file_.readRecord(buffer, limit) != 1) return false;
        out.data = buffer.data();
        out.size = file_.lastLength();
        if (out.size > 0 && out.data[out.size - 1] == '\n') --out.size;
        return true;
    }

    int version300(const Line& first);
    int version200();
    int finish();

    BookIo& io_;
    ClassBook& book_;
    RecordFile& file_;
    ReadMode mode_;
    std::vector<std::uint8_t> line_;
    // The file ended where it says it ends (its last end marker, or all the
    // students an old file counts): a file cut short is no backup.
    bool whole_ = false;
};

int Reader::run()
{
    Line first;
    if (!read(30, first)) return -1;
    long long version = 0;
    NumberScanner scan(first.rest(0));
    if (scan.integer(version) && version == kOldGradebookVersion) return version200();
    if (version != kGradebookVersion) {
        io_.prompter.error(Error::WrongVersion);
        return -1;
    }
    return version300(first);
}

int Reader::version300(const Line& first)
{
    ClassBook& book = book_;
    NumberScanner head(first.rest(0));
    long long version = 0, stamp = 0, enciphered = 0, check = 0;
    int values = 0;
    if (head.integer(version)) ++values;
    if (values == 1 && head.integer(stamp)) ++values;
    if (values == 2 && head.integer(enciphered)) ++values;
    if (values == 3 && head.integer(check)) ++values;
    if (values == 4) {
        book.bookFile.stamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(stamp));
        if (enciphered != 0) {
            if (!io_.prompter.askPassword(static_cast<std::uint16_t>(check), book.cipher)) return -1;
        } else {
            book.cipher.turnOff();
        }
    } else if (values == 1) {
        book.cipher.turnOff();
        book.bookFile.stamp = static_cast<std::int32_t>(io_.clock.now());
    } else {
        io_.prompter.error(Error::DamagedHead);
        return -1;
    }

    Line line;
    long long method = 0, layout = 0, reserved = 0, columns = 0;
    double scale = 0;
    int settings = 0;
    if (read(380, line)) {
        NumberScanner s(line.rest(0));
        if (s.integer(method)) ++settings;
        if (settings == 1 && s.real(scale)) ++settings;
        if (settings == 2 && s.integer(layout)) ++settings;
        if (settings == 3 && s.integer(reserved)) ++settings;
        if (settings == 4 && s.integer(columns)) ++settings;
    }
    // No tql writes a count below 1: such a line is as damaged as a short one,
    // and the widest book keeps every score the records may hold.
    if (settings < 5 || columns < 1) {
        io_.prompter.error(Error::ProbableCorruption);
        method = TotalPoints;
        scale = 100.0;
        layout = ScoreGrid;
        columns = kMaxColumns;
    }
    columns = std::min<long long>(columns, kMaxColumns);
    if (!book.setColumnCount(static_cast<int>(columns))) return -1;
    // A method no tql writes is unreadable: Total Points, which is also what
    // the averaging would fall back on, so that shown and used agree.
    book.settings.method = validMethod(method);
    book.settings.averageScale = scale;
    book.settings.defaultLayout = static_cast<std::int16_t>(layout);
    book.markChanged();

    if (!read(30, line)) return -1;
    long long top = 0;
    if (NumberScanner(line.rest(0)).integer(top)) book.letterGrades.topGradeIsAPlus = static_cast<std::int16_t>(top);
    for (float& points : book.letterGrades.points) {
        if (!read(30, line)) return -1;
        NumberScanner(line.rest(0)).real(points);
    }

    // setColumnCount left every descriptor at its defaults.
    const int n = book.columnCount();
    while (read(80, line) && !line.isEndMarker()) {
        long long index = 0;
        if (!NumberScanner(line.rest(0)).integer(index)) break;
        if (index < 0 || index >= n) continue;
        ScoreInfo& info = book.columns()[static_cast<std::size_t>(index)];
        auto text = [&](RecordField f) { return std::string(cString(line.text(f.offset, f.size - 1))); };
        info.title = text(scoreinfo::kTitle);
        info.date = text(scoreinfo::kDate);
        info.type = text(scoreinfo::kType);
        NumberScanner numbers(line.rest(scoreinfo::kNumbers));
        long long drop = 0;
        if (numbers.integer(drop)) {
            info.drop = static_cast<std::int16_t>(drop);
            if (numbers.real(info.weight)) numbers.real(info.points);
        }
    }

    const std::size_t rowLength = record::rowLength(n);
    std::vector<std::uint8_t> buffer(rowLength + 8);
    for (int i = 0;; ++i) {
        if (!read(buffer, rowLength + 6, line)) break;
        if (line.isEndMarker()) {
            whole_ = true;
            break;
        }
        if (i == kMaxStudents) {
            whole_ = true;
            // The rest is not read; the first save over the file would drop it.
            book.bookFile.partlyRead = true;
            io_.prompter.error(Error::StudentsNotAllRead);
            break;
        }
        // The record over a blank row: what it does not reach stays blank.
        const std::size_t size = std::min(line.size, rowLength);
        book.cipher.decipher({buffer.data(), size});
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(size), buffer.end(), 0);
        if (size <= record::kNoteNumber.offset) buffer[record::kNoteNumber.offset] = '0';
        buffer[0] = 0;  // the spare byte
        if (book.roster.appendRow(buffer) != 1) break;
        // Cells past the record are empty already; only what it held needs normalising.
        const int cells = size <= record::kFixedBytes
                              ? 0
                              : static_cast<int>((size - record::kFixedBytes + record::kScoreBytes - 1) / record::kScoreBytes);
        normalizeRow(book.roster.mutableRow(book.roster.count() - 1).first(record::rowLength(std::min(cells, n))));
    }
    return finish();
}

int Reader::version200()
{
    ClassBook& book = book_;
    if (mode_ != ReadMode::Inspect) {
        if (io_.prompter.askYesNo("Convert old file to v.4 format?") != 1) return -1;
        if (copyWithExtension(io_, book.bookFile, ".tq2") != 1) return -1;
        io_.prompter.message(format("Old file saved as %s.tq2", baseName(book.bookFile.path).c_str()));
    }

    constexpr int kOldColumns = 24;
    if (!book.setColumnCount(30)) return -1;

    // A value that does not read keeps the one in place, and so does a line
    // that cannot be read at all.
    Line line;
    long long students = 0;
    if (read(80, line)) NumberScanner(line.rest(0)).integer(students);
    if (read(80, line)) {
        NumberScanner s(line.rest(0));
        long long method = 0;
        if (s.integer(method)) {
            book.settings.method = validMethod(method);
            s.real(book.settings.averageScale);
        }
    }
    if (read(80, line)) {
        long long top = 0;
        if (NumberScanner(line.rest(0)).integer(top)) book.letterGrades.topGradeIsAPlus = static_cast<std::int16_t>(top);
    }
    auto& points = book.letterGrades.points;
    for (std::size_t group = 0; group < 4; ++group) {
        if (!read(80, line)) continue;
        NumberScanner s(line.rest(0));
        for (std::size_t j = 0; j < 3 && s.real(points[group * 3 + j]); ++j) {
        }
    }
    if (read(60, line)) NumberScanner(line.rest(0)).real(points[12]);
    if (read(80, line)) {
        long long layout = 0;
        if (NumberScanner(line.rest(0)).integer(layout)) book.settings.defaultLayout = static_cast<std::int16_t>(layout);
    }
    book.markChanged();

    for (int k = 0; k < kOldColumns; ++k) {
        if (!read(80, line)) break;
        ScoreInfo& info = book.columns()[static_cast<std::size_t>(k)];
        info.title = cString(line.text(0, 12));
        info.date = cString(line.text(13, 8));
        info.type = cString(line.text(22, 3));
        NumberScanner numbers(line.rest(25));
        long long drop = 0;
        if (numbers.integer(drop)) {
            info.drop = static_cast<std::int16_t>(drop);
            if (numbers.real(info.weight)) numbers.real(info.points);
        }
    }

    StudentRecord row(book.columnCount());
    // Old fields end at a NUL and are filled out with blanks to their width.
    auto field = [&](std::size_t from, std::size_t width) {
        std::string text(cString(line.text(from, width)));
        text.resize(width, ' ');
        return text;
    };
    whole_ = true;
    for (long long s = 0; s < students; ++s) {
        if (!read(300, line)) {
            whole_ = false;
            break;
        }
        blankRow(row.bytes());
        row.setAverage(field(0, 6));
        row.setGrade(field(7, 2));
        row.setName(field(10, 25));
        row.setId(field(36, 25));
        row.setSection(field(62, 2));
        long long note = 0;
        if (NumberScanner(field(65, 4)).hex(note)) row.setNoteNumber(static_cast<int>(std::clamp<long long>(note, -1, 10000)));
        for (int k = 0; k < kOldColumns; ++k) row.setScore(k, field(70 + 7 * static_cast<std::size_t>(k), 6));
        row.normalize();
        if (book.roster.appendRow(row.bytes()) != 1) break;
    }
    return finish();
}

int Reader::finish()
{
    // What was read before a disk error is part of a class: saved, it would
    // take the whole class's place.
    if (file_.readError()) return -1;
    file_.close();
    // A backup that cannot be made is reported; the book is loaded all the same.
    if (mode_ == ReadMode::Open && whole_) copyWithExtension(io_, book_.bookFile, ".bkh");
    book_.changed = 0;
    return 1;
}

}  // namespace

// ------------------------------------------------------------------ public

namespace {

// Before a save over the book's own file: 1 to go on, 0 when the user would
// rather not.
int confirmOverwrite(BookIo& io, ClassBook& book)
{
    BookFile& file = book.bookFile;
    if (file.onDisk) {
        // Written by someone else since: saving would lose their work.
        const platform::FileIdentity now = io.files.identity(file.path);
        if (now.exists && now != *file.onDisk &&
            io.prompter.askYesNoDefaultNo("File changed on disk since", "it was loaded. Overwrite?") != 1)
            return 0;
    }
    if (file.partlyRead) {
        if (io.prompter.askYesNoDefaultNo("The students after the first 2000", "will be lost. Overwrite?") != 1)
            return 0;
        file.partlyRead = false;
    }
    return 1;
}

// A save that did not complete, written in place: the whole copy it kept.
void tellSafetyCopy(BookIo& io, const RecordFile& file)
{
    if (!file.safetyCopy().empty())
        io.prompter.message("The old file is kept as", shortPath(file.safetyCopy(), 36));
}

int writeGradebookOnce(BookIo& io, ClassBook& book, bool& writeAgain)
{
    RecordFile file(io.files, io.drives, io.prompter);
    try {
        GradebookRecords records(file);
        const int width = columnsInUseWidth(book.roster);
        const std::size_t written = record::rowLength(width);
        std::vector<std::uint8_t> row(book.roster.rowLength());

        if (file.open(book.bookFile.path, RecordFile::Mode::Write, {.newPermissions = book.bookFile.permissions}) != 1)
            return -1;
        records.writeHead(headOf(book));
        for (std::size_t k = 0; k < book.columns().size() && k < static_cast<std::size_t>(kMaxColumns); ++k)
            if (!book.columns()[k].atDefaults()) records.writeScoreInfo(static_cast<int>(k), book.columns()[k]);
        records.writeEndMarker();
        records.writeStudentHeading();
        for (int i = 0, n = std::max(0, book.roster.count()); i < n && !file.failed(); ++i) {
            auto source = book.roster.row(i);
            std::copy_n(source.begin(), written, row.begin());
            std::span<std::uint8_t> out(row.data(), written);
            normalizeRow(out);
            // A record never starts like a heading or an end marker.
            out[0] = 0;
            book.cipher.encipher(out);
            records.writeStudent(out);
        }
        records.writeEndMarker();
        file.flush();
        // Before the new file takes the old one's place: a journal of unsaved
        // changes notes what it is about to be.
        if (!file.failed()) book.tellSaving(book.bookFile.path, file.writtenHash());
        if (file.failed() || file.close() != 1) {
            file.forceClose();
            writeAgain = file.rewriteRequested();
            if (writeAgain || file.accessRefused()) return -1;
            io.prompter.error(Error::DiskErrorNotSaved);
            tellSafetyCopy(io, file);
            return -1;
        }
        book.changed = 0;
        book.tellSaved(book.bookFile.path);
        return 1;
    } catch (const std::bad_alloc&) {
        file.forceClose();
        io.prompter.error(Error::MemoryErrorNotSaved);
        tellSafetyCopy(io, file);
        return -1;
    }
}

}  // namespace

int writeGradebook(BookIo& io, ClassBook& book)
{
    try {
        if (confirmOverwrite(io, book) != 1) return 0;
    } catch (const std::bad_alloc&) {
        io.prompter.error(Error::MemoryErrorNotSaved);
        return -1;
    }
    for (;;) {
        bool writeAgain = false;
        const int written = writeGradebookOnce(io, book, writeAgain);
        if (writeAgain) continue;
        try {
            if (written == 1) book.bookFile.onDisk = io.files.identity(book.bookFile.path);
        } catch (const std::bad_alloc&) {
            // Not known now: the old one would make the next save ask for nothing.
            book.bookFile.onDisk.reset();
        }
        return written;
    }
}

int readGradebook(BookIo& io, ClassBook& book, ReadMode mode)
{
    RecordFile file(io.files, io.drives, io.prompter);
    try {
        io.prompter.status("Loading file...", StatusKind::Progress);
        // Taken before the file is opened: a file replaced meanwhile then
        // shows as changed at the next save, never the other way round.
        const std::optional<platform::RawStat> st = io.files.status(book.bookFile.path);
        book.bookFile.onDisk = st ? platform::FileIdentity::of(*st) : platform::FileIdentity{};
        if (st) book.bookFile.permissions = st->permissions & 0777u;
        book.bookFile.partlyRead = false;
        if (file.open(book.bookFile.path, RecordFile::Mode::Read) != 1) return 0;
        Reader reader(io, book, file, mode);
        if (reader.run() == 1) return 1;
    } catch (const std::bad_alloc&) {
    }
    file.forceClose();
    return -1;
}

int writeNamesOnly(BookIo& io, const ClassBook& book, std::string_view path)
{
    RecordFile file(io.files, io.drives, io.prompter);
    try {
        GradebookRecords records(file);
        StudentRecord names(0);
        if (file.open(path, RecordFile::Mode::Write, {.newPermissions = book.bookFile.permissions}) != 1) {
            io.prompter.error(Error::UnableToCreateFile);
            return -1;
        }
        FileHead head = headOf(book);
        head.versionOnly = true;
        head.settings.averageScale = 100.0;
        records.writeHead(head);
        records.writeEndMarker();
        records.writeStudentHeading();
        for (int i = 0, n = std::max(0, book.roster.count()); i < n && !file.failed(); ++i) {
            auto source = book.roster.row(i);
            std::copy_n(source.begin(), record::kFixedBytes, names.bytes().begin());
            names.normalize();
            names.setAverage("");
            names.setGrade("");
            setFieldText(names.bytes(), record::kNoteNumber, "0");
            names.bytes()[0] = 0;
            records.writeStudent(names.bytes());
        }
        records.writeEndMarker();
        file.flush();
        if (file.failed() || file.close() != 1) {
            file.forceClose();
            if (file.rewriteRequested()) return writeNamesOnly(io, book, path);
            io.prompter.error(Error::DiskErrorNotWritten);
            tellSafetyCopy(io, file);
            return -1;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        file.forceClose();
        io.prompter.error(Error::MemoryErrorNotWritten);
        return -1;
    }
}

bool copyFile(platform::FileSystem& files, std::string_view from, std::string_view to,
              platform::ReplaceOptions options)
{
    // A file is its own copy, under any of its names (a link, a hard link):
    // replacing it from itself could only lose it.
    if (files.sameFile(from, to)) return files.exists(from);
    for (;;) {
        auto source = files.open(from, platform::OpenMode::Read);
        if (!source) return false;
        if (!options.permissions)
            if (auto st = files.status(from)) options.permissions = st->permissions & 0777u;
        auto copy = files.openReplacement(to, options);
        if (!copy) return false;
        // A block at a time: a copy needs no memory beyond the files' own buffers,
        // which matters to the rescue save when memory has run out.
        char block[16384];
        long n;
        while ((n = source->read(block, sizeof block)) > 0)
            if (!copy->write(block, static_cast<std::size_t>(n))) break;
        if (n == 0 && copy->close()) return true;
        copy->discard();
        if (!copy->rewriteRequested()) return false;
    }
}

int copyWithExtension(BookIo& io, const BookFile& file, std::string_view extension)
{
    if (!copyFile(io.files, file.path, companionPath(file.path, extension), {.links = platform::LinkRule::ReplaceLink})) {
        io.prompter.error(Error::NoBackup);
        return -1;
    }
    return 1;
}

namespace {

// Where the name proper starts: after the last directory separator or a drive.
std::size_t nameStart(std::string_view path)
{
    std::size_t start = path.find_last_of("/\\");
    if (start != std::string_view::npos) return start + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

std::string companionPath(std::string_view path, std::string_view extension)
{
    const std::size_t start = nameStart(path);
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || dot < start) dot = path.size();
    std::string_view old = path.substr(dot);
    const bool upper = std::any_of(old.begin(), old.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
                       std::none_of(old.begin(), old.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    std::string result(path.substr(0, dot));
    for (char c : extension) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        result += c;
    }
    return result;
}

std::vector<std::string> filesOfGradebook(std::string_view path)
{
    std::vector<std::string> files{std::string(path)};
    for (std::string_view extension : {".tqn", ".bkh", ".bkn", ".tq2"}) files.push_back(companionPath(path, extension));
    return files;
}

unsigned copyPermissions(const BookFile& file, bool enciphered)
{
    const unsigned bits = file.permissions.value_or(0600u) & 0666u;
    return enciphered ? bits & 0600u : bits;
}

std::string baseName(std::string_view path)
{
    std::string_view name = path.substr(nameStart(path));
    return std::string(name.substr(0, std::min(name.find_last_of('.'), name.size())));
}

}  // namespace tql::core
