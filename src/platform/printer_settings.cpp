#include "platform/printer_settings.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "platform/files.hpp"
#include "platform/user_dirs.hpp"

namespace tql::platform {

namespace {

std::string_view trimmedText(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Neither group nor others may change it: not its content, and, for a
// directory, not which file its names lead to.
bool onlyTheUsers(const struct stat& st)
{
    return st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// The file's text when it is safe to act on: a regular file of the user's own
// in a directory of the user's own, neither of which group or others may
// write (in a directory they could write, they could put their own file in
// its place). refused is set when it is there but not safe.
std::string readSettingsFile(const std::string& path, bool& refused)
{
    refused = false;
    if (path.empty()) return {};
    std::string directory = directoryPart(path);
    if (directory.empty()) directory = ".";
    const std::string name = namePart(path);
    int dirFd;
    do {
        dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (dirFd < 0 && errno == EINTR);
    if (dirFd < 0) return {};
    int fd;
    do {
        fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    struct stat dirSt{};
    const bool dirSafe = ::fstat(dirFd, &dirSt) == 0 && onlyTheUsers(dirSt);
    ::close(dirFd);
    if (fd < 0) return {};
    struct stat st{};
    if (!dirSafe || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !onlyTheUsers(st)) {
        ::close(fd);
        refused = true;
        return {};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > 65536) break;  // a settings file is a few lines
    }
    ::close(fd);
    return text;
}

}  // namespace

// Quotes may open in the middle of a word: -d"front office" gives the one word -dfront office.
// Inside quotes the other quote mark is plain text, a backslash is never special, and a quote left
// open runs to the end.
std::vector<std::string> splitCommandWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word: a pair of quotes alone sets this without adding a
    // character, so an empty word is still pushed.
    bool inWord = false;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
            else word += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

PortSetting parsePortSetting(std::string_view value)
{
    value = trimmedText(value);
    PortSetting s;
    if (value.empty()) return s;
    if (value.front() == '|') {
        s.command = splitCommandWords(value.substr(1));
        if (!s.command.empty()) s.kind = PortSetting::Kind::Spool;
        return s;
    }
    s.kind = PortSetting::Kind::Device;
    s.device = std::string(value);
    return s;
}

PrinterSettings readPrinterSettings(const char* lpt1, const char* lpt2, const std::string& settingsPath)
{
    bool refused = false;
    const std::string text = readSettingsFile(settingsPath, refused);
    return printerSettingsOf(text, refused, lpt1, lpt2);
}

PrinterSettings printerSettingsOf(std::string_view text, bool fileRefused, const char* lpt1, const char* lpt2)
{
    PrinterSettings settings;
    settings.fileRefused = fileRefused;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = trimmedText(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = trimmedText(line.substr(0, eq));
        for (int n = 0; n < 2; ++n)
            if (equalsIgnoringCase(name, n == 0 ? "LPT1" : "LPT2")) settings.lpt[n] = parsePortSetting(line.substr(eq + 1));
    }
    const char* env[2] = {lpt1, lpt2};
    for (int n = 0; n < 2; ++n)
        if (env[n] && *env[n]) settings.lpt[n] = parsePortSetting(env[n]);
    // The system's spooler in raw mode, so that the set-up codes reach the
    // printer; but not in place of a port the refused file may have meant.
    if (settings.lpt[0].kind == PortSetting::Kind::Unset && !settings.fileRefused && !(lpt1 && *lpt1))
        settings.lpt[0] = PortSetting{PortSetting::Kind::Spool, {}, {"lp", "-o", "raw"}};
    return settings;
}

std::string defaultPrinterSettingsFile()
{
    const std::string dir = userConfigDirectory();
    return dir.empty() ? std::string() : dir + "/printers";
}

std::unique_ptr<PrinterPort> makePrinterPort(const PortSetting& setting)
{
    switch (setting.kind) {
    case PortSetting::Kind::Device: return std::make_unique<DevicePrinterPort>(setting.device);
    case PortSetting::Kind::Spool: return std::make_unique<SpoolPrinterPort>(setting.command);
    case PortSetting::Kind::Unset: break;
    }
    return std::make_unique<UnsetPrinterPort>();
}

SystemPrinterPorts::SystemPrinterPorts(Environment environment, std::string settingsFile)
    : environment_(std::move(environment)), settingsFile_(std::move(settingsFile))
{
    if (!environment_) environment_ = [](const char* name) -> const char* { return ::getenv(name); };
    reload();
}

SystemPrinterPorts::~SystemPrinterPorts() = default;

// Replacing the ports destroys the old ones, so a reference obtained from port() must not be used
// after this.
void SystemPrinterPorts::reload()
{
    settings_ = readPrinterSettings(environment_("TQL_LPT1"), environment_("TQL_LPT2"), settingsFile_);
    for (int n = 0; n < 2; ++n) ports_[n] = makePrinterPort(settings_.lpt[n]);
}

// The number counts from 0: 1 is LPT2, and any other value gives LPT1.
PrinterPort& SystemPrinterPorts::port(int number) { return *ports_[number == 1 ? 1 : 0]; }

}  // namespace tql::platform
