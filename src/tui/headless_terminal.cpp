/*
 * Plays a scripted user against the screens: script text becomes keys, presented frames are
 * collected, and their text can be searched. type() goes through parseKeys(), which hands each
 * bracketed name to namedKey(), and queues the result in script_; readKey() takes keys from the
 * front. The search methods look at what present() has stored in frames_. A read on an empty
 * script ends in ScriptExhausted unless the refill callback adds keys or the timeout still allows
 * an empty answer.
 */
#include "tui/headless_terminal.hpp"

#include <cctype>
#include <stdexcept>
#include <utility>

namespace tql::tui {

void HeadlessTerminal::type(std::string_view script)
{
    // The whole text is parsed before the first key is queued, so a script that throws leaves
    // script_ as it was.
    for (const Key& k : parseKeys(script)) script_.push_back(k);
}

void HeadlessTerminal::present(const Screen& screen)
{
    // A frame equal to the last one is not stored again: presenting A, A, B, A leaves A, B, A.
    if (frames_.empty() || !(frames_.back() == screen)) frames_.push_back(screen);
}

std::optional<Key> HeadlessTerminal::readKey(int timeoutMs)
{
    if (script_.empty() && refill_) refill_(*this);
    if (script_.empty()) {
        // No time is spent waiting here. The 1000th empty wait in a row still answers "no key",
        // the 1001st throws; a negative timeout means a blocking read and throws at once.
        if (timeoutMs >= 0 && ++emptyWaits_ <= kIdleWaitLimit) return std::nullopt;
        throw ScriptExhausted("the key script ran out; the screen was:\n" + screen().dump());
    }
    emptyWaits_ = 0;
    Key k = script_.front();
    script_.pop_front();
    if (k.code == KeyCode::None) {
        // A blocking read cannot time out, so the scripted wait is used up and the next key is
        // taken.
        if (timeoutMs < 0) return readKey(timeoutMs);
        return std::nullopt;
    }
    return k;
}

bool HeadlessTerminal::shows(std::string_view text) const
{
    for (int r = 0; r < kRows; ++r)
        if (screen().rowText(r).find(text) != std::string::npos) return true;
    return false;
}

bool HeadlessTerminal::everShowed(std::string_view text) const
{
    for (const Screen& s : frames_)
        for (int r = 0; r < kRows; ++r)
            if (s.rowText(r).find(text) != std::string::npos) return true;
    return false;
}

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Key namedKey(std::string_view keyText)
{
    std::uint8_t mods = kNoMod;
    std::string_view rest = keyText;
    // Modifier prefixes; a lone '-' after them is the minus key itself.
    for (;;) {
        auto dash = rest.find('-');
        // "Ctrl--" loses its prefix and stops here with "-" left; "Grey-" stops here too, its dash
        // being part of the name.
        if (dash == std::string_view::npos || dash + 1 >= rest.size()) break;
        std::string m = lower(rest.substr(0, dash));
        if (m == "ctrl") mods |= kCtrl;
        else if (m == "alt") mods |= kAlt;
        else if (m == "shift") mods |= kShift;
        else break;
        rest.remove_prefix(dash + 1);
    }
    // A single character keeps its case, unlike the names below: "Alt-T" gives 'T' with kAlt.
    if (rest.size() == 1) return Key::character(static_cast<std::uint8_t>(rest[0]), mods);
    static const std::pair<const char*, KeyCode> names[] = {
        {"enter", KeyCode::Enter}, {"tab", KeyCode::Tab},     {"esc", KeyCode::Esc},
        {"bs", KeyCode::Backspace}, {"ins", KeyCode::Ins},    {"del", KeyCode::Del},
        {"home", KeyCode::Home},   {"end", KeyCode::End},     {"pgup", KeyCode::PgUp},
        {"pgdn", KeyCode::PgDn},   {"up", KeyCode::Up},       {"down", KeyCode::Down},
        {"left", KeyCode::Left},   {"right", KeyCode::Right}, {"f1", KeyCode::F1},
        {"f2", KeyCode::F2},       {"f3", KeyCode::F3},       {"f4", KeyCode::F4},
        {"f5", KeyCode::F5},       {"f6", KeyCode::F6},       {"f7", KeyCode::F7},
        {"f8", KeyCode::F8},       {"f9", KeyCode::F9},       {"f10", KeyCode::F10},
        {"grey+", KeyCode::GreyPlus}, {"grey-", KeyCode::GreyMinus},
    };
    std::string name = lower(rest);
    if (name == "space") return Key::character(' ', mods);
    if (name == "lt") return Key::character('<', mods);
    if (name == "wait") return Key{};
    for (const auto& [n, code] : names)
        if (name == n) return Key::of(code, mods);
    throw std::invalid_argument("unknown key name <" + std::string(keyText) + ">");
}

}  // namespace

std::vector<Key> parseKeys(std::string_view script)
{
    std::vector<Key> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '<') {
            auto close = script.find('>', i + 2);  // allows "<>>" for '>' with modifiers
            if (close == std::string_view::npos)
                throw std::invalid_argument("unclosed key name in script");
            keys.push_back(namedKey(script.substr(i + 1, close - i - 1)));
            i = close;
        } else {
            // Each byte becomes one key, taken as CP437 without any decoding.
            keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
        }
    }
    return keys;
}

}  // namespace tql::tui
