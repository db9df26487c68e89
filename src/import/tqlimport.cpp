/*
 * Runs the tqlimport command: the command line is parsed into one record, and its run field leads
 * to the help or version text, the screens, a class-list import or a scores import. The two CSV
 * imports get their files, clock and output streams as parameters and return an exit status, so
 * they need no terminal. Both check the gradebook's name and read the whole CSV before they take
 * the gradebook's lock, and they write last, so a refused input leaves the gradebook as it was.
 * Their refusals pass through one function that prints a line and gives the status to return.
 */
#include "import/tqlimport.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/console_prompter.hpp"
#include "core/csv_format.hpp"
#include "core/score_values.hpp"
#include "core/gradebook_file.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "import/class_list_csv.hpp"
#include "import/gradebook_output.hpp"
#include "import/import_program.hpp"
#include "import/score_sheet.hpp"
#include "import/scores_import.hpp"
#include "import/student_match.hpp"
#include "import/tracked_heap.hpp"
#include "platform/allocation.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/keyboard.hpp"
#include "platform/raw_files.hpp"
#include "platform/services.hpp"
#include "platform/signals.hpp"
#include "tui/bell_tone.hpp"
#include "tui/colours.hpp"
#include "tui/real_terminal.hpp"
#include "tui/session.hpp"
#include "tui/text_util.hpp"
#include "tui/window.hpp"
#include "version/version.hpp"

