// The reports of a full class (2000 students, 300 scores each) printed to a
// file, against writing the same bytes to a file in one go; and the grade
// report as a PDF, with the memory a PDF job takes. Each report runs as a
// teacher's would: the destination box and the file name answered from the
// keyboard, the "Printing" box counting.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "full_class.hpp"
#include "measuring_terminal.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/paper.hpp"
#include "platform/printer_port.hpp"
#include "platform/raw_files.hpp"
#include "platform/services.hpp"
#include "print/print_channel.hpp"
#include "print/reports.hpp"
#include "tui/headless_terminal.hpp"
#include "tui/session.hpp"

namespace {

using namespace tql;

// A scratch directory that is the current one while the benchmark runs (a
// print file is named as typed, and the name field takes no '-').
struct Scratch {
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tqlbenchXXXXXX").string();
        if (::mkdtemp(pattern.data())) dir = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~Scratch()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::filesystem::path previous;
};

struct Printing : print::PrintHost {
    Printing() : session(term, services())
    {
        bench::fillFullClass(book, true);
        book.bookFile.path = scratch.dir + "/class.tql";
    }
    platform::Services services()
    {
        platform::Services s;
        s.clock = &clock;
        return s;
    }
    tui::Tui& tui() override { return session; }
    platform::FileSystem& files() override { return fs; }
    const platform::Drives& drives() override { return noDrives; }
    platform::PrinterPorts& printers() override { return ports; }
    bool floppyReady(char) override { return true; }
    platform::Paper paper() override { return platform::Paper::A4; }

