#pragma once
// The print channel: the one way out of the program onto paper. It asks where
// the output goes (a printer port or a file), proves the printer ready, sends
// the printer's set-up codes, carries lines, blank lines and page breaks, shows
// a "Printing" box with a running count while a job is open, and reports
// failure so that the report can stop. It counts no lines and knows no page
// length: each report paginates itself and asks for page breaks.
//
// One channel lives as long as the program (App::print); it also holds the
// printer options of "[ Print Options ]" and TQL.PDF (print_defaults.hpp).
//
// A report:
//
//   PrintChannel& ch = app.print;
//   if (ch.open() != 1) return 0;       // destination box, file name, printer test
//   for (...) if (ch.writeLine(text) < 0) break;   // stop at the first -1
//   ch.blankLines(2);                   // empty lines between two text lines
//   ch.newPage(0);                      // every report ends with a page break
//   ch.close();                         // always, once open() gave 1
//
// One job over several pieces, with the screen in between (the statistics
// screens print one page per Print press, all in one job):
//
//   if (ch.open() != 1) return;          // asks only the first time: an open
//                                        // channel answers 1 at once
//   ... writeLine / blankLines ...
//   ch.newPage(1);
//   ch.suspend();                        // the "Printing" box leaves the screen;
//                                        // the job stays open (the next
//                                        // writeLine shows the box again)
//   ... on leaving the screen: ch.close();
//
// Results: open 1 or 0 (not opened: print nothing); writeLine 1 or -1;
// blankLines, newPage, suspend and close always 1 (a failed line shows at the
// next writeLine). After a failed line the channel is closed and `failed()`
// is set; every writeLine then returns -1 at once, without messages, until
// close() or the next open().
//
// Line discipline: on the printer each line is preceded by CR LF (so a line
// stays open until the next output, and the report's closing newPage pushes
// the last one out); in a file each line is the text followed by CR LF, every
// LF inside the text also written as CR LF. A line may hold CR, LF and FF.
//
// A print file whose name ends in ".pdf" becomes a PDF instead (pdf_report.hpp):
// one page per page break, the text as the screen shows it, no printer codes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paper.hpp"

namespace tql::platform {
class Drives;
class File;
class FileSystem;
class PrinterPort;
class PrinterPorts;
}  // namespace tql::platform

namespace tql::tui {
class Tui;
class Window;
}  // namespace tql::tui

namespace tql::print {

class PdfReport;

enum PrintDestination : std::int16_t { Closed = 0, ToPrinter = 1, ToFile = 2 };
enum PrinterCompatibility : std::int16_t { IbmEpson = 0, HpLaser = 1 };

// The cover-page and header flags the reports follow (edited with the printer
// options, kept in TQL.PDF).
struct ReportOptions {
    std::int16_t coverPage = 0;
    std::int16_t headers = 1;
};

// What the channel needs of the program around it. The program answers with
// its own services; tests with fakes.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    virtual tui::Tui& tui() = 0;
    virtual platform::FileSystem& files() = 0;
    // Which names are on a floppy drive.
    virtual const platform::Drives& drives() = 0;
    virtual platform::PrinterPorts& printers() = 0;
    // checkFloppyReady, with its own box: true when the drive is ready.
    virtual bool floppyReady(char drive) = 0;
    // The paper a PDF is made for.
    virtual platform::Paper paper() = 0;
    // A line for the status line, in the alert colour (what a printer's
    // spooler said of a job it did not take).
    virtual void statusAlert(std::string_view) {}
    // The files a print file must never be (the open gradebook, its notes and
    // their backups): an Overwrite would destroy them, an Append corrupt them.
    virtual std::vector<std::string> filesInUse() { return {}; }
    // The permissions of a print file (those of the class's copies); none:
    // a new file's 0666 less the umask, a file written over keeps its own.
    virtual std::optional<unsigned> printFilePermissions() { return std::nullopt; }
};

class PrintChannel {
public:
    // The longest text a line sends to the printer.
    static constexpr std::size_t kMaxLine = 28672;
    static constexpr int kMaxBlankLines = 89;
    static constexpr int kMaxPageSkip = 40;

    explicit PrintChannel(PrintHost& host);
    ~PrintChannel();
    PrintChannel(const PrintChannel&) = delete;
    PrintChannel& operator=(const PrintChannel&) = delete;

    // --- the printer options (0 at start-up; "[ Print Options ]" and TQL.PDF set them)
    std::int16_t port = 0;                // 0 LPT1, 1 LPT2
    std::int16_t compatibility = IbmEpson;
    std::int16_t compressedFont = 0;      // condensed print: twice the columns
    std::int16_t graphicsCharacters = 0;  // rules drawn with the CP437 line characters

    // --- a job
    int open();
    int writeLine(std::string_view text);
    // writeLine for a text the caller knows to hold no LF (the reports' own
    // lines, made of fixed-width fields): the same, without looking for one.
    int writePlainLine(std::string_view text);
    // n empty lines between the previous text line and the next (1..89).
    int blankLines(int n);
    // A page break, then n lines skipped at the top of the new page (0..40).
    int newPage(int n);
    int suspend();
    int close();

    // "[ Print Options ]": 1 when left with OK (the six values stored), 0 after
    // Esc (nothing changed).
    int editOptions(ReportOptions& report);

    PrintDestination destination() const { return destination_; }
    // The print file's name as last entered.
    const std::string& fileName() const { return fileName_; }
    int writeCount() const { return writeCount_; }
    bool failed() const { return failed_ != 0; }
    // The open job goes to a PDF.
    bool toPdf() const { return pdf_ != nullptr; }
    // The "Printing" box is on the screen. Its count is put on the screen
    // every few dozen lines at most ten times a second: a report of thousands
    // of lines must not wait for the terminal.
    bool printingBoxShown() const;

private:
    int openFile();
    bool printerIsReady();
    bool sendToPrinter(std::uint8_t byte);
    int notReadyBox();
    void sendSetUpCodes();
    int write(std::string_view text, bool hasLineFeeds);
    bool writeToFile(std::string_view text, bool hasLineFeeds);
    void finishPrinterJob();
    void finishFile();
    void fail();
    void showPrintingBox();
    void hidePrintingBox();
    void drawCount();
    void presentCount();

    PrintHost& host_;
    PrintDestination destination_ = Closed;
    std::string fileName_;
    int writeCount_ = 0;
    std::int16_t failed_ = 0;
    platform::PrinterPort* port_ = nullptr;  // the job's port
    std::unique_ptr<platform::File> file_;
    std::unique_ptr<PdfReport> pdf_;
    bool replacing_ = false;  // the file takes an old one's place when the job is done
    std::unique_ptr<tui::Window> printingBox_;
    std::string out_;  // a line as it goes to the file
    int sincePresent_ = 0;
    std::int64_t presentedAtMs_ = 0;
};

// The file-name check of a print file: ends in ".pdf" (either case).
bool isPdfName(std::string_view name);

}  // namespace tql::print
