#include "core/note_file.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "core/book_files.hpp"
#include "core/change.hpp"
#include "core/classbook.hpp"
#include "core/number_scanner.hpp"
#include "core/prompter.hpp"
#include "core/text.hpp"
#include "platform/files.hpp"

namespace tql::core {

namespace {

constexpr char kCtrlZ = 0x1A;

bool isMarker(char c) { return c == note::kMarkerEnciphered || c == note::kMarkerPlain; }

// One student note as found after a separator. The views point into the
// text the image was parsed from.
struct NoteEntry {
    std::string_view lead;  // the bytes before the text: line end and header line, as found
    bool numbered = false;  // the header gave a number
    long number = 0;
    std::string_view label;
    std::string_view text;
    bool terminated = false;  // a separator follows the text
};

struct NoteImage {
    char marker = 0;  // 0: none
    std::string_view classNote;
    bool classTerminated = false;
    std::vector<NoteEntry> notes;

    bool enciphered() const { return marker == note::kMarkerEnciphered; }
};

// "%d %s" over one header line (which starts with no blank); the rest of the
// line is ignored. The number keeps its first seven digits, as it always has.
void parseHeader(std::string_view line, NoteEntry& e)
{
    NumberScanner header(line, NumberScanner::kShortBound);
    long long n = 0;
    if (!header.integer(n)) return;
    e.numbered = true;
    e.number = static_cast<long>(n);
    std::size_t i = header.position();
    while (i < line.size() && isScanSpace(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !isScanSpace(line[i])) ++i;
    e.label = line.substr(start, i - start);
}

// text is the file as read in text mode; the image points into it.
NoteImage parseNotes(std::string_view text)
{
    NoteImage image;
    std::size_t pos = 0;
    if (!text.empty() && isMarker(text[0])) {
        image.marker = text[0];
        pos = 1;
    }
    std::size_t sep = text.find(note::kSeparator, pos);
    image.classTerminated = sep != std::string_view::npos;
    image.classNote = text.substr(pos, image.classTerminated ? sep - pos : std::string_view::npos);
    if (!image.classTerminated) return image;
    pos = sep + 1;
    while (pos < text.size()) {
        std::size_t end = text.find(note::kSeparator, pos);
        std::string_view segment = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        std::size_t p = 0;
        while (p < segment.size() && isScanSpace(segment[p])) ++p;
        // Nothing but line ends after the last separator: the end of the file.
        if (p == segment.size() && end == std::string_view::npos) break;
        NoteEntry e;
        std::size_t lineEnd = segment.find('\n', p);
        std::size_t textStart = lineEnd == std::string_view::npos ? segment.size() : lineEnd + 1;
        parseHeader(segment.substr(p, (lineEnd == std::string_view::npos ? segment.size() : lineEnd) - p), e);
        e.lead = segment.substr(0, textStart);
        e.text = segment.substr(textStart);
        e.terminated = end != std::string_view::npos;
        image.notes.push_back(e);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return image;
}

// A label goes into a header read back as "%s": it must stay one word on the line.
std::string headerLine(long number, std::string_view label, bool trailingBlank)
{
    std::string word(label);
    for (char& c : word)
        if (isScanSpace(c) || c == note::kSeparator || c == kCtrlZ || c == '\0') c = '_';
    return format(trailingBlank ? "\n%ld %s \n" : "\n%ld %s\n", number, word.c_str());
}

void appendRaw(std::string& out, const NoteEntry& e)
{
    out += e.lead;
    out += e.text;
    if (e.terminated) out += note::kSeparator;
}

void encipherText(std::string& text, const CipherState& cipher)
{
    cipher.encipherFixed(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
}

void decipherText(std::string& text, const CipherState& cipher)
{
    cipher.decipherFixed(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
}

// The file's bytes as they are on disk; nullopt when it cannot be read.
// Text mode: CR dropped, Ctrl-Z ends the file.
std::string fromDisk(std::string_view raw)
{
    raw = raw.substr(0, raw.find(kCtrlZ));
    std::string text;
    text.reserve(raw.size());
    for (std::size_t cr; (cr = raw.find('\r')) != std::string_view::npos; raw.remove_prefix(cr + 1))
        text.append(raw.substr(0, cr));
    text.append(raw);
    return text;
}

// The file as text mode reads it; nullopt when it cannot be read.
std::optional<std::string> readText(platform::FileSystem& files, std::string_view path)
{
    std::optional<std::string> raw = files.readWhole(path);
    if (!raw) return std::nullopt;
    return fromDisk(*raw);
}

std::string toDisk(std::string_view text)
{
    std::string raw;
    raw.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
        raw.append(text.substr(0, lf));
        raw.append("\r\n");
    }
    raw.append(text);
    return raw;
}

// The first byte of the file in text mode, -1 for an empty file (or one that
// fails to read); nullopt when it cannot be opened.
std::optional<int> firstByte(platform::FileSystem& files, std::string_view path)
{
    auto file = files.open(path, platform::OpenMode::Read);
    if (!file) return std::nullopt;
    int c = file->getByte();
    while (c == '\r') c = file->getByte();
    return c == kCtrlZ ? -1 : c;
}

// The bytes take the place of path only when all of them are on the disk.
bool replaceRaw(platform::FileSystem& files, std::string_view path, std::string_view bytes,
                const platform::ReplaceOptions& options = {})
{
    for (;;) {
        auto file = files.openReplacement(path, options);
        if (!file) return false;
        if (file->write(bytes) && file->close()) return true;
        file->discard();
        // A failed sync answered Retry: everything again, into a new file.
        if (!file->rewriteRequested()) return false;
    }
}

// The file's texts deciphered as the marker says and enciphered when the
// cipher is on, under the marker wanted; headers written again in full.
std::string inLineWith(const NoteImage& image, const CipherState& cipher, char wanted)
{
    std::string out(1, wanted);
    std::string scratch;
    auto copyText = [&](std::string_view t) {
        // Whole, however long: a text the editor could not have made is still
        // someone's text.
        scratch.assign(t);
        if (image.enciphered()) decipherText(scratch, cipher);
        if (wanted == note::kMarkerEnciphered) encipherText(scratch, cipher);
        out += scratch;
        out += note::kSeparator;
    };
    copyText(image.classNote);
    for (const NoteEntry& e : image.notes) {
        if (e.numbered) out += headerLine(e.number, e.label, true);
        else out += e.lead;
        copyText(e.text);
    }
    return out;
}

// What a rewrite that fails tells: the backup could not be made, or the new
// note file could not be written.
struct Failure {
    Error backup;
    Error write;
};

}  // namespace

std::string noteLabel(std::string_view name)
{
    name = cString(name);
    std::string label = "<";
    for (std::size_t i = 0; i < 5; ++i) {
        char c = i < name.size() ? name[i] : '\0';
        if (c == ' ')
            label += '_';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            label += c;
        else
            label += '#';
    }
    label += '>';
    return label;
}

std::string emptyNoteFile(bool enciphered)
{
    return {enciphered ? note::kMarkerEnciphered : note::kMarkerPlain, note::kSeparator};
}

bool NoteFile::createEmpty(platform::FileSystem& files, std::string_view path, bool enciphered,
                           std::optional<unsigned> permissions)
{
    return replaceRaw(files, path, emptyNoteFile(enciphered), {.newPermissions = permissions});
}

bool NoteFile::encipherCopy(platform::FileSystem& files, std::string_view path, const CipherState& cipher)
{
    try {
        const std::optional<std::string> text = readText(files, path);
        if (!text) return false;
        if (!text->empty() && (*text)[0] == note::kMarkerEnciphered) return true;
        return replaceRaw(files, path, toDisk(inLineWith(parseNotes(*text), cipher, note::kMarkerEnciphered)));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// Copies the note file to NAME.bkn, then writes the note file anew from what
// transform makes of it. The old note file stays in place until the new one
// is complete, so the backup and the note file are never both short.
template <class Transform>
int rewriteNoteFile(BookIo& io, const std::string& notePath, const Failure& failure, Transform&& transform)
{
    std::optional<std::string> raw = io.files.readWhole(notePath);
    // The backup is as private as the notes it copies.
    std::optional<unsigned> permissions;
    if (auto st = io.files.status(notePath)) permissions = st->permissions & 0777u;
    if (!raw || !replaceRaw(io.files, companionPath(notePath, ".bkn"), *raw,
                              {.links = platform::LinkRule::ReplaceLink, .permissions = permissions})) {
        io.prompter.error(failure.backup);
        return -1;
    }
    const std::string text = fromDisk(*raw);
    if (!replaceRaw(io.files, notePath, toDisk(transform(parseNotes(text))))) {
        io.prompter.error(failure.write);
        return -1;
    }
    return 1;
}

}  // namespace

int NoteFile::syncNoteFile()
{
    const std::string& path = book_.bookFile.notePath;
    try {
        std::optional<int> first = firstByte(io_.files, path);
        if (!first) {
            io_.prompter.error(Error::NoteFileMissing);
            // A file that is there but cannot be read is not offered to be
            // replaced: that would throw its notes away.
            if (io_.files.exists(path)) return -1;
            if (io_.prompter.askYesNo("Create new note file?") != 1) return 0;
            if (!createEmpty(io_.files, path, book_.cipher.isOn(), book_.bookFile.permissions)) {
                io_.prompter.error(Error::CantCreateFile);
                return 0;
            }
            // The old notes are gone: no row may point into the new file.
            const RosterGrid& roster = book_.roster;
            ChangeBuilder cleared(book_, "Note numbers cleared");
            for (int i = 0; i < roster.count(); ++i)
                if (roster.getNoteNumber(i) != 0) cleared.setNoteNumber(i, 0);
            Change change = cleared.take();
            if (!change.empty()) book_.apply(change);
            return 1;
        }
        const char wanted = book_.cipher.isOn() ? note::kMarkerEnciphered : note::kMarkerPlain;
        if (*first == static_cast<unsigned char>(wanted)) return 1;

        const Failure failure{Error::NoteFileNotSaved, Error::NoteFileNotSaved};
        const CipherState& cipher = book_.cipher;
        return rewriteNoteFile(io_, path, failure,
                               [&](const NoteImage& image) { return inLineWith(image, cipher, wanted); });
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int NoteFile::loadNote(int number, std::size_t capacity, std::string& text)
{
    text.clear();
    try {
        syncNoteFile();
        const std::optional<std::string> all = readText(io_.files, book_.bookFile.notePath);
        if (!all) {
            io_.prompter.error(Error::CantOpenNoteFile);
            return 0;
        }
        NoteImage image = parseNotes(*all);
        std::string_view found = image.classNote;
        if (number != 0) {
            auto e = std::find_if(image.notes.begin(), image.notes.end(),
                                  [&](const NoteEntry& n) { return n.numbered && n.number == number; });
            if (e == image.notes.end()) {
                io_.prompter.error(Error::CantLoadNote);
                return -1;
            }
            found = e->text;
        }
        text.assign(found.substr(0, capacity));
        if (image.enciphered()) decipherText(text, book_.cipher);
        return 1;
    } catch (const std::bad_alloc&) {
        text.clear();
        return -1;
    }
}

int NoteFile::saveNote(int number, std::string_view label, std::string_view text, std::size_t capacity)
{
    if (writeNote(number, label, text, capacity) != 1) return -1;
    // The student's note number reaches the gradebook file with the note.
    saveGradebook(io_, book_);
    return 1;
}

int NoteFile::writeNote(int number, std::string_view label, std::string_view text, std::size_t capacity)
{
    if (number < 0) return -1;
    try {
        // The text as the buffer holds it: up to its NUL, with room for the NUL.
        std::string fresh(cString(text.substr(0, capacity > 0 ? std::min(text.size(), capacity - 1) : 0)));
        // A separator or a Ctrl-Z inside a text would cut the file short for
        // every note after it.
        for (char& c : fresh)
            if (c == note::kSeparator || c == kCtrlZ) c = ' ';

        const CipherState& cipher = book_.cipher;
        auto build = [&](NoteImage image) {
            std::string out;
            if (image.marker) out += image.marker;
            if (image.enciphered()) encipherText(fresh, cipher);
            if (number == 0) {
                out += fresh;
                out += note::kSeparator;
                for (const NoteEntry& e : image.notes) appendRaw(out, e);
                return out;
            }
            out += image.classNote;
            bool lastTerminated = image.classTerminated;
            if (lastTerminated) out += note::kSeparator;
            bool done = false;
            for (const NoteEntry& e : image.notes) {
                if (done) {
                    appendRaw(out, e);
                    continue;
                }
                out += e.numbered ? headerLine(e.number, e.label, true) : e.lead;
                if (e.numbered && e.number == number) {
                    out += fresh;
                    out += note::kSeparator;
                    done = true;
                    continue;
                }
                out += e.text;
                lastTerminated = e.terminated;
                if (lastTerminated) out += note::kSeparator;
            }
            if (!done) {
                if (!lastTerminated) out += note::kSeparator;
                out += headerLine(number, label, true);
                out += fresh;
                out += note::kSeparator;
            }
            return out;
        };
        const Failure failure{Error::NoteBackupNotSaved, Error::NoteNotSaved};
        if (rewriteNoteFile(io_, book_.bookFile.notePath, failure, build) != 1) return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 1;
}

std::optional<std::vector<int>> NoteFile::noteNumbersInFile()
{
    try {
        const std::optional<std::string> text = readText(io_.files, book_.bookFile.notePath);
        if (!text) return std::nullopt;
        std::vector<int> numbers;
        for (const NoteEntry& e : parseNotes(*text).notes)
            if (e.numbered && e.number > 0) numbers.push_back(static_cast<int>(e.number));
        return numbers;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

int NoteFile::deleteNote(int number)
{
    auto build = [&](NoteImage image) {
        std::string out;
        if (image.marker) out += image.marker;
        out += image.classNote;
        if (image.classTerminated) out += note::kSeparator;
        for (const NoteEntry& e : image.notes) {
            out += e.numbered ? headerLine(e.number == number ? 0 : e.number, e.label, false) : e.lead;
            out += e.text;
            if (e.terminated) out += note::kSeparator;
        }
        return out;
    };
    try {
        const Failure failure{Error::NoteBackupNotDeleted, Error::NoteNotDeleted};
        return rewriteNoteFile(io_, book_.bookFile.notePath, failure, build);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int NoteFile::deleteNoteAndSave(int number)
{
    if (deleteNote(number) != 1) return -1;
    saveGradebook(io_, book_);
    return 1;
}

}  // namespace tql::core
