#include "platform/allocation.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/signals.hpp"

namespace tql::platform {

namespace {

// std::set_new_handler takes a plain function: the guard it serves is here.
OutOfMemoryGuard* guarding = nullptr;

void touchPages(char* block, std::size_t bytes)
{
    // Every page written, so that the reserve is real memory and not a promise.
    for (std::size_t i = 0; i < bytes; i += 4096) block[i] = 0;
}

void writeAll(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

OutOfMemoryGuard::OutOfMemoryGuard(const char* message, int status, std::size_t reserveBytes)
    // Not new (std::nothrow): it throws inside and catches, and with no memory
    // even for that exception the program would abort here.
    : message_(message), status_(status), reserve_(static_cast<char*>(std::malloc(reserveBytes)))
{
    if (!reserve_) endNow();
    touchPages(reserve_, reserveBytes);
    guarding = this;
    previous_ = std::set_new_handler(onOutOfMemory);
}

OutOfMemoryGuard::~OutOfMemoryGuard()
{
    std::set_new_handler(previous_);
    guarding = nullptr;
    std::free(reserve_);
}

void OutOfMemoryGuard::onOutOfMemory()
{
    OutOfMemoryGuard* guard = guarding;
    if (!guard) throw std::bad_alloc();
    if (!guard->reserve_) guard->endNow();
    std::free(guard->reserve_);
    guard->reserve_ = nullptr;
    throw std::bad_alloc();
}

void OutOfMemoryGuard::endNow() const noexcept
{
    cleanUpBeforeSuddenEnd();
    writeAll(STDERR_FILENO, message_, std::strlen(message_));
    writeAll(STDERR_FILENO, "\n", 1);
    ::_exit(status_);
}

MemoryReserve::MemoryReserve(std::size_t bytes) : block_(new char[bytes]) { touchPages(block_.get(), bytes); }

bool MemoryReserve::release() noexcept
{
    if (!block_) return false;
    block_.reset();
    return true;
}

}  // namespace tql::platform