namespace tql::import {

namespace {

// The same words and status serve the guard in runTqlimport and both bad_alloc handlers, so
// running out of memory looks alike wherever it is noticed.
constexpr const char* kOutOfMemory = "tqlimport: out of memory: nothing was written";
constexpr int kOutOfMemoryStatus = 5;

// The switches that take a value, and where it goes.
std::string* valueOf(ImportCommandLine& line, std::string_view option)
{
    // The pointer leads into line itself, so the parser stores the value straight through it. A
    // null result makes the parser report an unknown option; that is also where "--help=x" ends,
    // because --help is accepted only without an equals sign.
    if (option == "--csv") return &line.csvFile;
    if (option == "--scores") return &line.scoresFile;
    if (option == "--columns") return &line.scoreColumns;
    if (option == "--points") return &line.points;
    if (option == "--name") return &line.nameColumns;
    if (option == "--id") return &line.idColumn;
    if (option == "--section") return &line.sectionColumn;
    return nullptr;
}

// The plain-number test comes first and stops the evaluation for other text; "0" passes it but
// fails the comparison. runScoresImport converts the same text again without looking at the
// result, and relies on this check having been made by the parser.
bool positiveNumber(std::string_view text)
{
    double value = 0.0;
    return core::csv::isPlainNumber(text) && core::readNumber(text, value) && value > 0.0;
}

// The students of the list the roster has already leave the list, each named:
// the same ID, or the same name where the list or the roster has no ID.
void skipStudentsHeld(ClassList& list, const core::RosterGrid& roster, std::string_view csvFile, std::ostream& err)
{
    // The index is built once for the whole list. The roster must not change while the loop runs,
    // and nothing here changes it.
    const RosterIndex index(roster);
    namespace record = core::record;
    // Kept students are moved down within the same vectors. kept never passes r, so no entry is
    // overwritten before it has been read. With three students of whom the second is held, the
    // third moves from place 2 to place 1 and both vectors are then cut to 2.
    std::size_t kept = 0;
    for (std::size_t r = 0; r < list.records.size(); ++r) {
        const ImportedRecord& student = list.records[r];
        const std::string_view name = core::fieldText(student, record::kName);
        const std::string_view id = core::fieldText(student, record::kId);
        int first = -1;
        // Only a result of 0 keeps the student; any other result counts as held already. The
        // roster row put into first is not needed here.
        if (index.find(id, name, first) == 0) {
            list.records[kept] = student;
            // records and rows run in parallel, so both are moved to the same place and kept is
            // advanced only with the second. Otherwise later messages would name the wrong row of
            // the CSV.
            list.rows[kept++] = list.rows[r];
            continue;
        }
        err << "tqlimport: " << csvFile << ": row " << list.rows[r] << ": \""
            << tui::cp437ToUtf8(core::trimBlanks(name)) << "\"";
        // A student without an ID is named alone, without empty parentheses.
        if (const std::string_view shownId = core::trimBlanks(id); !shownId.empty())
            err << " (" << tui::cp437ToUtf8(shownId) << ")";
        err << " is in the gradebook already: not added again\n";
    }
    list.records.resize(kept);
    list.rows.resize(kept);
}

// The program was told to stop (the terminal closed, SIGTERM): the screens
// are left from the key wait, nothing is written.
struct Stopped {
    // runScreens returns 128 plus this number, the shell's convention for a program ended by a
    // signal: SIGTERM, which is 15, gives 143.
    int signal;
};

// Sets up the terminal and the services the screens use, runs the import in an inner block and
// gives the terminal back. The order of the locals matters: keys and tone are handed on by
// address, so they are declared outside the block whose objects use them and are destroyed after
// those.
int runScreens(platform::FileSystem& files, platform::Clock& clock, platform::Drives& drives)
{
    platform::KeyboardFlags keys;
    platform::installSignalHandlers();

    std::unique_ptr<tui::RealTerminal> terminal;
    // Either failure ends with the same status, before any screen object exists. NotFullScreen
    // brings a complete message of its own, while a system_error gets the program's name put in
    // front.
    try {
        tui::RealTerminalOptions options;
        options.keyboard = &keys;
        options.programName = "tqlimport";
        terminal = std::make_unique<tui::RealTerminal>(options);
    } catch (const tui::NotFullScreen& e) {
        std::cerr << e.what() << '\n';
        return core::exitStatus(core::Error::TerminalUnusable);
    } catch (const std::system_error& e) {
        std::cerr << "tqlimport: cannot use the terminal: " << e.what() << '\n';
        return core::exitStatus(core::Error::TerminalUnusable);
    }
    tui::BellTone tone(*terminal, clock);
    platform::Services os;
    os.files = &files;
    os.clock = &clock;
    os.drives = &drives;
    os.tone = &tone;
    os.keys = &keys;

    int status = core::kExitDone;
    {
        tui::Tui tui(*terminal, os,
                     tui::ColourTable(tui::effectiveScheme(tui::ColourScheme::Colour, terminal->monochrome())));
        // The hook throws instead of returning, so the stack unwinds from the key wait through
        // runImport and the locals on the way are destroyed. Stopped is caught only in this
        // function, so the hook must not fire outside the try block below.
        tui.setTerminationHook(platform::terminationRequested, [](int signal) { throw Stopped{signal}; });
        std::unique_ptr<tui::Window> backdrop = tui::makeBackdrop(tui.colours()[tui::slot::Backdrop]);
        tui.show(*backdrop);
        HeapConsole console(stderr, terminal.get());
        ImportHeap heap(console);
        ImportServices services{tui, files, drives, clock, heap};
        try {
            status = runImport(services);
        } catch (const Stopped& stop) {
            status = 128 + stop.signal;
        } catch (const std::bad_alloc&) {
            // The terminal is restored before the message is printed, so that the words appear on
            // the ordinary screen and do not vanish with the import's own. This is also why
            // bad_alloc is caught here and not left to runTqlimport.
            terminal->restore();
            std::cerr << kOutOfMemory << '\n';
            return kOutOfMemoryStatus;
        }
        // A finished import and one stopped by a signal both come this way; the block then ends,
        // and the screen objects are gone before the terminal is restored.
        tui.hide(*backdrop);
    }
    terminal->restore();
    return status;
}

}  // namespace

// Reads all arguments first and judges their combination afterwards, so the order of the switches
// does not matter. Only the first error is kept, but reading goes on, so that a --help or
// --version further on is still seen. When a switch is repeated, its last value counts.
ImportCommandLine parseImportCommandLine(int argc, const char* const* argv)
{
    ImportCommandLine line;
    bool help = false, version = false, onlyNames = false, anyCsvPart = false;
    int names = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i] ? argv[i] : "";
        // The gradebook's name is anything that does not start with a dash, a lone "-", an empty
        // argument, or whatever follows "--", so "-- -old.tql" can name a file that starts with a
        // dash. The test for empty must stand before the look at a[0].
        if (onlyNames || a.empty() || a[0] != '-' || a == "-") {
            if (++names == 1) line.gradebook = a;
            else if (line.error.empty()) line.error = "more than one gradebook named: " + std::string(a);
            continue;
        }
        if (a == "--") {
            onlyNames = true;
            continue;
        }
        const std::size_t equals = a.find('=');
        // The first equals sign splits the argument: "--name=a=b" is the option --name with the
        // value "a=b". Without one, equals is npos and substr returns the whole argument.
        const std::string_view option = a.substr(0, equals);
        if (option == "--help" && equals == std::string_view::npos) {
            help = true;
        } else if (option == "--version" && equals == std::string_view::npos) {
            version = true;
        } else if (option == "--append" && equals == std::string_view::npos) {
            line.append = anyCsvPart = true;
        } else if (std::string* value = valueOf(line, option)) {
            // The next argument is taken as the value whatever it looks like: "--id --append" asks
            // for a column called "--append". An empty value, as in "--id=", later counts as not
            // given, since the checks below test only for empty strings.
            if (equals != std::string_view::npos) {
                *value = a.substr(equals + 1);
            } else if (i + 1 < argc && argv[i + 1]) {
                *value = argv[++i];
            } else if (line.error.empty()) {
                line.error = std::string(option) + " needs a value";
            }
            // Remembers that a switch was seen which means nothing without an import file, so that
            // "--id No" alone is refused further down and does not open the screens. --csv and
            // --scores are left out because their own values are tested instead.
            anyCsvPart |= option != "--csv" && option != "--scores";
        } else if (line.error.empty()) {
            line.error = "unknown option " + std::string(a);
        }
    }
    if (help) line.run = ImportCommandLine::Run::Help;
    else if (version) line.run = ImportCommandLine::Run::Version;
    if (help || version || !line.error.empty()) return line;

    // Tested before --csv, so that a line with both is told of the conflict. The chain reports the
    // first thing wrong and stops. --name and --id are not demanded here, unlike for a class list.
    if (!line.scoresFile.empty()) {
        line.run = ImportCommandLine::Run::Scores;
        if (!line.csvFile.empty()) line.error = "--csv and --scores are two imports: one at a time";
        else if (line.append) line.error = "--append is for --csv: --scores always adds to the gradebook";
        else if (!line.sectionColumn.empty()) line.error = "--section is for --csv: --scores writes no sections";
        else if (line.gradebook.empty()) line.error = "--scores needs the gradebook to write (CLASS.TQL)";
        else if (!line.points.empty() && !positiveNumber(line.points))
            line.error = "--points needs a number above 0, not " + line.points;
        return line;
    }
    // When both switches are present, only --points is named.
    if (!line.scoreColumns.empty() || !line.points.empty()) {
        line.error = std::string(line.points.empty() ? "--columns" : "--points") + " is for --scores";
        return line;
    }
    // With no import file, no name and no other switch, the line goes back without an error and
    // with run untouched; this is how the screens are reached.
    if (line.csvFile.empty()) {
        if (anyCsvPart || names > 0) line.error = "a class list is named with --csv";
        return line;
    }
    line.run = ImportCommandLine::Run::Csv;
    if (line.nameColumns.empty()) line.error = "--csv needs --name, the header of the names' column";
    else if (line.gradebook.empty()) line.error = "--csv needs the gradebook to write (CLASS.TQL)";
    return line;
}

