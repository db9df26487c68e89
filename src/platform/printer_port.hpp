#pragma once
// The printer ports LPT1 and LPT2. A port takes one byte at a time and answers
// with the status bits of the PC printer service; a byte counts as printed only
// when none of the not-ready bits is set.
//
// Here a port is whatever the teacher names for it outside the program (see
// printer_settings.hpp): a device file (a USB or parallel printer such as
// /dev/usb/lp0), or a spool command run without a shell (LPT1 is `lp -o raw`
// unless set otherwise, so that the printer codes reach the printer untouched).
//
// One job at a time: open() starts it, sendByte() carries it, finish() ends it.
//   device  bytes are written in chunks as they come; the status bits are the
//           printer's own where the device reports them (LPGETSTATUS), else
//           what the writes met.
//   spool   bytes go to a private temporary file; finish() runs the command
//           with that file on its standard input and waits for it as long as
//           a device write may wait. A command that cannot start or exits
//           non-zero leaves the job held, so that finish() can send the whole
//           job again; one still running after the wait is waited for again
//           by the next finish() (never started a second time), and stopped
//           by abandon(). What it wrote first to its standard error is the
//           port's message().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tql::platform {

inline constexpr unsigned kPrinterTimeOut = 0x01;
inline constexpr unsigned kPrinterIoError = 0x08;
inline constexpr unsigned kPrinterSelected = 0x10;
inline constexpr unsigned kPrinterOutOfPaper = 0x20;
inline constexpr unsigned kPrinterAcknowledge = 0x40;
inline constexpr unsigned kPrinterNotBusy = 0x80;
// Any of these means the byte was not taken.
inline constexpr unsigned kPrinterNotReady = kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper;
// What a healthy port answers.
inline constexpr unsigned kPrinterReady = kPrinterSelected | kPrinterNotBusy;

inline bool printerReady(unsigned status) { return (status & kPrinterNotReady) == 0; }

class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // Starts a job (opens the device, or makes the spool job's file); false
    // when the port cannot be used now. Opening a port that has a job open
    // keeps that job.
    virtual bool open() = 0;
    // Sends one byte; the status after it. A byte answered with a not-ready
    // bit was not taken and may be sent again.
    virtual unsigned sendByte(std::uint8_t byte) = 0;
    // The status without sending anything.
    virtual unsigned status() = 0;
    // Ends the job: the device gets what is still held, the spool command runs
    // with the job on its input. kPrinterReady when the job got through; with
    // not-ready bits the job is kept, and finish() may be called again (which
    // sends it again) or abandon() drop it.
    virtual unsigned finish() = 0;
    // Drops the job. What a device has already taken stays printed.
    virtual void abandon() = 0;
    // What the printer's side said at the last finish() (a spool command's
    // first line of standard error); empty when nothing.
    virtual std::string message() const { return {}; }
};

// The two ports by number: 0 LPT1, 1 LPT2.
class PrinterPorts {
public:
    virtual ~PrinterPorts() = default;
    // Reads the settings again (a new job may use a printer set up meanwhile).
    // Not while a job is open.
    virtual void reload() {}
    virtual PrinterPort& port(int number) = 0;
    // The settings file was refused (not the user's own, or writable by
    // others); the ports it would have set are not ready.
    virtual bool settingsRefused() const { return false; }
};

// A port nobody set up (LPT2 by default): never ready.
class UnsetPrinterPort final : public PrinterPort {
public:
    bool open() override { return false; }
    unsigned sendByte(std::uint8_t) override { return kPrinterTimeOut; }
    unsigned status() override { return kPrinterTimeOut; }
    unsigned finish() override { return kPrinterReady; }
    void abandon() override {}
};

// A printer device file. The status comes from LPGETSTATUS where the device
// answers it (parallel and USB printers), else from the writes alone.
class DevicePrinterPort final : public PrinterPort {
public:
    // How long a write may wait for the printer to take bytes before the port
    // reports a time-out, as the PC printer service did.
    static constexpr int kTimeOutMs = 10000;

    explicit DevicePrinterPort(std::string path, int timeOutMs = kTimeOutMs);
    ~DevicePrinterPort() override;

    bool open() override;
    unsigned sendByte(std::uint8_t byte) override;
    unsigned status() override;
    unsigned finish() override;
    void abandon() override;