    // The keys that send the next job to `name` (which is removed first).
    void answerWithFile(const std::string& name, const std::string& before = {})
    {
        std::filesystem::remove(name);
        for (const tui::Key& k : tui::parseKeys(before + "<Right><Enter>" + name + "<Enter>")) term.keys.push_back(k);
    }
    print::ReportContext context() { return {channel, options, book, core::BookIo{fs, clock, noDrives, quiet}, session}; }
    std::string bytesOf(const std::string& name)
    {
        std::string bytes;
        if (auto f = fs.open(name, platform::OpenMode::Read)) {
            char buffer[65536];
            long n;
            while ((n = f->read(buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    Scratch scratch;
    platform::PosixFileSystem posix;
    platform::FileSystem fs{posix};
    platform::SystemClock clock;
    platform::NoDrives noDrives;
    platform::FakePrinterPorts ports;
    core::SilentPrompter quiet;
    bench::MeasuringTerminal term;
    tui::Tui session;
    print::PrintChannel channel{*this};
    print::ReportOptions options;
    core::ClassBook book;
};

template <class Report>
void runReport(benchmark::State& state, Report report, const std::string& name, const std::string& dialogKeys = {})
{
    Printing p;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.answerWithFile(name, dialogKeys);
        state.ResumeTiming();
        auto ctx = p.context();
        if (report(ctx) != 1) state.SkipWithError("the report did not print");
        state.PauseTiming();
        bytes = std::filesystem::file_size(name);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The bytes the report gives, printed once to a file.
template <class Report>
std::string reportBytes(Printing& p, Report report, const std::string& dialogKeys)
{
    p.answerWithFile("report.txt", dialogKeys);
    auto ctx = p.context();
    report(ctx);
    return p.bytesOf("report.txt");
}

// The same bytes the report gave, written to a file in one call.
template <class Report>
void runRaw(benchmark::State& state, Report report, const std::string& dialogKeys = {})
{
    Printing p;
    const std::string bytes = reportBytes(p, report, dialogKeys);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("raw.txt");
        state.ResumeTiming();
        auto file = p.fs.open("raw.txt", platform::OpenMode::Write);
        if (!file || !file->write(bytes) || !file->close()) state.SkipWithError("the raw write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The same bytes written line by line, a write for each line (its CR LF
// included), as any program that prints lines to a file does.
template <class Report>
void runRawLines(benchmark::State& state, Report report, const std::string& dialogKeys = {})
{
    Printing p;
    const std::string bytes = reportBytes(p, report, dialogKeys);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find("\r\n", at);
        end = end == std::string::npos ? bytes.size() : end + 2;
        lines.push_back(std::string_view(bytes).substr(at, end - at));
        at = end;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("raw.txt");
        state.ResumeTiming();
        auto file = p.fs.open("raw.txt", platform::OpenMode::Write);
        bool ok = file.has_value();
        for (std::string_view line : lines) ok = ok && file->write(line);
        if (!ok || !file->close()) state.SkipWithError("the raw write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["lines"] = static_cast<double>(lines.size());
}

int gradeReport(print::ReportContext& ctx) { return print::printGradeReport(ctx); }
int allStudents(print::ReportContext& ctx) { return print::printAllStudents(ctx); }
// "[ Print Students ]" as it opens: notes off, Save Paper on; OK.
const std::string kPrintStudentsOk = "<Ctrl-Enter>";

void BM_GradeReportToFile(benchmark::State& state) { runReport(state, gradeReport, "report.txt"); }
BENCHMARK(BM_GradeReportToFile)->Unit(benchmark::kMillisecond);

void BM_GradeReportBytesRaw(benchmark::State& state) { runRaw(state, gradeReport); }
BENCHMARK(BM_GradeReportBytesRaw)->Unit(benchmark::kMillisecond);

void BM_GradeReportLinesRaw(benchmark::State& state) { runRawLines(state, gradeReport); }
BENCHMARK(BM_GradeReportLinesRaw)->Unit(benchmark::kMillisecond);

void BM_AllStudentsToFile(benchmark::State& state)
{
    runReport(state, allStudents, "report.txt", kPrintStudentsOk);
}
BENCHMARK(BM_AllStudentsToFile)->Unit(benchmark::kMillisecond);

void BM_AllStudentsBytesRaw(benchmark::State& state) { runRaw(state, allStudents, kPrintStudentsOk); }
BENCHMARK(BM_AllStudentsBytesRaw)->Unit(benchmark::kMillisecond);

void BM_AllStudentsLinesRaw(benchmark::State& state) { runRawLines(state, allStudents, kPrintStudentsOk); }
BENCHMARK(BM_AllStudentsLinesRaw)->Unit(benchmark::kMillisecond);

// 2000 students of 300 scores: a page each (49 continuation lines), 2000 pages.
void BM_GradeReportToPdf(benchmark::State& state) { runReport(state, gradeReport, "report.pdf"); }
BENCHMARK(BM_GradeReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// One of /proc/self/status's figures in kB (VmRSS, VmHWM), 0 when not there.
long statusKb(std::string_view field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':')
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return 0;
}

// A report as a PDF, and the memory it takes: the peak resident size during
// the job over the figure with the class open (the peak is set back to the
// present size first). The PDF's pages are drawn as they come, so the figure
// is the same for 2 pages or 10,000.
template <class Report>
void runPdfMemory(benchmark::State& state, Report report, const std::string& dialogKeys = {})
{
    Printing p;
    double overOpenMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.answerWithFile("report.pdf", dialogKeys);
        const long open = statusKb("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";
        state.ResumeTiming();
        auto ctx = p.context();
        if (report(ctx) != 1) state.SkipWithError("the report did not print");
        state.PauseTiming();
        overOpenMb = static_cast<double>(statusKb("VmHWM") - open) / 1024.0;
        state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("report.pdf"));
        state.ResumeTiming();
    }
    state.counters["peak_over_open_MB"] = overOpenMb;
    state.counters["class_open_MB"] = static_cast<double>(statusKb("VmRSS")) / 1024.0;
}

void BM_GradeReportPdfMemory(benchmark::State& state) { runPdfMemory(state, gradeReport); }
BENCHMARK(BM_GradeReportPdfMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Print All students, one a page (Save Paper off): 2000 pages of 300 lines
// and more, 10,000 PDF pages.
void BM_AllStudentsPdfMemory(benchmark::State& state)
{
    runPdfMemory(state, allStudents, "<Down><Space>n<Ctrl-Enter>");
}
BENCHMARK(BM_AllStudentsPdfMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
