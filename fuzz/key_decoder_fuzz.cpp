// Any bytes from a terminal, split into reads anywhere: the decoder must give
// events that make sense (mouse reports on the screen, characters with a CP437
// form), the same events however the bytes were split, and never hold input
// back once it has expired.
//
// Input: one byte of options (bit 0: the Linux console's keypad; bit 1: a set
// of one byte per character), one byte that seeds where the reads are split,
// then the bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "tui/key_decoder.hpp"
#include "tui/screen.hpp"

namespace {

using namespace tql::tui;

using tql::fuzzing::check;

// Long sequences are dropped where a read ends, so splitting changes what is
// left of them; below this length no sequence can reach the limit.
constexpr std::size_t kSplitInvariantLength = 200;

std::string describe(const InputEvent& e)
{
    std::string s = std::to_string(static_cast<int>(e.type)) + ":" + std::to_string(e.value);
    if (e.type == InputEvent::Type::Key) {
        const Key& k = e.key;
        s += keyName(k) + (k.pasted ? "/p" : "");
        if (k.code == KeyCode::Mouse)
            s += "@" + std::to_string(k.mouse.row) + "," + std::to_string(k.mouse.column) + "," +
                 std::to_string(k.mouse.button) + (k.mouse.press ? "+" : "-");
    }
    return s;
}

void checkEvent(const InputEvent& e)
{
    if (e.type != InputEvent::Type::Key) return;
    const Key& k = e.key;
    check(k.code <= KeyCode::Resize, "a key code the program knows");
    check(k.code != KeyCode::Resize && k.code != KeyCode::None, "no resize or empty key from bytes");
    check((k.mods & ~(kShift | kAlt | kCtrl)) == 0, "only the three modifiers");
    if (k.code == KeyCode::Mouse) check(Screen::contains(k.mouse.row, k.mouse.column), "a click on the screen");
    if (k.pasted) check(k.code == KeyCode::Char || k.code == KeyCode::Enter || k.code == KeyCode::Tab, "a paste types");
}

std::vector<std::string> run(KeyDecoderOptions options, std::string_view bytes, const std::vector<std::size_t>& cuts)
{
    KeyDecoder d(options);
    std::vector<std::string> events;
    std::size_t from = 0;
    auto take = [&] {
        while (auto e = d.next()) {
            checkEvent(*e);
            events.push_back(describe(*e));
        }
    };
    for (std::size_t cut : cuts) {
        d.feed(bytes.substr(from, cut - from));
        from = cut;
        take();
    }
    d.feed(bytes.substr(from));
    take();
    if (d.waiting()) d.expire();
    take();
    // What expired is gone: a paste may still be open, but nothing waits.
    check(!d.waiting(), "nothing is held back after the wait");
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    KeyDecoderOptions options;
    options.linuxConsole = data[0] & 1;
    if (data[0] & 2) {
        options.upperHalf.emplace();
        for (int b = 0xA0; b < 0x100; ++b) (*options.upperHalf)[static_cast<std::size_t>(b - 0x80)] = static_cast<char32_t>(b);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    const std::vector<std::string> whole = run(options, bytes, {});
    // Cut before every byte, and at places the seed picks.
    std::vector<std::size_t> everywhere, picked;
    std::uint32_t seed = data[1] * 2654435761u + 1;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        everywhere.push_back(i);
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 3 == 0) picked.push_back(i);
    }
    const std::vector<std::string> byByte = run(options, bytes, everywhere);
    const std::vector<std::string> byPick = run(options, bytes, picked);
    if (bytes.size() < kSplitInvariantLength) {
        check(byByte == whole, "the same events byte by byte as all at once");
        check(byPick == whole, "the same events however the reads are split");
    }
    return 0;
}