    const std::string& path() const { return path_; }

private:
    unsigned lineStatus();
    unsigned flushHeld();

    std::string path_;
    int timeOutMs_;
    int fd_ = -1;
    bool probed_ = false;  // the job's first byte has gone out
    std::vector<std::uint8_t> held_;
};

// A spool command (argv, found on PATH when it has no '/'), run without a shell.
class SpoolPrinterPort final : public PrinterPort {
public:
    // How long finish() waits for the command before it reports a time-out:
    // the same as a device write.
    static constexpr int kTimeOutMs = DevicePrinterPort::kTimeOutMs;

    explicit SpoolPrinterPort(std::vector<std::string> command, int timeOutMs = kTimeOutMs);
    ~SpoolPrinterPort() override;

    bool open() override;
    unsigned sendByte(std::uint8_t byte) override;
    unsigned status() override;
    unsigned finish() override;
    void abandon() override;
    std::string message() const override { return message_; }

    const std::vector<std::string>& command() const { return command_; }
    // The command of this job is running (started by finish(), not yet ended).
    bool commandRunning() const { return child_ > 0; }

private:
    bool flushHeld();
    bool startCommand();
    // Waits for the running command up to timeOutMs; true when it has ended,
    // with its wait status.
    bool waitForCommand(int timeOutMs, int& wstatus);
    void stopCommand();
    void readMessage();

    std::vector<std::string> command_;
    int timeOutMs_;
    int jobFd_ = -1;
    int errorFd_ = -1;  // the command's standard error, a private file
    int child_ = -1;    // the running command (its process group too)
    bool writeFailed_ = false;
    std::vector<std::uint8_t> held_;
    std::string message_;
};

// The Linux printer status (LPGETSTATUS: the port's status register) as the PC
// printer service reported it: the error line is active low and becomes the
// I/O error bit, paper-out is active high; select is passed on; busy and
// acknowledge are not looked at.
unsigned biosStatusFromLp(int lpStatus);

// The program named by a command's first word: itself when it has a '/',
// else the first executable of that name on PATH; empty when none.
std::string findProgram(const std::string& name);

// ---------------------------------------------------------------- for tests

// Records the bytes it takes; can refuse a number of bytes or every byte, and
// fail the end of a job.
class FakePrinterPort final : public PrinterPort {
public:
    bool open() override;
    unsigned sendByte(std::uint8_t byte) override;
    unsigned status() override { return offline_ || refusalsLeft_ > 0 ? refusal_ : kPrinterReady; }
    unsigned finish() override;
    void abandon() override;
    std::string message() const override { return message_; }

    // The next `times` bytes are refused with `status` (and not recorded).
    void refuse(int times, unsigned status = kPrinterTimeOut);
    // Every byte refused with `status` until set back online.
    void setOffline(bool offline, unsigned status = kPrinterOutOfPaper);
    // open() fails while set.
    void failOpen(bool fail) { failOpen_ = fail; }
    // The next `times` finish() calls fail with `status` (the job is kept),
    // the port's message() saying `message` meanwhile.
    void failFinish(int times, unsigned status = kPrinterIoError, std::string message = {});

    // Every byte taken, all jobs together.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    int refused() const { return refused_; }
    bool isOpen() const { return isOpen_; }
    int opens() const { return opens_; }
    int finishes() const { return finishes_; }  // finish() calls, failed ones included
    int jobsDone() const { return jobsDone_; }
    int abandoned() const { return abandoned_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::string message_;
    std::string finishMessage_;
    unsigned refusal_ = kPrinterTimeOut;
    unsigned finishFailure_ = kPrinterIoError;
    int refusalsLeft_ = 0;
    int finishFailuresLeft_ = 0;
    int refused_ = 0;
    int opens_ = 0;
    int finishes_ = 0;
    int jobsDone_ = 0;
    int abandoned_ = 0;
    bool offline_ = false;
    bool failOpen_ = false;
    bool isOpen_ = false;
};

class FakePrinterPorts final : public PrinterPorts {
public:
    PrinterPort& port(int number) override { return number == 1 ? lpt2 : lpt1; }
    bool settingsRefused() const override { return refusedSettings; }
    void reload() override { ++reloads; }
    FakePrinterPort lpt1, lpt2;
    bool refusedSettings = false;
    int reloads = 0;
};

}  // namespace tql::platform
