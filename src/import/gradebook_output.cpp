#include "import/gradebook_output.hpp"

#include <optional>

#include "core/file_names.hpp"
#include "core/gradebook_file.hpp"
#include "core/gradebook_records.hpp"
#include "core/journal.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/record_file.hpp"
#include "core/text.hpp"
#include "import/append_target.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"

namespace tql::import {

namespace {

// The old file's bytes the new records go after, and how many students fit.
struct AppendPlan {
    core::Error refusal = core::Error::None;
    std::string kept;
    int fit = 0;
};

// Listens to what tql's reader would tell the user: anything it says (a
// damaged line, a question) is a file tql does not simply load.
class ReaderListener final : public core::Prompter {
public:
    bool spoke = false;
    void message(std::string_view, std::string_view) override { spoke = true; }
    int askYesNo(std::string_view, std::string_view) override
    {
        spoke = true;
        return 0;
    }
    bool askPassword(std::uint16_t, core::CipherState&) override
    {
        spoke = true;
        return false;
    }
    void status(std::string_view, core::StatusKind) override {}
    void alertTone() override {}
    bool floppyReady(char) override { return true; }
};

// The file read by tql's own reader, which must load it without a word and
// find the students the look at its lines counted: else the new records
// could go where tql reads something else, or nothing.
bool readsAsItLooks(platform::FileSystem& files, std::string_view path, const AppendTarget& target)
{
    ReaderListener listener;
    const platform::FixedClock clock;
    const platform::NoDrives drives;
    core::BookIo io{files, clock, drives, listener};
    core::ClassBook book;
    book.bookFile.path = std::string(path);
    return core::readGradebook(io, book, core::ReadMode::Inspect) == 1 && !listener.spoke &&
           !book.bookFile.partlyRead && book.roster.count() == target.students;
}

AppendPlan planAppend(platform::FileSystem& files, std::string_view path)
{
    AppendPlan plan;
    if (!files.isWritable(path)) {
        plan.refusal = core::Error::UnableToCreate;
        return plan;
    }
    std::optional<std::string> bytes = files.readWhole(path);
    if (!bytes) {
        plan.refusal = core::Error::UnableToCreate;
        return plan;
    }
    const AppendTarget target = inspectAppendTarget(*bytes);
    if (target.refusal != core::Error::None) {
        plan.refusal = target.refusal;
        return plan;
    }
    plan.fit = studentsThatFit(target.students);
    if (plan.fit == 0) {
        plan.refusal = core::Error::FileFull;
        return plan;
    }
    if (!readsAsItLooks(files, path, target)) {
        plan.refusal = core::Error::NotAGradebook;
        plan.fit = 0;
        return plan;
    }
    bytes->resize(target.keptBytes);
    plan.kept = std::move(*bytes);
    return plan;
}

// core's file errors as the import tells them: a record file that cannot be
// opened is a gradebook the import cannot create.
class OutputPrompter final : public core::Prompter {
public:
    explicit OutputPrompter(core::Prompter& to) : to_(to) {}
    void message(std::string_view line1, std::string_view line2) override { to_.message(line1, line2); }
    void report(core::Error error, core::ErrorText text) override
    {
        if (error == core::Error::CantOpenFile) to_.error(core::Error::UnableToCreate);
        else to_.report(error, text);
    }
    int askYesNo(std::string_view line1, std::string_view line2) override { return to_.askYesNo(line1, line2); }
    bool askPassword(std::uint16_t stored, core::CipherState& cipher) override
    {
        return to_.askPassword(stored, cipher);
    }
    void status(std::string_view text, core::StatusKind kind) override { to_.status(text, kind); }
    void alertTone() override { to_.alertTone(); }
    bool floppyReady(char drive) override { return to_.floppyReady(drive); }

private:
    core::Prompter& to_;
};

}  // namespace

bool isGradebookName(std::string_view name)
{
    const std::string file = core::fileNameOnly(name);
    const std::size_t dot = file.find_last_of('.');
    return dot != std::string::npos && platform::equalsIgnoringCase(std::string_view(file).substr(dot), ".tql");
}

bool hasBaseName(std::string_view name)
{
    const std::string file = core::fileNameOnly(name);
    return !file.empty() && file.front() != '.';
}

std::string notePathOf(std::string_view gradebookPath) { return core::companionPath(gradebookPath, ".tqn"); }

bool hasUnsavedChanges(platform::FileSystem& files, std::string_view path)
{
    return !core::existingJournal(files, path).empty();
}

TargetCheck checkTarget(platform::FileSystem& files, std::string_view path, Target target)
{
    TargetCheck check;
    if (target != Target::NewFile && hasUnsavedChanges(files, path)) {
        check.refusal = core::Error::UnsavedJournal;
        return check;
    }
    switch (target) {
    case Target::NewFile: {
        // A replacement made and thrown away again: the directory takes a new file.
        std::optional<platform::File> probe = files.openReplacement(path);
        if (!probe) check.refusal = core::Error::UnableToCreate;
        else probe->discard();
        check.fit = studentsThatFit(0);
        break;
    }
    case Target::Overwrite:
        if (!files.isWritable(path)) check.refusal = core::Error::UnableToCreate;
        check.fit = studentsThatFit(0);
        break;
    case Target::Append: {
        AppendPlan plan = planAppend(files, path);
        check.refusal = plan.refusal;
        check.fit = plan.fit;
        break;
    }
    }
    return check;
}

int writeStudents(platform::FileSystem& files, const platform::Drives& drives, core::Prompter& prompter,
                  std::string_view path, Target target, std::span<const ImportedRecord> records)
{
    // The old file is read again: what goes before the new records is what is
    // there now.
    AppendPlan plan;
    if (target != Target::NewFile && hasUnsavedChanges(files, path)) {
        prompter.error(core::Error::UnsavedJournal);
        return 0;
    }
    if (target == Target::Append) {
        plan = planAppend(files, path);
        if (plan.refusal != core::Error::None) {
            prompter.error(plan.refusal);
            return 0;
        }
    } else {
        plan.fit = studentsThatFit(0);
    }
    if (records.size() > static_cast<std::size_t>(plan.fit)) {
        prompter.report(core::Error::TooManyStudents, {tooManyStudentsMessage(plan.fit)});
        return 0;
    }

    OutputPrompter says(prompter);
    core::RecordFile file(files, drives, says);
    if (file.open(path, core::RecordFile::Mode::Write) != 1) return -1;
    core::GradebookRecords out(file);
    if (target == Target::Append) {
        file.writeBytes({reinterpret_cast<const std::uint8_t*>(plan.kept.data()), plan.kept.size()});
    } else {
        out.writeHead(newGradebookHead());
        out.writeEndMarker();
        out.writeStudentHeading();
    }
    for (const ImportedRecord& r : records) out.writeStudent(r);
    out.writeEndMarker();
    // A failure on the way has said so and keeps the old file; close() puts the
    // new one in its place only when everything went.
    if (file.close() == 1) return 1;
    // A file that could only be written in place (it has several names, or
    // its directory takes no new file): the old one is whole in its copy.
    if (!file.safetyCopy().empty()) prompter.message("The old file is kept as", core::shortPath(file.safetyCopy(), 48));
    return -1;
}

int makeNoteFile(platform::FileSystem& files, std::string_view notePath, Target target)
{
    const bool exists = files.exists(notePath);
    if (target == Target::Append && exists) return 0;
    if (exists && !core::copyFile(files, notePath, core::companionPath(notePath, ".bkn"),
                                      {.links = platform::LinkRule::ReplaceLink})) return -1;
    return core::NoteFile::createEmpty(files, notePath, false) ? 1 : -1;
}

// ------------------------------------------------------------------ the lock

bool GradebookLock::take(std::string_view path, InUse* inUse)
{
    release();
    const std::string name(path);
    platform::LockOwner holder;
    switch (files_.locks().acquire(name, clock_.now(), &holder)) {
    case platform::LockResult::Taken: held_ = name; return true;
    case platform::LockResult::AlreadyHeld:
    case platform::LockResult::Unavailable: return true;  // where no lock can be made, none is kept
    case platform::LockResult::InUse: break;
    }
    if (inUse) *inUse = core::fileInUse(holder, clock_);
    return false;
}

void GradebookLock::release()
{
    if (held_.empty()) return;
    files_.locks().release(held_);
    held_.clear();
}

}  // namespace tql::import