std::string importUsageText()
{
    // Hex escapes run on as long as hex digits follow, so the blank after \x82 is needed: a letter
    // such as b directly behind it would be taken into the escape. The two bytes are one UTF-8
    // letter.
    return "Usage: tqlimport\n"
           "       tqlimport --csv LIST.csv --name COLUMN[,COLUMN] [--id COLUMN]\n"
           "                 [--section COLUMN] [--append] CLASS.TQL\n"
           "       tqlimport --scores SCORES.csv [--name COLUMN[,COLUMN]] [--id COLUMN]\n"
           "                 [--columns COLUMN,...] [--points N] CLASS.TQL\n"
           "Builds a tql gradebook from a class list, or adds scores to one.\n"
           "\n"
           "Without arguments, on its screens: name a text file that holds the students\n"
           "in columns and the gradebook (.tql) to write, then type on the text's first\n"
           "line n's above the names, i's above the IDs and s's above the sections, and\n"
           "press Esc. F1 shows how.\n"
           "\n"
           "  --csv LIST.csv    the class list is this CSV file with a header row; the\n"
           "                    students go into CLASS.TQL, a new gradebook, without\n"
           "                    any screen\n"
           "  --scores SCORES.csv\n"
           "                    the score columns of this CSV (tql's own export, a\n"
           "                    Canvas or Moodle gradebook export, or a sheet with a\n"
           "                    name or ID column) become new columns of CLASS.TQL,\n"
           "                    each student's scores found by ID, else by name\n"
           "  --name COLUMN     the column of the names, by its header; two columns,\n"
           "                    \"Last name,First name\", are joined as \"Last, First\"\n"
           "  --id COLUMN       the column of the ID numbers (without it: no IDs)\n"
           "  --section COLUMN  the column of the sections (without it: no sections)\n"
           "  --append          the students go after those of CLASS.TQL, which exists;\n"
           "                    one it has already (same ID, or same name) is skipped\n"
           "  --columns COLUMN,...\n"
           "                    with --scores: only these score columns (by header or\n"
           "                    title); without it, every column of scores\n"
           "  --points N        with --scores: the points of a column the file gives\n"
           "                    none for (no Points Possible row, not a percentage)\n"
           "  --help            this text\n"
           "  --version         the program's version\n"
           "\n"
           "A row whose first cell is \"Points Possible\" is no student, so a class\n"
           "exported with tql --export csv reads back. A letter code page 437 lacks\n"
           "becomes its nearest plain letter (\xC5\x82 becomes l) and is listed on standard\n"
           "error, as is every name or ID cut to 25 characters. A section longer than\n"
           "2 characters (\"PSY101 Section 01\") becomes its last two (\"01\") where\n"
           "they tell the sections apart, else a number no other section has. Canvas's\n"
           "test student is skipped, and --append skips a student the gradebook has.\n"
           "\n"
           "Exit status: 0 done; 1 not done (why is on standard error, nothing was\n"
           "written); 2 a wrong command line or password; 3 --scores wrote the scores\n"
           "but left out rows that are no student, or one student twice (named on\n"
           "standard error).\n";
}

