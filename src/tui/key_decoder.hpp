#pragma once
// Bytes from a terminal in, keys out. Knows the xterm, rxvt and Linux console
// forms, xterm's modifyOtherKeys, the kitty keyboard protocol, SGR mouse reports
// and bracketed paste; characters in UTF-8 or a set of one byte per character.
// Needs no tty: feed it byte strings and take events.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/key.hpp"

namespace tql::tui {

struct InputEvent {
    enum class Type : std::uint8_t {
        Key,              // see key
        Refused,          // a character with no CP437 form, or bytes that are not UTF-8:
                          // nothing is delivered, the refusal tone sounds
        KittyFlags,       // the answer to the kitty keyboard query (value: the flags)
        DeviceAttributes, // the answer to the primary device attributes query
    };
    Type type = Type::Key;
    Key key{};
    int value = 0;
    // NumLock as reported with this key: -1 not reported, else 0 or 1.
    std::int8_t numLock = -1;

    static InputEvent of(const Key& k) { InputEvent e; e.key = k; return e; }
};

struct KeyDecoderOptions {
    // The Linux console's application keypad sends ESC O Q/R/S for / * - (and
    // ESC O P for NumLock), where xterm sends F2..F4 and F1.
    bool linuxConsole = false;
    // A terminal whose character set has one byte per character (ISO-8859-1 and
    // the like): what its bytes 128 to 255 stand for, 0 for none. Without it
    // characters come as UTF-8.
    std::optional<std::array<char32_t, 128>> upperHalf;
};

class KeyDecoder {
public:
    // The fields of a CSI parameter string, each with its sub-fields.
    using Fields = std::vector<std::vector<long>>;

    explicit KeyDecoder(KeyDecoderOptions options = {}) : options_(options) {}

    void feed(std::string_view bytes);
    // The next complete event, or nothing when the bytes held so far do not make one.
    std::optional<InputEvent> next();
    // True when the bytes held end in the start of a sequence that may still go on
    // (a lone ESC above all): the caller waits a little, then calls expire().
    // Events already complete are still there for next().
    bool waiting();
    // Nothing more came: a lone ESC is the Esc key, ESC [ and ESC O are Alt+[ and
    // Alt+O, anything else unfinished is dropped.
    void expire();

    // Set when the terminal reports every key with its lock state (kitty flag 8):
    // then a report without the NumLock bit means NumLock is off.
    void setLocksReported(bool on) { locksReported_ = on; }
    // NumLock as the terminal last reported it, if it ever did.
    std::optional<bool> numLock() const { return numLock_; }

private:
    enum class Step : std::uint8_t { Done, NeedMore };

    void decode();
    Step decodeOne();
    Step decodePaste();
    Step decodeEscape();
    Step decodeCsi(std::size_t start);
    Step decodeSs3(std::size_t start);
    // One plain key (a control, ASCII, or a UTF-8 character) at pos; adds mods.
    Step decodePlain(std::size_t at, std::uint8_t mods);
    void csiFinal(char marker, std::string_view params, std::string_view intermediates, char final);
    // A key in the kitty form: code[:shifted] ; mods[:event] ; text.
    void kittyKey(const Fields& p);
    void mouse(std::string_view params, char final);
    std::uint8_t takeMods(long encoded);

    void emit(const Key& k)
    {
        InputEvent e = InputEvent::of(k);
        e.numLock = reportedNumLock_;
        reportedNumLock_ = -1;
        out_.push_back(e);
    }
    void refuse() { InputEvent e; e.type = InputEvent::Type::Refused; out_.push_back(e); }
    void emitChar(char32_t u, std::uint8_t mods, bool pasted = false);
    // A byte above 127 of a set of one byte per character.
    void emitByte(unsigned char b, std::uint8_t mods, bool pasted = false);

    KeyDecoderOptions options_;
    std::string buf_;
    std::size_t pos_ = 0;
    std::deque<InputEvent> out_;
    bool inPaste_ = false;
    bool pasteAfterCr_ = false;
    bool locksReported_ = false;
    std::optional<bool> numLock_;
    std::int8_t reportedNumLock_ = -1;  // from the sequence being decoded
};

}  // namespace tql::tui
