/*
 * Runs one import from the main screen to the closing message. runImport goes round the main
 * screen until one pair of names passes each check; a failed check is reported and leads back to
 * the names. The gradebook's lock is taken before the first look at whether the file exists and is
 * held through editing and writing, so each path back to the main screen after that must release
 * it. importInto then alternates between editor and writer until the records are written or the
 * user cancels.
 */
#include "import/import_program.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/prompter.hpp"
#include "import/gradebook_output.hpp"
#include "import/import_screens.hpp"
#include "import/text_import.hpp"
#include "platform/files.hpp"
#include "tui/boxes.hpp"
#include "tui/session.hpp"

namespace tql::import {

namespace {

// core's messages (the record file's) and the import's own errors in the
// import's message box.
class ScreenPrompter final : public core::Prompter {
public:
    explicit ScreenPrompter(ImportScreens& screens) : screens_(screens) {}
    void message(std::string_view line1, std::string_view line2) override
    {
        screens_.messageBox(line1);
        if (!line2.empty()) screens_.messageBox(line2);
    }
    int askYesNo(std::string_view line1, std::string_view line2) override
    {
        return tui::yesNoBox(screens_.tui(), line1, line2);
    }
    // Answers at once without showing a box, and leaves the cipher state untouched.
    bool askPassword(std::uint16_t, core::CipherState&) override { return false; }
    void status(std::string_view, core::StatusKind) override {}
    void alertTone() override { screens_.tui().alertTone(); }
    bool floppyReady(char) override { return true; }

private:
    ImportScreens& screens_;
};

// The class list as read: nothing when it could not be opened.
struct TextFile {
    // Once this is set, bytes holds only the part read so far.
    bool tooBig = false;
    // The bytes read before the error are kept, and importInto goes on with them after reporting
    // it.
    bool readError = false;
    std::string bytes;
};

std::optional<TextFile> openTextFile(platform::FileSystem& files, std::string_view name)
{
    // On POSIX systems a directory can be opened for reading, so it is turned away before the
    // open.
    if (name.empty() || files.isDirectory(name)) return std::nullopt;
    std::optional<platform::File> file = files.open(name, platform::OpenMode::Read);
    if (!file) return std::nullopt;
    TextFile text;
    char block[16384];
    // The size is tested after each block, so a huge file is given up at most one block past the
    // limit instead of being read whole.
    while (!text.tooBig) {
        const long n = file->read(block, sizeof block);
        if (n < 0) text.readError = true;
        if (n <= 0) break;
        text.bytes.append(block, static_cast<std::size_t>(n));
        text.tooBig = textFileTooBig(text.bytes.size());
    }
    return text;
}

// The editing buffer, taken from the import's heap for as long as the text is
// edited; the class list is read into it.
class EditingBuffer {
public:
    EditingBuffer(ImportHeap& heap, std::size_t bytes) : heap_(heap), size_(bytes)
    {
        block_ = static_cast<char*>(TQL_ALLOCATE(heap_, bytes, tag::kEditingBuffer));
    }
    ~EditingBuffer()
    {
        if (block_) TQL_RELEASE(heap_, block_);
    }
    EditingBuffer(const EditingBuffer&) = delete;
    EditingBuffer& operator=(const EditingBuffer&) = delete;

    bool taken() const { return block_ != nullptr; }
    // Callers must ask taken() first, since a null block would be written to here. Bytes beyond
    // the buffer's size are cut off, and the view returned is good only while this object lives.
    std::string_view fill(std::string_view bytes)
    {
        const std::size_t n = std::min(bytes.size(), size_);
        std::memcpy(block_, bytes.data(), n);
        return {block_, n};
    }

private:
    ImportHeap& heap_;
    std::size_t size_;
    char* block_ = nullptr;
};

// The import once the names are settled, the text read and the gradebook
// checked: the editing, and on Do it the writing.
void importInto(ImportServices& s, ImportScreens& screens, core::Prompter& prompter, const TextFile& text,
                const std::string& bookName, Target target)
{
    EditingBuffer buffer(s.heap, editingBufferBytes(text.bytes.size()));
    if (!buffer.taken()) {
        prompter.error(core::Error::NotEnoughMemory);
        return;
    }
    const std::string_view bytes = buffer.fill(text.bytes);
    if (text.readError) prompter.error(core::Error::FileReadError);
    EditingText editing = editingTextOf(bytes);

    // The records are built anew on each round, because the user may have changed the text or the
    // marker line since the last one.
    for (;;) {
        if (screens.editorScreen(editing) != kDoIt) break;
        const std::vector<ImportedRecord> records = recordsToWrite(editing.text);
        const int written = writeStudents(s.files, s.drives, prompter, bookName, target, records);
        // Refused (too many students): back to the editor, where lines can go.
        if (written == 0) continue;
        // Only a result of 1 leads to the note file. If that cannot be made, the error is shown
        // and the import still ends, with the students already written.
        if (written == 1 && makeNoteFile(s.files, notePathOf(bookName), target) < 0)
            prompter.error(core::Error::CantCreateFile);
        break;
    }
    screens.closeEditor();
}

}  // namespace

int runImport(ImportServices& s)
{
    s.tui.setInsertMode(true);
    ImportScreens screens(s.tui);
    ScreenPrompter prompter(screens);
    GradebookLock lock(s.files, s.clock);
    std::string textName, bookName;

    while (screens.mainScreen(textName, bookName)) {
        if (!isGradebookName(bookName)) {
            prompter.error(core::Error::WrongExtension);
            continue;
        }
        // The field starts as ".tql", so pressing Enter with nothing typed in front leaves an
        // extension and no name.
        if (!hasBaseName(bookName)) {
            prompter.error(core::Error::InvalidFilename);
            continue;
        }
        const std::optional<TextFile> text = openTextFile(s.files, textName);
        if (!text) {
            prompter.error(core::Error::UnableToOpenText);
            continue;
        }
        if (text->tooBig) {
            prompter.error(core::Error::TextTooBig);
            continue;
        }
        if (GradebookLock::InUse inUse; !lock.take(bookName, &inUse)) {
            prompter.report(core::Error::FileInUse, {inUse.who});
            continue;
        }
        Target target = Target::NewFile;
        if (s.files.exists(bookName)) {
            // Cancel (3) and Esc (0) both fail this test and lead back to the names.
            const int choice = screens.existsBox();
            if (choice != kAppend && choice != kOverwrite) {
                lock.release();
                continue;
            }
            target = choice == kAppend ? Target::Append : Target::Overwrite;
        }
        const TargetCheck check = checkTarget(s.files, bookName, target);
        if (check.refusal != core::Error::None) {
            // Released before the message, so the gradebook is not held while the box waits for
            // the user.
            lock.release();
            prompter.error(check.refusal);
            continue;
        }
        importInto(s, screens, prompter, *text, bookName, target);
        // One import per run: this is reached after a Cancel in the editor or a lack of memory
        // too.
        break;
    }
    // Also reached after Esc on the main screen, when no lock is held, so release must accept
    // that.
    lock.release();
    screens.messageBox(kThankYou);
    return 0;
}

}  // namespace tql::import
