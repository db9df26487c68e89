#include "ui/export_command.hpp"

#include <optional>
#include <ostream>
#include <string_view>

#include "core/book_files.hpp"
#include "core/class_export.hpp"
#include "core/console_prompter.hpp"
#include "core/errors.hpp"
#include "core/gradebook_file.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

namespace tql::ui {

namespace {

using core::Error;

// One line on err saying what went wrong, in the command line's words where
// they are not the message box's; the status is the error's.
int fail(std::ostream& err, std::string_view file, Error error, std::string_view why = {})
{
    err << "tql: ";
    if (!file.empty()) err << file << ": ";
    err << (why.empty() ? core::errorText(error).line1 : why) << '\n';
    return core::exitStatus(error);
}

// The output names the gradebook or one of its files: by any spelling of its
// name, another hard link or a symbolic link (the same device and inode), or,
// for a file not made yet, the same name in another case.
bool isFileOfGradebook(platform::FileSystem& files, std::string_view output, std::string_view gradebook)
{
    const std::string outputTarget = files.target(output);
    for (const std::string& own : core::filesOfGradebook(gradebook))
        if (files.sameFile(output, own) || platform::equalsIgnoringCase(outputTarget, files.target(own))) return true;
    return false;
}

}  // namespace

std::string exportUsage()
{
    return "  --export FORMAT FILE.TQL [-o OUT.csv] [--as-points]\n"
           "             write the class as CSV (UTF-8 with a byte-order mark,\n"
           "             CR LF) to OUT.csv or to the standard output, and end; the\n"
           "             gradebook is only read. FORMAT is one of:\n"
           "               csv     Name, ID, Section, Average, Grade and the score\n"
           "                       columns in use, with a Points Possible row;\n"
           "                       letters stay letters\n"
           "               canvas  the Canvas gradebook import: the ID goes into\n"
           "                       SIS User ID, a letter is its grade points (its\n"
           "                       column's points the letter scale's top), an\n"
           "                       excused score (X) is EX\n"
           "               moodle  First name, Last name, ID number and the scores\n"
           "                       as percents of their column's points, headed\n"
           "                       \"Title (%)\"; an excused score is empty; a\n"
           "                       student without an ID number is left out\n"
           "             In every layout a dropped score (L=  16) or a starred one\n"
           "             (85*) is written as the score it carries; an invalid entry\n"
           "             (E...) is left blank and named on the standard error.\n"
           "  -o OUT.csv the file --export writes (never the gradebook's own files)\n"
           "  --as-points\n"
           "             with --export moodle: the scores as points, for items set\n"
           "             up in Moodle with the same maxima\n"
           "             Exit status of --export: 0 written; 1 a file could not be\n"
           "             read or written; 2 a wrong command line or password; 3\n"
           "             written, but a student the system could not match was left\n"
           "             out (named on the standard error).\n";
}

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> words;
    std::string output;
    bool asPoints = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--as-points") {
            asPoints = true;
        } else if (args[i] == "-o") {
            if (i + 1 >= args.size()) return fail(err, {}, Error::Usage, "-o needs the name of the file to write");
            output = args[++i];
        } else {
            words.push_back(args[i]);
        }
    }
    const std::optional<core::ExportFormat> format = words.empty() ? std::nullopt : core::exportFormatNamed(words[0]);
    if (words.size() != 2 || !format)
        return fail(err, {}, Error::Usage, "usage: tql --export csv|canvas|moodle FILE.TQL [-o OUT.csv] [--as-points]");
    if (asPoints && *format != core::ExportFormat::Moodle)
        return fail(err, {}, Error::Usage, "--as-points is for --export moodle (the other layouts write points)");
    platform::PosixFileSystem raw;
    platform::FileSystem files(raw);
    platform::SystemClock clock;
    platform::NoDrives drives;
    // The name as tql takes it when it opens a gradebook: "class" is class.tql.
    const std::optional<core::NameParts> named = core::gradebookNameOf(words[1], drives);
    if (!named) return fail(err, words[1], Error::WrongExtension);
    const std::string path = files.resolve(named->joined());
    core::ConsolePrompter prompter(err, "tql", path, core::ConsolePrompter::Say::FirstMessage);
    core::BookIo io{files, clock, drives, prompter};
    if (!files.exists(path)) return fail(err, path, Error::CantLocateFile, "no such gradebook");
    // Before anything is read or asked: the CSV never takes the place of the
    // class it comes from, under any of its names.
    if (!output.empty() && isFileOfGradebook(files, output, path))
        return fail(err, output, Error::OutputIsGradebookFile,
                    "is a file of the gradebook " + path + " (it, its notes or its backups): nothing was written");
    core::ClassBook book;
    book.bookFile.path = path;
    if (core::readGradebook(io, book, core::ReadMode::Inspect) != 1) {
        if (!prompter.saidAnything()) return fail(err, path, Error::CantOpenFile, "cannot be read");
        // Every failure of the reader names its error; one that did not is no success.
        return core::exitStatus(prompter.firstError() == Error::None ? Error::CantOpenFile : prompter.firstError());
    }
    book.roster.deleteBlankRows();

    const core::ClassExport exported = core::exportClass(book, {*format, asPoints});
    for (const std::string& w : exported.warnings) err << "tql: " << w << '\n';
    const std::string& csv = exported.bytes;
    const int written = core::exitStatus(exported.rowsLeftOut > 0 ? Error::NotWhole : Error::None);
    if (output.empty()) {
        out << csv;
        out.flush();
        return out ? written : fail(err, {}, Error::CantCreateFile, "the standard output cannot be written");
    }
    // The file is replaced only when it is complete. It holds the class in
    // plain text: it is no more open to others than the gradebook is.
    platform::ReplaceOptions options;
    options.newPermissions = core::copyPermissions(book.bookFile, book.cipher.isOn());
    if (const std::optional<platform::RawStat> st = files.status(output))
        options.permissions = st->permissions & *options.newPermissions;
    std::optional<platform::File> file = files.openReplacement(output, options);
    if (!file || !file->write(csv) || !file->close()) return fail(err, output, Error::UnableToCreateFile, "cannot be written");
    return written;
}

}  // namespace tql::ui