std::string importVersionText() { return std::string("tqlimport (TALLYQUILL) version ") + kVersion + "\n"; }

namespace {

// A command line that goes no further: the file and why (the command line's
// own words, else the message box's, both its lines), and the error's status.
int refuse(std::ostream& err, std::string_view file, core::Error error, std::string_view why)
{
    err << "tqlimport: " << file << ": ";
    if (!why.empty()) {
        err << why << '\n';
    } else {
        // Without words from the caller, the two lines of the error's message box are joined by a
        // blank into one; the blank is left out when the second line is empty.
        const core::ErrorText text = core::errorText(error);
        err << text.line1 << (text.line2.empty() ? "" : " ") << text.line2 << '\n';
    }
    return core::exitStatus(error);
}

}  // namespace

int runCsvImport(const ImportCommandLine& line, platform::FileSystem& files, const platform::Drives& drives,
                 const platform::Clock& clock, std::ostream& out, std::ostream& err)
{
    const std::string& book = line.gradebook;
    // The line says what went wrong in the command line's words where they
    // are not the message box's; the status is the error's.
    const auto fail = [&](std::string_view file, core::Error error, std::string_view why = {}) {
        // Returns the status, so that a check can print its refusal and leave in a single return
        // statement. Leaving out why selects the message box's words.
        return refuse(err, file, error, why);
    };
    using core::Error;
    if (!isGradebookName(book)) return fail(book, Error::WrongExtension);
    if (!hasBaseName(book)) return fail(book, Error::InvalidFilename);

    int error = 0;
    const std::optional<std::string> bytes = files.readWhole(line.csvFile, &error);
    if (!bytes) return fail(line.csvFile, Error::UnableToOpenText, std::strerror(error));
    const CsvColumns columns{line.nameColumns, line.idColumn, line.sectionColumn};
    // This first reading shows whether the file is a class list at all. For a new gradebook it is
    // also the list that is written; for --append it is replaced below, once the sections of the
    // gradebook are known.
    ClassList list = readClassList(*bytes, columns);
    if (!list.error.empty()) return fail(line.csvFile, Error::NotAClassList, list.error);

    // Held as a local to the end of the function, so the test for existence, the reading of the
    // gradebook and the writing all happen under the one lock.
    GradebookLock lock(files, clock);
    if (GradebookLock::InUse inUse; !lock.take(book, &inUse))
        return fail(book, Error::FileInUse, inUse.since.empty() ? inUse.who : inUse.who + " " + inUse.since);
    const bool exists = files.exists(book);
    // After these two refusals, exists and line.append agree, so the target can be chosen from the
    // switch alone.
    if (exists && !line.append)
        return fail(book, Error::FileAlreadyExists, "the file exists: --append adds the students to it");
    if (!exists && line.append)
        return fail(book, Error::CantLocateFile, "no such file: without --append a new gradebook is made");
    const Target target = line.append ? Target::Append : Target::NewFile;
    const TargetCheck check = checkTarget(files, book, target);
    if (check.refusal != Error::None) return fail(book, check.refusal);

    // The students the gradebook has: a section made short takes none of
    // theirs, and a student it has already is not added twice.
    core::ClassBook held;
    if (target == Target::Append) {
        // The gradebook is read here only to compare with, so what the reader would say goes to a
        // silent prompter and any result but 1 becomes one plain refusal.
        core::SilentPrompter silent;
        core::BookIo io{files, clock, drives, silent};
        held.bookFile.path = book;
        if (core::readGradebook(io, held, core::ReadMode::Inspect) != 1) return fail(book, Error::NotAGradebook);
        // Blank rows go first, so that they add no empty section to the list below and take no
        // part in the matching of students.
        held.roster.deleteBlankRows();
        std::vector<std::string> sections;
        for (int i = 0; i < held.roster.count(); ++i) sections.push_back(held.roster.getSection(i));
        // The same bytes are read again, now with the sections already in use, and the result
        // replaces the first list with its warnings. The warnings are therefore printed only after
        // this point; earlier they could be about a list that is not the one written.
        list = readClassList(*bytes, columns, sections);
    }
    for (const std::string& w : list.warnings) err << "tqlimport: " << line.csvFile << ": " << w << '\n';
    // Tested before the held students are taken out: a file without students is an error, while a
    // file whose students are all held is a finished import with nothing to do.
    if (list.records.empty()) return fail(line.csvFile, Error::NoStudents, "no student in it: nothing was written");
    if (target == Target::Append) {
        // Counted now because the next call shrinks the list. If all 30 students are held, the
        // message says "all 30" and the status is 0, with the gradebook not written.
        const std::size_t had = list.records.size();
        skipStudentsHeld(list, held.roster, line.csvFile, err);
        if (list.records.empty()) {
            out << "no student added to " << book << ": all " << had << " are in it already\n";
            return core::kExitDone;
        }
    }

    core::ConsolePrompter prompter(err, "tqlimport", book);
    if (writeStudents(files, drives, prompter, book, target, list.records) != 1) {
        // Every failure names its error; one that did not is no success.
        const Error told = prompter.firstError();
        return core::exitStatus(told == Error::None ? Error::UnableToCreate : told);
    }
    const std::string notes = notePathOf(book);
    // The students are in: the status stays that of a done import.
    if (makeNoteFile(files, notes, target) < 0) fail(notes, Error::CantCreateFile, "the note file could not be made");
    const std::size_t n = list.records.size();
    out << n << (n == 1 ? " student" : " students") << (line.append ? " added to " : " written to ") << book << '\n';
    return core::kExitDone;
}

