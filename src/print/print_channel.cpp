/*
 * Carries one print job at a time to a printer port, a text file or a PDF. Opening asks for the
 * destination and prepares it; every line then goes through write(), which picks the route, counts
 * the call and keeps the "Printing" box current. The first failure runs fail(), which drops the
 * job and sets failed_, so later writes return -1 until open() or close() clears it. Closing
 * finishes the job and resets the channel. The PDF writes into the open file, so it is released
 * before the file wherever both are dropped.
 */
#include "print/print_channel.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <optional>

#include "core/console_prompter.hpp"
#include "core/file_names.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/printer_port.hpp"
#include "print/pdf_report.hpp"
#include "tui/boxes.hpp"
#include "tui/choice_field.hpp"
#include "tui/file_name_dialog.hpp"
#include "tui/form.hpp"
#include "tui/session.hpp"
#include "tui/window.hpp"

namespace tql::print {

namespace {

// The two HP PCL set-up strings; the first and sixth characters become ESC.
constexpr std::string_view kHpCompressed = " (10U (s0p16.66h8.5v0s0b0T";
constexpr std::string_view kHpNormal = " (10U (s0p10h12v0s0b0T";
constexpr std::uint8_t kEpsonCondensed = 0x0F;  // SI
constexpr std::uint8_t kEsc = 0x1B;

constexpr std::string_view kFileError = "A file error has occured";
constexpr std::string_view kCouldNotAccess = "Could not access file!";
constexpr std::string_view kNoPdfAppend = "A PDF cannot be appended to.";
constexpr std::string_view kJobCancelled = "Print job cancelled.";

// How often the "Printing" count is put on the screen.
constexpr int kLinesPerPresent = 64;
// Both limits apply: the clock is looked at once per 64 lines, and the count is redrawn only if
// 100 ms have passed since the last time.
constexpr std::int64_t kPresentEveryMs = 100;

std::unique_ptr<tui::Window> makeBox(tui::Tui& tui, tui::Rect interior)
{
    const tui::Palette p = tui.dialogPalette();
    auto box = std::make_unique<tui::Window>(interior, p.background, tui::FrameStyle::Single, p.frame);
    box->setShadow(true, p.shadow);
    return box;
}

// The file's name, as much of it as the field shows.
constexpr tui::DialogItem kExistsItems[] = {
    tui::label(1, 1, "The file"),
    tui::protectedField("FLD_name", 1, 11, 12),
    tui::label(1, 24, "already exists."),
    tui::button("append_butt", 3, 2, "Append", 1),
    tui::button("overwrite_butt", 3, 15, "Overwrite", 2),
    tui::button("cancel_butt", 3, 29, "Cancel", 0),
};
constexpr tui::Dialog kExists{{6, 19, 5, 42}, {}, tui::KeyConvention::Plain, kExistsItems};

// "Append" 1, "Overwrite" 2, Cancel or Esc 0.
int existsBox(tui::Tui& tui, std::string_view name)
{
    // Only the first 12 characters fit the field, so "reports/grades.txt" shows as "reports/grad".
    tui::Form form(tui, kExists);
    form["FLD_name"].setValue(name.substr(0, std::min<std::size_t>(12, name.size())));
    const int answer = form.run();
    return answer == 1 || answer == 2 ? answer : 0;
}

bool startsWithY(const std::string& choice) { return !choice.empty() && (choice[0] == 'Y' || choice[0] == 'y'); }

}  // namespace

bool isPdfName(std::string_view name)
{
    // The ending counts in either case: "marks.PDF" is a PDF name, "marks.pdf.txt" is not. The
    // length test keeps the subtraction from wrapping on short names.
    return name.size() >= 4 && platform::equalsIgnoringCase(name.substr(name.size() - 4), ".pdf");
}

PrintChannel::PrintChannel(PrintHost& host) : host_(host) {}

PrintChannel::~PrintChannel()
{
    // port_ is cleared by close(), by fail() and by a cancelled start, so it is set here only when
    // a printer job was left open. The port itself belongs to the host.
    if (port_) port_->abandon();
}

bool PrintChannel::printingBoxShown() const { return printingBox_ && printingBox_->shown(); }

// ---------------------------------------------------------------- opening

int PrintChannel::open()
{
    // A job already open goes on with its destination and count; the user is not asked again.
    if (destination_ != Closed) return 1;
    failed_ = 0;
    tui::Tui& tui = host_.tui();
    static constexpr tui::DialogItem kItems[] = {
        tui::label(1, 0, "  Send print output to:"),
        tui::button("printer_butt", 3, 2, "Printer", ToPrinter),
        tui::button("file_butt", 3, 14, "File", ToFile),
        tui::button("cancel_butt", 3, 25, "Cancel", 0),
    };
    const int chosen = tui::buttonBox(tui, {{6, 21, 5, 35}, {}, tui::KeyConvention::Plain, kItems});
    if (chosen == ToPrinter) {
        destination_ = ToPrinter;
        // On Cancel, printerIsReady() has already set the destination back to Closed; the file
        // branch below has to do that itself.
        if (!printerIsReady()) return 0;
    } else if (chosen == ToFile) {
        destination_ = ToFile;
        std::string name;
        if (tui::askFileName(tui, "[ Print File ]", "", name) != 1) {
            destination_ = Closed;
            return 0;
        }
        fileName_ = name;
        if (openFile() != 1) {
            destination_ = Closed;
            return 0;
        }
    } else {
        destination_ = Closed;
        return 0;
    }
    // Zeroed before the box is shown, because showing it draws the count.
    writeCount_ = 0;
    showPrintingBox();
    return 1;
}

int PrintChannel::openFile()
{
    tui::Tui& tui = host_.tui();
    const core::NameParts parts = core::splitName(fileName_, host_.drives());
    const std::string path = parts.joined();
    // The drive is checked before any question is put to the file system about the path.
    if (parts.onFloppy() && !host_.floppyReady(parts.driveLetter())) return 0;

    platform::FileSystem& files = host_.files();
    // Files are compared through the file system, not by spelling, so another path to an open
    // gradebook file is refused too. Writing over one would destroy data in use.
    for (const std::string& inUse : host_.filesInUse())
        if (!inUse.empty() && files.sameFile(path, inUse)) {
            tui::messageBox(tui, "That is a file of the open", "gradebook. Print NOT started.");
            return 0;
        }
    const bool pdf = isPdfName(path);
    platform::OpenMode mode = platform::OpenMode::Write;
    const bool exists = files.exists(path);
    if (exists) {
        // Asks again after a refused PDF append, so the loop ends with Cancel, Overwrite, or
        // Append to a file that is not a PDF.
        for (;;) {
            const int answer = existsBox(tui, path);
            if (answer == 0) return 0;
            if (answer == 1 && pdf) {
                tui::messageBox(tui, kNoPdfAppend);
                continue;
            }
            mode = answer == 1 ? platform::OpenMode::Append : platform::OpenMode::Write;
            break;
        }
    }
    // A PDF, and a file written over, are made whole at the end of the job;
    // until then an old file of that name stays as it was, and stays so when
    // the job fails. A device (a printer named as the file) is written to as
    // it is: it has no contents to keep, and its permissions are not ours to
    // give. A print of a private class is as private as the class.
    const std::optional<platform::RawStat> st = exists ? files.status(path) : std::nullopt;
    // A path that does not exist or has no status is not taken for a device, and is opened as an
    // ordinary file.
    const bool device = st && !st->isRegular && !st->isDirectory;
    const std::optional<unsigned> permissions = device ? std::nullopt : host_.printFilePermissions();
    // A new "a.txt" is written directly, as is one appended to; an existing "a.txt" to be
    // overwritten and any "a.pdf" go through a replacement. A device never does, whatever its
    // name. fail() uses this flag to choose between discarding and closing.
    replacing_ = !device && (pdf || (exists && mode == platform::OpenMode::Write));
    std::optional<platform::File> opened = replacing_ ? files.openReplacement(path, {.permissions = permissions})
                                                      : files.open(path, mode, permissions);
    if (opened) {
        file_ = std::make_unique<platform::File>(std::move(*opened));
        if (pdf) {
            // The sink keeps a reference to the file object, so file_ must stay in place and
            // outlive pdf_. The width, 126 or 80 columns, is fixed here for the whole job.
            platform::File& out = *file_;
            pdf_ = std::make_unique<PdfReport>(host_.paper(), compressedFont ? 126 : 80,
                                               [&out](const unsigned char* data, std::size_t size) {
                                                   return out.write(data, size);
                                               });
        }
    }
    // No file, or no PDF begun in it (no font): dropped as a failed job is.
    if (!file_ || (pdf_ && !pdf_->started())) {
        // Besides dropping what was opened, this sets failed_, so a write attempted anyway returns
        // -1.
        fail();
        tui::messageBox(tui, kCouldNotAccess);
        return 0;
    }
    return 1;
}

int PrintChannel::notReadyBox()
{
    // The box's count lags behind between redraws; it is brought up to date so that the user sees
    // how far the job got.
    drawCount();
    static constexpr tui::DialogItem kItems[] = {
        tui::label(1, 0, "     Printer Not Ready!"),
        tui::button("retry_butt", 3, 3, "Retry", 1),
        tui::button("cancel_butt", 3, 15, "Cancel", 0),
    };
    return tui::buttonBox(host_.tui(), {{7, 24, 5, 27}, {}, tui::KeyConvention::Plain, kItems}) == 1 ? 1 : 0;
}

bool PrintChannel::printerIsReady()
{
    tui::Tui& tui = host_.tui();
    platform::PrinterPorts& ports = host_.printers();
    // Settings are read anew before the port is picked, so a job starts with the current ones.
    // Refused settings are reported, but the job goes on.
    ports.reload();
    if (ports.settingsRefused())
        tui::messageBox(tui, "Printer settings file not used:", "not yours, or others may write it");
    port_ = &ports.port(port);

    auto looking = makeBox(tui, {7, 24, 5, 27});
    looking->put(1, 0, "    Looking for printer");
    looking->put(2, 0, "    Please wait...");
    tui.show(*looking);
    tui.refresh();

    bool cancelled = false;
    for (;;) {
        // A carriage return tests the printer because it leaves no mark on the paper. A port that
        // cannot be opened counts as a time-out, so it leads to the same Retry or Cancel question,
        // and Retry tries to open it again.
        const unsigned st = port_->open() ? port_->sendByte('\r') : platform::kPrinterTimeOut;
        if (platform::printerReady(st)) break;
        if (notReadyBox() != 1) {
            cancelled = true;
            break;
        }
    }
    // The font codes go out once the printer has answered and before any text, so that they apply
    // from the first line.
    if (!cancelled) sendSetUpCodes();
    tui.hide(*looking);
    if (cancelled) {
        port_->abandon();
        port_ = nullptr;
        destination_ = Closed;
        // Writes after a cancelled start return -1 until the next open() or close().
        failed_ = 1;
        return false;
    }
    return true;
}

void PrintChannel::sendSetUpCodes()
{
    // The HP setting sends a string for either font, while the other setting sends a byte only for
    // compressed print. The constants hold blanks at positions 0 and 5, so the codes are put into
    // a copy.
    if (compatibility == HpLaser) {
        std::string codes(compressedFont ? kHpCompressed : kHpNormal);
        codes[0] = static_cast<char>(kEsc);
        codes[5] = static_cast<char>(kEsc);
        for (char c : codes) port_->sendByte(static_cast<std::uint8_t>(c));
    } else if (compressedFont) {
        port_->sendByte(kEpsonCondensed);
    }
}

// ---------------------------------------------------------------- writing

bool PrintChannel::sendToPrinter(std::uint8_t byte)
{
    // Retry sends the same byte again, so the text continues where it stopped. False means that
    // the user gave up.
    for (;;) {
        if (platform::printerReady(port_->sendByte(byte))) return true;
        if (notReadyBox() != 1) return false;
    }
}

bool PrintChannel::writeToFile(std::string_view text, bool hasLineFeeds)
{
    // DOS text mode: every LF reaches the disk as CR LF.
    bool ok;
    // The PDF layout takes a bare LF as the start of a new line, so it gets the text unchanged. In
    // a text file "a\nb" becomes "a\r\nb\r\n"; text without LF skips that copy and is written as
    // it is. out_ is a member, so its storage can be reused from line to line.
    if (pdf_) {
        ok = pdf_->add(text) && pdf_->add("\n");
    } else if (!hasLineFeeds) {
        ok = file_->write(text) && file_->write("\r\n");
    } else {
        out_.clear();
        out_.reserve(text.size() + 16);
        for (char c : text) {
            if (c == '\n') out_ += '\r';
            out_ += c;
        }
        out_ += "\r\n";
        ok = file_->write(out_);
    }
    if (ok) return true;
    tui::messageBox(host_.tui(), kFileError);
    return false;
}

int PrintChannel::writeLine(std::string_view text) { return write(text, text.find('\n') != std::string_view::npos); }

int PrintChannel::writePlainLine(std::string_view text)
{
    // The caller promises that there is no LF, which saves the search in writeLine(). An LF passed
    // here would reach a text file without its CR.
    assert(text.find('\n') == std::string_view::npos);
    return write(text, false);
}

int PrintChannel::write(std::string_view text, bool hasLineFeeds)
{
    // The user has already been told of the failure or chose to cancel, so this shows no further
    // message.
    if (failed_) {
        hidePrintingBox();
        return -1;
    }
    bool ok = true;
    if (destination_ == ToPrinter) {
        // On the printer the line break comes before the text, in a file after it. The printer's
        // text is also cut at kMaxLine, whereas a file gets the whole line. With the destination
        // closed, the call sends nothing but still counts and returns 1.
        ok = sendToPrinter('\r') && sendToPrinter('\n');
        const std::size_t n = std::min(text.size(), kMaxLine);
        for (std::size_t i = 0; ok && i < n; ++i) ok = sendToPrinter(static_cast<std::uint8_t>(text[i]));
    } else if (destination_ == ToFile) {
        ok = writeToFile(text, hasLineFeeds);
    }
    if (!ok) {
        fail();
        return -1;
    }
    // Counts calls, not lines on paper: blankLines(3) adds one.
    ++writeCount_;
    if (destination_ != Closed) {
        // A box hidden by suspend() comes back with the next line written.
        if (!printingBoxShown()) showPrintingBox();
        else if (++sincePresent_ >= kLinesPerPresent) presentCount();
    }
    return 1;
}

int PrintChannel::blankLines(int n)
{
    // write() supplies one line break of its own, so n - 1 are put in the text: blankLines(3)
    // sends two LFs and a CR. The return value is 1 even when the write fails; the failure stays
    // in failed_.
    n = std::clamp(n, 1, kMaxBlankLines);
    std::string line(static_cast<std::size_t>(n - 1), '\n');
    line += '\r';
    writeLine(line);
    return 1;
}

int PrintChannel::newPage(int n)
{
    // The n line breaks follow the form feed and move down the new page: newPage(2) sends
    // "\f\r\n\r\n", newPage(0) just "\f". As with blankLines(), a failure shows only in failed_.
    n = std::clamp(n, 0, kMaxPageSkip);
    std::string line = "\f";
    for (int i = 0; i < n; ++i) line += "\r\n";
    writeLine(line);
    return 1;
}

// Ends the job at once. Closing the destination leaves close() nothing to finish, and failed_
// makes the remaining writes of a report fall through quickly.
void PrintChannel::fail()
{
    hidePrintingBox();
    if (port_) port_->abandon();
    port_ = nullptr;
    // The PDF first: it writes into the file.
    pdf_.reset();
    if (file_) {
        // A new text file keeps what reached it; a PDF that was never
        // finished, or a file that was to be written over, is dropped.
        if (replacing_) file_->discard();
        else file_->close();
    }
    file_.reset();
    destination_ = Closed;
    failed_ = 1;
}

// ---------------------------------------------------------------- ending

int PrintChannel::suspend()
{
    // Only the box goes; the destination stays open and the job can continue.
    hidePrintingBox();
    return 1;
}

void PrintChannel::finishPrinterJob()
{
    // The last lines may not have triggered a redraw, so the final count is put on the screen
    // before what may be a long wait.
    drawCount();
    host_.tui().refresh();
    for (;;) {
        // Any message from the port is shown before the status is judged, so it appears even when
        // the job succeeded.
        const unsigned st = port_->finish();
        // "queue rejecting jobs" and the like, from a spool command (UTF-8, in
        // the user's language), as the screen shows it.
        if (const std::string said = port_->message(); !said.empty()) host_.statusAlert(core::cp437OfTyped(said));
        if (platform::printerReady(st)) return;
        // Retry waits again for a spool command still at work, and sends the
        // job again to one that failed.
        if (notReadyBox() != 1) {
            port_->abandon();
            tui::messageBox(host_.tui(), kJobCancelled);
            return;
        }
    }
}

void PrintChannel::finishFile()
{
    if (!file_) return;
    bool ok = true;
    drawCount();
    if (pdf_) {
        // Finishing draws the last page and writes the end of the PDF, so it must come before the
        // file is closed. If it fails, the file is discarded instead.
        ok = pdf_->finish();
        pdf_.reset();
        if (ok) ok = file_->close();
        else file_->discard();
    } else {
        ok = file_->close();
    }
    if (!ok) tui::messageBox(host_.tui(), kFileError);
}

int PrintChannel::close()
{
    // After a failure the destination is already Closed, so neither branch runs and only the state
    // is reset. The result is 1 even if finishing failed, and failed_ is cleared, so a caller that
    // needs to know of failed writes asks before closing.
    if (destination_ == ToPrinter && port_) finishPrinterJob();
    else if (destination_ == ToFile) finishFile();
    port_ = nullptr;
    pdf_.reset();
    file_.reset();
    hidePrintingBox();
    destination_ = Closed;
    failed_ = 0;
    return 1;
}

// ---------------------------------------------------------------- the box

void PrintChannel::showPrintingBox()
{
    tui::Tui& tui = host_.tui();
    // The box is made on first use and kept for later jobs; hiding it does not destroy it.
    if (!printingBox_) {
        printingBox_ = makeBox(tui, {9, 28, 1, 21});
        printingBox_->put(0, 0, " Printing.....");
    }
    tui.show(*printingBox_);
    drawCount();
    tui.refresh();
    // The count was just drawn, so both redraw limits start again from here.
    sincePresent_ = 0;
    if (platform::Clock* clock = tui.clock()) presentedAtMs_ = clock->monotonicMs();
}

void PrintChannel::hidePrintingBox()
{
    if (printingBoxShown()) host_.tui().hide(*printingBox_);
}

void PrintChannel::drawCount()
{
    if (!printingBox_) return;
    char count[16];
    // The width of 3 guarantees at least three characters, which the subtraction below relies on:
    // 7 gives "  7", and 1234 is cut to "234". This draws into the window only; the caller
    // refreshes the screen.
    std::snprintf(count, sizeof count, "%3d", writeCount_);
    // A three-digit field: the running count shows its last three digits.
    std::string_view shown = count;
    shown = shown.substr(shown.size() - 3);
    printingBox_->put(0, 16, shown, host_.tui().dialogPalette().field);
}

void PrintChannel::presentCount()
{
    // Reset even when the time limit then prevents a redraw, so the clock is next read after
    // another 64 lines. Without a clock, the count is redrawn every 64 lines.
    sincePresent_ = 0;
    tui::Tui& tui = host_.tui();
    if (platform::Clock* clock = tui.clock()) {
        const std::int64_t now = clock->monotonicMs();
        if (now - presentedAtMs_ < kPresentEveryMs) return;
        presentedAtMs_ = now;
    }
    drawCount();
    tui.refresh();
}

// ---------------------------------------------------------------- options

int PrintChannel::editOptions(ReportOptions& report)
{
    tui::Tui& tui = host_.tui();
    // Each choice just past its label.
    static constexpr std::string_view kHint = " Space Bar for options ";
    static constexpr tui::DialogItem kItems[] = {
        tui::label(1, 2, "Printer port:"),
        tui::choiceField("FLD_port", 1, 16, 4, "LPT1,LPT2").withHint(kHint),
        tui::label(3, 2, "Compatibility:"),
        tui::choiceField("FLD_compat", 3, 18, 9, "IBM/Epson,HP Laser").withHint(kHint),
        tui::label(5, 2, "Graphics Characters:"),
        tui::choiceField("FLD_graphics", 5, 23, 3, "Yes,No").withHint(kHint),
        tui::label(7, 2, "Compressed font:"),
        tui::choiceField("FLD_compressed", 7, 19, 3, "Yes,No").withHint(kHint),
        tui::label(9, 2, "Cover Page:"),
        tui::choiceField("FLD_cover", 9, 14, 3, "Yes,No").withHint(kHint),
        tui::label(11, 2, "Headers:"),
        tui::choiceField("FLD_headers", 11, 11, 3, "Yes,No").withHint(kHint),
        tui::button("doit_butt", 13, 10, "OK", 1),
    };
    tui::Form form(tui, {{3, 41, 15, 30}, "[ Print Options ]", tui::KeyConvention::Plain, kItems});
    // These words must match the choices listed in the fields, as must the port and compatibility
    // names below, which are compared in full when read back.
    auto yesNo = [](int v) { return v ? "Yes" : "No"; };
    auto& portField = form["FLD_port"];
    auto& compatField = form["FLD_compat"];
    auto& graphicsField = form["FLD_graphics"];
    auto& compressedField = form["FLD_compressed"];
    auto& coverField = form["FLD_cover"];
    auto& headersField = form["FLD_headers"];
    portField.setValue(port == 1 ? "LPT2" : "LPT1");
    compatField.setValue(compatibility == HpLaser ? "HP Laser" : "IBM/Epson");
    graphicsField.setValue(yesNo(graphicsCharacters));
    compressedField.setValue(yesNo(compressedFont));
    coverField.setValue(yesNo(report.coverPage));
    headersField.setValue(yesNo(report.headers));
    // Nothing has been changed up to here, so leaving without OK keeps all the old options.
    if (form.run() != 1) return 0;
    // Port, compatibility and compressed font are read while a job is being opened, so a change
    // takes effect with the next one. A value other than "LPT2" selects port 0.
    port = portField.value() == "LPT2" ? 1 : 0;
    compatibility = compatField.value() == "HP Laser" ? HpLaser : IbmEpson;
    graphicsCharacters = startsWithY(graphicsField.value()) ? 1 : 0;
    compressedFont = startsWithY(compressedField.value()) ? 1 : 0;
    report.coverPage = startsWithY(coverField.value()) ? 1 : 0;
    report.headers = startsWithY(headersField.value()) ? 1 : 0;
    return 1;
}

}  // namespace tql::print
