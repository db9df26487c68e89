#pragma once
// What LPT1 and LPT2 are on this machine. The teacher names them outside the
// program, in the environment or in a settings file:
//
//   TQL_LPT1, TQL_LPT2             the environment, which wins
//   $XDG_CONFIG_HOME/tql/printers  (else ~/.config/tql/printers), lines
//                                  "LPT1 = ..." and "LPT2 = ..."; '#' starts
//                                  a comment line
//
// A value is either a device file ("/dev/usb/lp0") or, after a '|', a spool
// command ("|lp -o raw -d office"): words split at blanks, a word may be put in
// double or single quotes to hold blanks; no shell ever sees it. LPT1 that
// nobody set is "|lp -o raw"; LPT2 that nobody set is not ready.
//
// Because the file names commands to run, it is not used unless it and its
// directory are the user's own and nobody else may write either; a refused
// file sets no port.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_port.hpp"

namespace tql::platform {

struct PortSetting {
    enum class Kind { Unset, Device, Spool };
    Kind kind = Kind::Unset;
    std::string device;                // Device
    std::vector<std::string> command;  // Spool

    bool operator==(const PortSetting&) const = default;
};

// One value: "" Unset, "|words..." Spool (Unset when no word follows), else Device.
PortSetting parsePortSetting(std::string_view value);

// A spool command's words: split at blanks; '"' and '\'' quote.
std::vector<std::string> splitCommandWords(std::string_view text);

struct PrinterSettings {
    PortSetting lpt[2];
    // The settings file was there but not safe to use.
    bool fileRefused = false;
};

// The settings from the two environment values (null or empty: not set) and
// the settings file at settingsPath (missing: no settings), with the defaults
// for what is left unset.
PrinterSettings readPrinterSettings(const char* lpt1, const char* lpt2, const std::string& settingsPath);
// The same from the settings file's text (empty when there is none, or it was
// refused: fileRefused).
PrinterSettings printerSettingsOf(std::string_view fileText, bool fileRefused, const char* lpt1, const char* lpt2);

// userConfigDirectory()/printers, or "" when there is no such directory.
std::string defaultPrinterSettingsFile();

// A port for a setting.
std::unique_ptr<PrinterPort> makePrinterPort(const PortSetting& setting);

// The program's ports: the settings read at construction and at every reload().
class SystemPrinterPorts final : public PrinterPorts {
public:
    using Environment = std::function<const char*(const char*)>;
    // The real environment and the user's settings file by default.
    explicit SystemPrinterPorts(Environment environment = {}, std::string settingsFile = defaultPrinterSettingsFile());
    ~SystemPrinterPorts() override;

    void reload() override;
    PrinterPort& port(int number) override;
    bool settingsRefused() const override { return settings_.fileRefused; }
    const PrinterSettings& settings() const { return settings_; }

private:
    Environment environment_;
    std::string settingsFile_;
    PrinterSettings settings_;
    std::unique_ptr<PrinterPort> ports_[2];
};

}  // namespace tql::platform