int runScoresImport(const ImportCommandLine& line, platform::FileSystem& files, const platform::Drives& drives,
                    const platform::Clock& clock, std::ostream& out, std::ostream& err)
{
    const std::string& path = line.gradebook;
    const auto fail = [&](std::string_view file, core::Error error, std::string_view why = {}) {
        return refuse(err, file, error, why);
    };
    using core::Error;
    if (!isGradebookName(path)) return fail(path, Error::WrongExtension);
    if (!hasBaseName(path)) return fail(path, Error::InvalidFilename);

    // The sheet first: what it holds is known before the gradebook is touched.
    int error = 0;
    const std::optional<std::string> bytes = files.readWhole(line.scoresFile, &error);
    if (!bytes) return fail(line.scoresFile, Error::UnableToOpenText, std::strerror(error));
    // The points start at 0.0, which stands for none given, since the parser lets no --points
    // value through that is not above 0.
    ScoreSheetOptions options{line.nameColumns, line.idColumn, tui::splitChoices(line.scoreColumns), 0.0};
    if (!line.points.empty()) core::readNumber(line.points, options.points);
    const ScoreSheet sheet = readScoreSheet(*bytes, options);
    if (!sheet.error.empty()) return fail(line.scoresFile, Error::NotAScoreSheet, sheet.error);
    // The warnings are printed before the test for missing columns, so what the reader remarked on
    // stands above the refusal.
    for (const std::string& w : sheet.warnings) err << "tqlimport: " << line.scoresFile << ": " << w << '\n';
    if (sheet.columns.empty())
        return fail(line.scoresFile, Error::NotAScoreSheet, "no column of scores in it: nothing was written");

    // The gradebook, as a class-list import takes it: under its lock, as tql
    // reads it.
    GradebookLock lock(files, clock);
    if (GradebookLock::InUse inUse; !lock.take(path, &inUse))
        return fail(path, Error::FileInUse, inUse.since.empty() ? inUse.who : inUse.who + " " + inUse.since);
    if (!files.exists(path)) return fail(path, Error::CantLocateFile, "no such gradebook");
    if (hasUnsavedChanges(files, path))
        return fail(path, Error::UnsavedJournal,
                    "tql has changes to it that are not saved: open it in tql first, nothing was written");
    if (!files.isWritable(path)) return fail(path, Error::CantAccessFile, "cannot be written");
    // Unlike the class-list import, this one listens to what the reader says: the same prompter
    // goes through reading and writing, and what it was asked or told decides between the refusals
    // below.
    core::ConsolePrompter prompter(err, "tqlimport", path);
    core::BookIo io{files, clock, drives, prompter};
    core::ClassBook book;
    book.bookFile.path = files.resolve(path);
    if (core::readGradebook(io, book, core::ReadMode::Update) != 1) {
        // A failed read ends in one of three ways. If the reader asked a question, the gradebook
        // is refused as an old one; if it named an error, only that error's status is returned; if
        // it said nothing, the refusal is worded here.
        if (!prompter.question().empty()) return fail(path, Error::OldGradebook);
        const Error told = prompter.firstError();
        return told == Error::None ? fail(path, Error::NotAGradebook) : core::exitStatus(told);
    }
    // What tql would have to mend or cut, it mends or cuts itself, in sight.
    if (book.bookFile.partlyRead || prompter.saidAnything())
        return fail(path, Error::NotAGradebook, "tql reads this gradebook only with a repair: open and save it in tql first");
    book.roster.deleteBlankRows();

    // Changes only the book in memory. It is handed no file system, so a refusal here leaves the
    // file on disk as it was.
    ScoresApplied applied = applyScores(book, sheet, clock.local());
    if (applied.error != Error::None) return fail(path, applied.error, applied.why);
    for (const std::string& w : applied.warnings) err << "tqlimport: " << line.scoresFile << ": " << w << '\n';

    // The old file is kept as NAME.bkh, then the new one takes its place whole.
    if (core::copyWithExtension(io, book.bookFile, ".bkh") != 1) return core::exitStatus(Error::NoBackup);
    const int written = core::writeGradebook(io, book);
    if (written != 1) {
        const Error told = prompter.firstError();
        // A result of 0 gets this wording even when the prompter was told of an error; other
        // failures return the status of the error already told, or use the same words if there was
        // none.
        if (written == 0 || told == Error::None)
            return fail(path, Error::SaveFailed, "changed on disk while the scores were read: nothing was written");
        return core::exitStatus(told);
    }
    const std::size_t n = applied.columns.size();
    out << n << (n == 1 ? " score column" : " score columns") << " (";
    // The column numbers are counted from 0 in memory and shown from 1: columns 3 and 4 print as
    // "2 score columns (4, 5)".
    for (std::size_t c = 0; c < n; ++c) out << (c ? ", " : "") << applied.columns[c] + 1;
    out << ") written to " << path << " for " << applied.students << (applied.students == 1 ? " student" : " students")
        << '\n';
    // The scores are on disk by now, yet rows left out still give a status other than 0, so that a
    // script can tell a complete import from a partial one.
    return core::exitStatus(applied.rowsNotWritten > 0 ? Error::NotWhole : Error::None);
}

