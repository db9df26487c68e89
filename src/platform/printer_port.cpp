#include "platform/printer_port.hpp"

namespace tql::platform {

bool FakePrinterPort::open()
{
    isOpen_ = !failOpen_;
    return isOpen_;
}

unsigned FakePrinterPort::sendByte(std::uint8_t byte)
{
    if (offline_ || refusalsLeft_ > 0) {
        if (refusalsLeft_ > 0) --refusalsLeft_;
        ++refused_;
        return refusal_;
    }
    bytes_.push_back(byte);
    return kPrinterReady;
}

void FakePrinterPort::refuse(int times, unsigned status)
{
    refusalsLeft_ = times;
    refusal_ = status;
}

void FakePrinterPort::setOffline(bool offline, unsigned status)
{
    offline_ = offline;
    refusal_ = status;
}

}  // namespace tql::platform
