// Any bytes as a note file, then a run of note operations on it: sync, load,
// save, delete, protection turned on and off. Every operation must end in one
// of its results, never a crash, and the file must keep what was saved in it:
// a note saved loads back as saved (after any syncs and other saves), a
// deleted note is not found, and every rewrite leaves the file as it was
// before as NAME.bkn.
//
// Input: a byte of flags (bit 0: protection on at the start; bit 1: yes to
// "Create new note file?"), a byte n, n bytes of operations, then the note
// file's bytes. An operation byte: bits 0-2 the kind (0 sync, 1 load, 2 save,
// 3 delete, 4 protection on or off, then a sync), bits 3-7 the note number's
// index in kNumbers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "fuzz_check.hpp"
#include "memory_files.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"

namespace {

using namespace tql;

constexpr int kNumbers[] = {0, 1, 2, 3, 7, 44, 300, 3000, 1, 2, 0, 5, 12, 65535, 30, 31,
                            0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 300, 44, 2, 1};

class AnsweringPrompter final : public core::Prompter {
public:
    explicit AnsweringPrompter(bool yes) : yes_(yes) {}
    void message(std::string_view, std::string_view) override {}
    int askYesNo(std::string_view, std::string_view) override { return yes_ ? 1 : 0; }
    bool askPassword(std::uint16_t, core::CipherState&) override { return false; }
    void status(std::string_view, core::StatusKind) override {}
    void alertTone() override {}
    bool floppyReady(char) override { return true; }

private:
    bool yes_;
};

using tql::fuzzing::check;

// A text for note number `number` at step `step`: line ends, the separator and
// Ctrl-Z among its bytes now and then, some long.
std::string textFor(int number, std::size_t step)
{
    std::string text = "note " + std::to_string(number) + " at " + std::to_string(step);
    if (step % 3 == 0) text += "\nsecond line";
    if (step % 5 == 0) text += std::string("with \x0F separator and \x1A end");
    if (step % 16 == 7) text += std::string(number == 0 ? 25000 : 9000, 'w');
    return text;
}

// What loadNote gives back of a saved text: cut to the capacity less one,
// the separator and Ctrl-Z as blanks.
std::string asStored(std::string text, std::size_t capacity)
{
    if (text.size() > capacity - 1) text.resize(capacity - 1);
    for (char& c : text)
        if (c == 0x0F || c == 0x1A) c = ' ';
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t count = std::min<std::size_t>(data[1], size - 2);
    const std::uint8_t* ops = data + 2;
    const std::string initial(reinterpret_cast<const char*>(ops + count), size - 2 - count);

    fuzzing::MemoryFileSystem raw;
    raw.put("class.tqn", initial);
    platform::FileSystem files(raw);
    platform::FixedClock clock;
    platform::NoDrives drives;
    AnsweringPrompter prompter(flags & 2);
    core::BookIo io{files, clock, drives, prompter};

    core::ClassBook book;
    book.bookFile.path = "class.tql";
    book.bookFile.notePath = "class.tqn";
    book.clearRoster();
    if (flags & 1) book.cipher.turnOn("SECRET");
    core::NoteFile notes(io, book);

    std::map<int, std::string> saved;  // what each note must load as; "" + deleted: not found
    std::map<int, bool> deleted;
    for (std::size_t step = 0; step < count; ++step) {
        const int kind = ops[step] & 7;
        const int number = kNumbers[ops[step] >> 3];
        const std::size_t capacity = number == 0 ? core::note::kClassLimit : core::note::kStudentLimit;
        const std::string before = raw.get("class.tqn");
        switch (kind) {
        case 0:
        case 5: {
            const int r = notes.syncNoteFile();
            check(r >= -1 && r <= 1, "sync gives -1, 0 or 1");
            if (r == 1) {
                // Read in text mode, as the note file is: CRs before the marker drop out.
                const std::string now = raw.get("class.tqn");
                const std::size_t first = now.find_first_not_of('\r');
                check(first != std::string::npos && now[first] == (book.cipher.isOn() ? 0x1E : 0x1F),
                      "a synced file has the marker");
            }
            break;
        }
        case 1:
        case 6: {
            std::string text;
            const int r = notes.loadNote(number, capacity, text);
            check(r >= -1 && r <= 1, "load gives -1, 0 or 1");
            check(text.size() <= capacity, "a loaded text fits its capacity");
            break;
        }
        case 2:
        case 7: {
            if (number == 65535) break;  // not a note number of a row
            const std::string text = textFor(number, step);
            // A save also saves the gradebook, which brings the note file in
            // line with the protection: a second rewrite, whose backup is then
            // the file between the two.
            const std::size_t first = before.find_first_not_of('\r');
            const char wanted = book.cipher.isOn() ? 0x1E : 0x1F;
            const bool inLine = first != std::string::npos && before[first] == wanted;
            const int r = notes.saveNote(number, "<Fuzz#>", text, capacity);
            check(r == 1 || r == -1, "save gives 1 or -1");
            if (r == 1) {
                saved[number] = asStored(text, capacity);
                deleted[number] = false;
                if (inLine) check(raw.get("class.bkn") == before, "the backup is the file before the save");
            }
            break;
        }
        case 3: {
            if (number == 0) break;  // the class note is never deleted
            const int r = notes.deleteNote(number);
            check(r == 1 || r == -1, "delete gives 1 or -1");
            if (r == 1) {
                deleted[number] = true;
                check(raw.get("class.bkn") == before, "the backup is the file before the delete");
            }
            break;
        }
        case 4: {
            if (book.cipher.isOn()) book.cipher.turnOff();
            else book.cipher.turnOn("SECRET");
            notes.syncNoteFile();
            break;
        }
        }
        // Everything saved so far is still there, as saved.
        for (const auto& [n, text] : saved) {
            std::string back;
            const int r = notes.loadNote(n, n == 0 ? core::note::kClassLimit : core::note::kStudentLimit, back);
            if (deleted[n] && n != 0) {
                check(r == -1, "a deleted note is not found");
            } else {
                check(r == 1, "a saved note is found");
                check(back == text, "a saved note loads as saved");
            }
        }
    }
    return 0;
}