namespace {

int runProgram(int argc, char** argv)
{
    const ImportCommandLine line = parseImportCommandLine(argc, argv);
    // Help and version are answered before the error is looked at, so "tqlimport --bogus --help"
    // prints the help and ends with status 0.
    switch (line.run) {
    case ImportCommandLine::Run::Help: std::fputs(importUsageText().c_str(), stdout); return core::kExitDone;
    case ImportCommandLine::Run::Version: std::fputs(importVersionText().c_str(), stdout); return core::kExitDone;
    default: break;
    }
    if (!line.error.empty()) {
        std::cerr << "tqlimport: " << line.error << "\nTry 'tqlimport --help'.\n";
        return core::exitStatus(core::Error::Usage);
    }

    // Declared before the FileSystem built on it, and so destroyed after it.
    platform::PosixFileSystem raw;
    platform::FileSystem files(raw);
    files.setPrivateDirectory(platform::defaultPrivateDirectory());  // as tql: where safety copies may go
    platform::SystemClock clock;
    platform::NoDrives drives;
    if (line.run == ImportCommandLine::Run::Screens) return runScreens(files, clock, drives);
    if (line.run == ImportCommandLine::Run::Scores) return runScoresImport(line, files, drives, clock, std::cout, std::cerr);
    return runCsvImport(line, files, drives, clock, std::cout, std::cerr);
}

}  // namespace

int runTqlimport(int argc, char** argv)
{
    // First thing: memory that runs out anywhere, even before a screen or a
    // file is set up, ends in the message rather than in an abort.
    platform::OutOfMemoryGuard guard(kOutOfMemory, kOutOfMemoryStatus);
    try {
        // A bad_alloc that arrives at the handler below has already unwound runProgram, so the
        // locals of the import, its lock object among them, are destroyed before the message is
        // printed.
        return runProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << kOutOfMemory << '\n';
        return kOutOfMemoryStatus;
    }
}

}  // namespace tql::import
