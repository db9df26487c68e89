#pragma once
// The printer ports LPT1 and LPT2. A port takes one byte at a time and answers
// with the status bits of the PC printer service; a byte counts as printed only
// when none of the not-ready bits is set. The real ports (a device such as
// /dev/usb/lp0, or a spool command run without a shell) are still to be written;
// tests use FakePrinterPort.

#include <cstdint>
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

class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // Makes the port usable (opens the device or starts the spool command);
    // false when it cannot be.
    virtual bool open() = 0;
    // Sends one byte; the status after it.
    virtual unsigned sendByte(std::uint8_t byte) = 0;
    // The status without sending anything.
    virtual unsigned status() = 0;
    // Ends the job: closes the device, or closes the spool command's input and
    // waits for it.
    virtual void close() = 0;
};

// The two ports by number: 0 LPT1, 1 LPT2.
class PrinterPorts {
public:
    virtual ~PrinterPorts() = default;
    virtual PrinterPort& port(int number) = 0;
};

// Records the bytes it takes; can refuse a number of bytes or every byte.
class FakePrinterPort final : public PrinterPort {
public:
    bool open() override;
    unsigned sendByte(std::uint8_t byte) override;
    unsigned status() override { return offline_ || refusalsLeft_ > 0 ? refusal_ : kPrinterReady; }
    void close() override { isOpen_ = false; }

    // The next `times` bytes are refused with `status` (and not recorded).
    void refuse(int times, unsigned status = kPrinterTimeOut);
    // Every byte refused with `status` until set back online.
    void setOffline(bool offline, unsigned status = kPrinterOutOfPaper);
    // open() fails while set.
    void failOpen(bool fail) { failOpen_ = fail; }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    int refused() const { return refused_; }
    bool isOpen() const { return isOpen_; }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned refusal_ = kPrinterTimeOut;
    int refusalsLeft_ = 0;
    int refused_ = 0;
    bool offline_ = false;
    bool failOpen_ = false;
    bool isOpen_ = false;
};

class FakePrinterPorts final : public PrinterPorts {
public:
    PrinterPort& port(int number) override { return number == 1 ? lpt2 : lpt1; }
    FakePrinterPort lpt1, lpt2;
};

}  // namespace tql::platform
