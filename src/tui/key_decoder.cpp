/*
 * Turns the bytes a terminal sends into key, mouse and report events. feed() appends to buf_,
 * decode() moves pos_ through it one step at a time, and next() hands out the events gathered in
 * out_. A step either uses up bytes and returns Done, or returns NeedMore and leaves pos_ at the
 * start of the unfinished sequence, which is then read again from its beginning when more bytes
 * have come. inPaste_ chooses between reading keys and reading pasted text. When no more bytes are
 * expected, expire() settles what is left over.
 */
#include "tui/key_decoder.hpp"

#include "tui/screen.hpp"

namespace tql::tui {

namespace {

constexpr char kEsc = '\x1b';
// CSI 200 ~ in csiFinal() starts a paste; decodePaste() looks for this mark to end it.
constexpr std::string_view kPasteEnd = "\x1b[201~";
// A sequence longer than this without its final byte is garbage: drop it
// rather than hold input back for ever.
constexpr std::size_t kMaxSequence = 256;

// The fields of a CSI parameter string: "1;5" -> {{1},{5}}, "97:65;2" -> {{97,65},{2}}.
// An empty field or sub-field is -1.
using Fields = KeyDecoder::Fields;

// Every field gets at least one entry, so an empty string gives {{-1}}. A ';' opens a new field,
// and any other separator adds a sub-field to the current one.
Fields splitParams(std::string_view params)
{
    Fields fields(1);
    std::size_t i = 0;
    // Stops at the first byte that is not a digit without using it up; the loop below takes that
    // byte as the separator, so it moves on even through garbage.
    auto number = [&]() {
        long v = -1;
        if (i < params.size() && params[i] >= '0' && params[i] <= '9') {
            v = 0;
            while (i < params.size() && params[i] >= '0' && params[i] <= '9') {
                // Further digits are skipped once the value has eight, so it stays at or below
                // 99999999 and fits an int.
                if (v < 10'000'000) v = v * 10 + (params[i] - '0');
                ++i;
            }
        }
        return v;
    };
    fields.back().push_back(number());
    while (i < params.size()) {
        char sep = params[i++];
        if (sep == ';') fields.emplace_back();
        fields.back().push_back(number());
    }
    return fields;
}

long field(const Fields& f, std::size_t i, std::size_t sub = 0, long fallback = -1)
{
    // A missing field, a missing sub-field and an empty one (-1) all give the fallback, so "CSI A"
    // and "CSI 1;A" both read as having no modifiers.
    if (i >= f.size() || sub >= f[i].size() || f[i][sub] < 0) return fallback;
    return f[i][sub];
}

// Keys of "CSI n ~" (xterm, rxvt and the Linux console share these numbers).
KeyCode tildeKey(long n)
{
    // The numbers have gaps (16 lies between F5 and F6), so they are listed and not computed. None
    // means an unknown number, for which the callers emit nothing.
    switch (n) {
    case 1: case 7: return KeyCode::Home;
    case 2: return KeyCode::Ins;
    case 3: return KeyCode::Del;
    case 4: case 8: return KeyCode::End;
    case 5: return KeyCode::PgUp;
    case 6: return KeyCode::PgDn;
    case 11: return KeyCode::F1;
    case 12: return KeyCode::F2;
    case 13: return KeyCode::F3;
    case 14: return KeyCode::F4;
    case 15: return KeyCode::F5;
    case 17: return KeyCode::F6;
    case 18: return KeyCode::F7;
    case 19: return KeyCode::F8;
    case 20: return KeyCode::F9;
    case 21: return KeyCode::F10;
    default: return KeyCode::None;
    }
}

// Final bytes of "CSI 1;m X" and "SS3 X".
KeyCode letterKey(char c)
{
    // On None, decodeSs3() goes on to its keypad letters, while csiFinal() drops the sequence.
    switch (c) {
    case 'A': return KeyCode::Up;
    case 'B': return KeyCode::Down;
    case 'C': return KeyCode::Right;
    case 'D': return KeyCode::Left;
    case 'H': return KeyCode::Home;
    case 'F': return KeyCode::End;
    case 'P': return KeyCode::F1;
    case 'Q': return KeyCode::F2;
    case 'R': return KeyCode::F3;
    case 'S': return KeyCode::F4;
    default: return KeyCode::None;
    }
}

// A C0 control byte (or DEL) typed alone.
Key controlKey(unsigned char b)
{
    switch (b) {
    case 0x00: return Key::ctrl(' ');
    case 0x08: return Key::of(KeyCode::Backspace, kCtrl);
    case 0x09: return Key::of(KeyCode::Tab);
    // Ctrl+J; several terminals send it for Ctrl+Enter, and it serves for
    // Ctrl+Enter everywhere else.
    case 0x0A: return Key::of(KeyCode::Enter, kCtrl);
    case 0x0D: return Key::of(KeyCode::Enter);
    case 0x1B: return Key::of(KeyCode::Esc);
    case 0x7F: return Key::of(KeyCode::Backspace);
    default: break;
    }
    // 0x03 gives 'a' + 3 - 1 = 'c', so Ctrl+C. Backspace, Tab, LF and CR lie in this range too and
    // must be picked out above.
    if (b >= 0x01 && b <= 0x1A) return Key::ctrl(static_cast<char>('a' + b - 1));
    static constexpr char kRest[] = {'\\', ']', '^', '_'};
    // Only 0x1C..0x1F get here, since the callers pass nothing but bytes below 0x20 and 0x7F; the
    // index is thus 0..3.
    return Key::ctrl(kRest[b - 0x1C]);
}

// Kitty's private-use codes for the keypad and the keys it reports that the
// program has no use for.
constexpr long kKpFirst = 57399;  // KP_0
// The last keypad code: 57427 - 57399 = 28, so the 13 characters and 16 keys of the two tables in
// kittyKey() must together cover offsets 0..28.
constexpr long kKpBegin = 57427;

}  // namespace

void KeyDecoder::feed(std::string_view bytes)
{
    // Used bytes are dropped only when nothing is left or more than 4096 have piled up, which
    // saves moving the rest on every call. pos_ must be reset along with them, and views into buf_
    // do not outlive this call.
    if (pos_ > 0 && pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 4096) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_.append(bytes);
}

std::optional<InputEvent> KeyDecoder::next()
{
    // One decode() may queue many events, so it runs again only when the queue is empty. No event
    // does not mean no bytes: an unfinished sequence may still be held.
    if (out_.empty()) decode();
    if (out_.empty()) return std::nullopt;
    InputEvent e = out_.front();
    out_.pop_front();
    return e;
}

bool KeyDecoder::waiting()
{
    // After decode(), bytes remain only if they are an unfinished sequence, the kind expire()
    // settles. A paste does not count, as a pause in it says nothing about its end.
    decode();
    return pos_ < buf_.size() && !inPaste_;
}

void KeyDecoder::decode()
{
    // The mode is looked up for each step because a step can start or end a paste. A step that
    // returns Done must have moved pos_ forward, or this loop would not end.
    while (pos_ < buf_.size()) {
        Step s = inPaste_ ? decodePaste() : decodeOne();
        if (s == Step::NeedMore) break;
    }
}

void KeyDecoder::expire()
{
    // Complete sequences are decoded first, so the rest is one beginning without its end. Within a
    // paste nothing is given up, and a half-received end mark stays in the buffer.
    decode();
    if (inPaste_ || pos_ >= buf_.size()) return;
    std::string_view rest(buf_.data() + pos_, buf_.size() - pos_);
    // These three beginnings are also what real keys send: Esc, Alt+[ and Alt+Shift+O. While more
    // bytes could follow they were ambiguous, and decodeOne() had to hold them.
    if (rest == "\x1b") {
        emit(Key::of(KeyCode::Esc));
    } else if (rest == "\x1b[") {
        emit(Key::character('[', kAlt));
    } else if (rest == "\x1bO") {
        emit(Key::character('o', kAlt | kShift));
    } else if (rest[0] != kEsc) {
        refuse();  // an unfinished UTF-8 character
    }
    // Any other unfinished escape sequence is dropped without an event.
    pos_ = buf_.size();
}

void KeyDecoder::emitChar(char32_t u, std::uint8_t mods, bool pasted)
{
    int c = unicodeToCp437(u);
    if (c < 0) {
        refuse();
        return;
    }
    Key k = Key::character(static_cast<std::uint8_t>(c), mods);
    k.pasted = pasted;
    emit(k);
}

void KeyDecoder::emitByte(unsigned char b, std::uint8_t mods, bool pasted)
{
    // Callers check that b is at least 0x80 and that the table is set; 0x80 reads entry 0 and 0xFF
    // entry 127. The byte goes through Unicode, so the key still carries CP437 whatever the
    // terminal's set is.
    const char32_t u = (*options_.upperHalf)[b - 0x80];
    if (u == 0) refuse();
    else emitChar(u, mods, pasted);
}

KeyDecoder::Step KeyDecoder::decodeOne()
{
    // Forgets the NumLock state of the sequence before; takeMods() sets it to 0 or 1 if this one
    // reports it.
    reportedNumLock_ = -1;
    auto b = static_cast<unsigned char>(buf_[pos_]);
    if (b == 0x1B) return decodeEscape();
    return decodePlain(pos_, kNoMod);
}

KeyDecoder::Step KeyDecoder::decodePlain(std::size_t at, std::uint8_t mods)
{
    // The character starts at pos_, or one byte later when an ESC came before it. pos_ must stay
    // put until the character is complete, so that NeedMore keeps the ESC as well.
    auto b = static_cast<unsigned char>(buf_[at]);
    if (b < 0x20 || b == 0x7F) {
        Key k = controlKey(b);
        // Added to what the byte itself implies: ESC 0x01 is Ctrl+Alt+a, ESC CR is Alt+Enter.
        k.mods |= mods;
        emit(k);
        pos_ = at + 1;
        return Step::Done;
    }
    // With a single-byte character set the byte is complete in itself and must not be read as
    // UTF-8.
    if (b >= 0x80 && options_.upperHalf) {
        pos_ = at + 1;
        emitByte(b, mods);
        return Step::Done;
    }
    Utf8Char u = readUtf8(buf_, at);
    if (u.status == Utf8Char::NeedMore) return Step::NeedMore;
    pos_ = at + u.length;
    // U+0080..U+009F are control characters, not text, so they are refused like broken UTF-8.
    if (u.status == Utf8Char::Invalid || (u.code >= 0x80 && u.code < 0xA0)) {
        refuse();
        return Step::Done;
    }
    if (u.code >= 'A' && u.code <= 'Z' && (mods & (kAlt | kCtrl))) {
        // ESC X: Shift+Alt+x, told by the modifier and not the letter's case.
        emit(Key::character(static_cast<std::uint8_t>(u.code - 'A' + 'a'), mods | kShift));
        return Step::Done;
    }
    emitChar(u.code, mods);
    return Step::Done;
}

KeyDecoder::Step KeyDecoder::decodeEscape()
{
    // A lone ESC may be the Esc key or the start of a sequence; only later bytes or expire() can
    // tell.
    if (pos_ + 1 >= buf_.size()) return Step::NeedMore;
    char c = buf_[pos_ + 1];
    if (c == '[') return decodeCsi(pos_ + 2);
    if (c == 'O') return decodeSs3(pos_ + 2);
    if (c == kEsc) {
        // ESC ESC: the first is the Esc key; the second starts anew.
        emit(Key::of(KeyCode::Esc));
        // Only the first ESC is used up, so ESC ESC [ A gives Esc and then Up.
        pos_ += 1;
        return Step::Done;
    }
    return decodePlain(pos_ + 1, kAlt);
}

KeyDecoder::Step KeyDecoder::decodeSs3(std::size_t start)
{
    // Some terminals put the modifier between O and the letter: ESC O 5 P has mod 5, which
    // takeMods() turns into Ctrl, for Ctrl+F1.
    std::size_t i = start;
    long mod = 0;
    while (i < buf_.size() && buf_[i] >= '0' && buf_[i] <= '9') {
        if (mod < 1000) mod = mod * 10 + (buf_[i] - '0');
        ++i;
    }
    if (i >= buf_.size()) {
        if (i - pos_ <= kMaxSequence) return Step::NeedMore;
        pos_ = i;
        return Step::Done;
    }
    char f = buf_[i];
    if (f < 0x40 || f > 0x7E) {
        // Not a sequence after all: Alt+O (typed with Shift), then the byte anew.
        emit(Key::character('o', kAlt | kShift));
        // Digits read after the O are given back too and are decoded as typed characters.
        pos_ = start;
        return Step::Done;
    }
    pos_ = i + 1;
    // Without a modifier number takeMods() must not be called: where locks are reported, it would
    // take the missing bit for NumLock being off.
    std::uint8_t mods = mod > 1 ? takeMods(mod) : std::uint8_t{kNoMod};
    // This has to come before letterKey(), which would take the same four letters for F1..F4; the
    // console sends its function keys in the CSI [ form handled by decodeCsi().
    if (options_.linuxConsole) {
        switch (f) {
        case 'P': return Step::Done;  // NumLock
        case 'Q': emit(Key::character('/', mods)); return Step::Done;
        case 'R': emit(Key::character('*', mods)); return Step::Done;
        case 'S': emit(Key::of(KeyCode::GreyMinus, mods)); return Step::Done;
        default: break;
        }
    }
    if (KeyCode k = letterKey(f); k != KeyCode::None) {
        emit(Key::of(k, mods));
        return Step::Done;
    }
    switch (f) {
    case 'k': case 'l': emit(Key::of(KeyCode::GreyPlus, mods)); break;
    case 'm': emit(Key::of(KeyCode::GreyMinus, mods)); break;
    case 'M': emit(Key::of(KeyCode::Enter, mods)); break;
    case 'j': emit(Key::character('*', mods)); break;
    case 'o': emit(Key::character('/', mods)); break;
    case 'n': emit(Key::character('.', mods)); break;
    case 'X': emit(Key::character('=', mods)); break;
    // rxvt's Ctrl+arrows.
    case 'a': emit(Key::of(KeyCode::Up, mods | kCtrl)); break;
    case 'b': emit(Key::of(KeyCode::Down, mods | kCtrl)); break;
    case 'c': emit(Key::of(KeyCode::Right, mods | kCtrl)); break;
    case 'd': emit(Key::of(KeyCode::Left, mods | kCtrl)); break;
    default:
        // The keypad digits run from 'p' for 0 to 'y' for 9: 'r' gives '0' + 2 = '2'.
        if (f >= 'p' && f <= 'y') emit(Key::character(static_cast<std::uint8_t>('0' + (f - 'p')), mods));
        break;  // anything else is swallowed
    }
    return Step::Done;
}

KeyDecoder::Step KeyDecoder::decodeCsi(std::size_t start)
{
    std::size_t i = start;
    if (i >= buf_.size()) return Step::NeedMore;
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (buf_[i] == '[') {
        if (i + 1 >= buf_.size()) return Step::NeedMore;
        char f = buf_[i + 1];
        pos_ = i + 2;
        // Counts on F1..F5 standing in a row in KeyCode: 'C' is two after 'A' and gives F3. Other
        // letters are swallowed, pos_ being past them already.
        if (f >= 'A' && f <= 'E') emit(Key::of(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (f - 'A'))));
        return Step::Done;
    }
    // The old X10 mouse report: CSI M and three bytes.
    if (buf_[i] == 'M') {
        if (i + 3 >= buf_.size()) return Step::NeedMore;
        // Each value is sent with 32 added, and the coordinates count from 1, hence 33: the bytes
        // ' ', '!', '!' are the left button at row 0, column 0.
        int b = static_cast<unsigned char>(buf_[i + 1]) - 32;
        int col = static_cast<unsigned char>(buf_[i + 2]) - 33;
        int row = static_cast<unsigned char>(buf_[i + 3]) - 33;
        pos_ = i + 4;
        if ((b & 32) || !Screen::contains(row, col)) return Step::Done;
        Key k = Key::of(KeyCode::Mouse);
        k.mouse.row = row;
        k.mouse.column = col;
        k.mouse.press = (b & 3) != 3;
        // A release carries 3 in place of the button, so which one went up is unknown and 0 is
        // given.
        k.mouse.button = (b & 64) ? 64 + (b & 1) : (k.mouse.press ? (b & 3) : 0);
        if (b & 4) k.mods |= kShift;
        if (b & 8) k.mods |= kAlt;
        if (b & 16) k.mods |= kCtrl;
        emit(k);
        return Step::Done;
    }
    char marker = 0;
    if (buf_[i] == '<' || buf_[i] == '=' || buf_[i] == '>' || buf_[i] == '?') marker = buf_[i++];
    // Parameter bytes come first, then intermediate bytes, then one final byte. In CSI < 0;10;5 M
    // the marker is '<', the parameters are "0;10;5" and the final byte is 'M'.
    std::size_t paramsStart = i;
    while (i < buf_.size() && buf_[i] >= 0x30 && buf_[i] <= 0x3F) ++i;
    std::size_t interStart = i;
    while (i < buf_.size() && buf_[i] >= 0x20 && buf_[i] <= 0x2F) ++i;
    if (i >= buf_.size()) {
        // pos_ still stands at the ESC, so this measures the whole sequence.
        if (i - pos_ > kMaxSequence) {
            pos_ = i;
            return Step::Done;
        }
        return Step::NeedMore;
    }
    char f = buf_[i];
    if (f < 0x40 || f > 0x7E) {
        // Broken off by a byte that cannot be in a sequence: drop what came so far.
        pos_ = i;
        return Step::Done;
    }
    std::string params = buf_.substr(paramsStart, interStart - paramsStart);
    std::string inter = buf_.substr(interStart, i - interStart);
    // Used up before it is interpreted, so a sequence that csiFinal() ignores is gone as a whole
    // and none of it turns up as typed text.
    pos_ = i + 1;
    csiFinal(marker, params, inter, f);
    return Step::Done;
}

std::uint8_t KeyDecoder::takeMods(long encoded)
{
    // The number is the modifier bits plus one: 5 gives 4, which is kCtrl, and 133 gives 132, Ctrl
    // with NumLock (128). The low three bits match the Modifier enum; others are masked off at the
    // end.
    long m = encoded - 1;
    if (m < 0) m = 0;
    // A set bit proves NumLock is on. A clear one proves it is off only where the terminal reports
    // locks at all, so otherwise numLock_ keeps its value.
    if (m & 128) numLock_ = true;
    else if (locksReported_) numLock_ = false;
    if ((m & 128) || locksReported_) reportedNumLock_ = (m & 128) ? 1 : 0;
    return static_cast<std::uint8_t>(m & (kShift | kAlt | kCtrl));
}

void KeyDecoder::csiFinal(char marker, std::string_view params, std::string_view inter, char f)
{
    if (marker == '?' && f == 'u') {
        InputEvent e;
        e.type = InputEvent::Type::KittyFlags;
        // Missing flags count as 0.
        e.value = static_cast<int>(field(splitParams(params), 0, 0, 0));
        out_.push_back(e);
        return;
    }
    if (marker == '?' && f == 'c') {
        InputEvent e;
        e.type = InputEvent::Type::DeviceAttributes;
        out_.push_back(e);
        return;
    }
    if (marker == '<' && (f == 'M' || f == 'm')) {
        mouse(params, f);
        return;
    }
    if (marker != 0 || !inter.empty()) return;  // other reports: ignored

    Fields p = splitParams(params);
    // Defaults to 1, the encoding for no modifiers.
    long modParam = field(p, 1, 0, 1);
    switch (f) {
    case '~': {
        long n = field(p, 0);
        // From here on decode() uses decodePaste() until the end mark. The CR state is cleared so
        // that a paste starting with LF keeps that line end.
        if (n == 200) {
            inPaste_ = true;
            pasteAfterCr_ = false;
            return;
        }
        if (n == 27) {
            // xterm modifyOtherKeys: CSI 27 ; mods ; code ~ is the kitty form code ; mods.
            kittyKey(Fields{{field(p, 2, 0, 0)}, {modParam}});
            return;
        }
        KeyCode k = tildeKey(n);
        // Called even for an unknown key, because it also records NumLock.
        std::uint8_t mods = takeMods(modParam);
        if (k != KeyCode::None) emit(Key::of(k, mods));
        return;
    }
    case '^': case '@': {
        // rxvt: ^ for Ctrl, @ for Ctrl+Shift on the keys of the ~ table.
        KeyCode k = tildeKey(field(p, 0));
        if (k != KeyCode::None) emit(Key::of(k, f == '^' ? kCtrl : (kCtrl | kShift)));
        return;
    }
    case 'u':
        kittyKey(p);
        return;
    case 'Z':
        // The sequence itself means Shift+Tab, so Shift is added whether or not the parameter has
        // it.
        emit(Key::of(KeyCode::Tab, static_cast<std::uint8_t>(takeMods(modParam) | kShift)));
        return;
    case 'a': case 'b': case 'c': case 'd': {
        // rxvt's Shift+arrows.
        static constexpr KeyCode kArrows[] = {KeyCode::Up, KeyCode::Down, KeyCode::Right, KeyCode::Left};
        emit(Key::of(kArrows[f - 'a'], kShift));
        return;
    }
    case 'R':
        // CSI row;col R is a cursor position report, CSI 1;m R is Shift+F3 and the like.
        if (p.size() > 1 && field(p, 0) != 1) return;
        break;
    default:
        break;
    }
    if (KeyCode k = letterKey(f); k != KeyCode::None) emit(Key::of(k, takeMods(modParam)));
    // Anything else (focus reports, window reports, E for the keypad's 5) is swallowed.
}

void KeyDecoder::kittyKey(const Fields& p)
{
    // The fields are code:shifted, modifiers:event and text. CSI 97:65;2 u is code 97 with shifted
    // form 65 and Shift held, and ends up as a plain 'A'.
    long code = field(p, 0, 0, 0);
    long shifted = field(p, 0, 1);
    long event = field(p, 1, 1, 1);
    std::uint8_t mods = takeMods(field(p, 1, 0, 1));
    // Returns only after takeMods(), so a release still updates NumLock.
    if (event == 3) return;  // a release

    switch (code) {
    case 27: emit(Key::of(KeyCode::Esc, mods)); return;
    case 13: emit(Key::of(KeyCode::Enter, mods)); return;
    case 9: emit(Key::of(KeyCode::Tab, mods)); return;
    case 127: emit(Key::of(KeyCode::Backspace, mods)); return;
    case 8: emit(Key::of(KeyCode::Backspace, mods | kCtrl)); return;
    default: break;
    }
    if (code >= kKpFirst && code <= kKpBegin) {
        static constexpr char kPadChars[] = "0123456789./*";
        long n = code - kKpFirst;
        if (n < 13) {
            // The text the terminal sends wins over the table; without it 57400 is offset 1, '1'.
            // Shift is taken off because the character is already settled.
            long text = field(p, 2);
            emitChar(text > 0 ? static_cast<char32_t>(text) : static_cast<char32_t>(kPadChars[n]),
                     static_cast<std::uint8_t>(mods & ~kShift));
            return;
        }
        static constexpr KeyCode kPadKeys[] = {
            KeyCode::GreyMinus, KeyCode::GreyPlus, KeyCode::Enter, KeyCode::None /* = */,
            KeyCode::None /* , */, KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down,
            KeyCode::PgUp, KeyCode::PgDn, KeyCode::Home, KeyCode::End, KeyCode::Ins, KeyCode::Del,
            KeyCode::None /* begin */};
        KeyCode k = kPadKeys[n - 13];
        // None in the table covers two cases: '=' and ',' are sent as characters, the begin key
        // gives nothing.
        if (k != KeyCode::None) emit(Key::of(k, mods));
        else if (code == kKpFirst + 16) emitChar('=', mods);
        else if (code == kKpFirst + 17) emitChar(',', mods);
        return;
    }
    // 57344..63743 is Unicode's private-use area. The keypad codes lie inside it, so they have to
    // be dealt with before this test.
    if (code < 32 || (code >= 57344 && code <= 63743) || code > 0x10FFFF) return;  // modifiers, locks, media

    if (mods & (kCtrl | kAlt)) {
        // Shortcuts go by the unshifted key with Shift as a modifier;
        // modifyOtherKeys may send the shifted letter instead.
        if (code >= 'A' && code <= 'Z') {
            // Code 78 ('N') with Ctrl+Shift becomes 'n' with Ctrl+Shift, the same key as when the
            // terminal sends 110. decodePlain() does likewise for ESC and a capital.
            code += 'a' - 'A';
            mods |= kShift;
        }
        if (code == ' ' && mods == kCtrl) {
            emit(Key::ctrl(' '));
            return;
        }
        // Ctrl alone, to agree with controlKey() on 0x0A; with Shift or Alt as well it stays a
        // 'j'.
        if (code == 'j' && mods == kCtrl) {
            // Ctrl+J is LF, which serves as Ctrl+Enter; it does so in every form.
            emit(Key::of(KeyCode::Enter, kCtrl));
            return;
        }
        emitChar(static_cast<char32_t>(code), mods);
        return;
    }
    // A text key (kitty flag 8): the text it makes, when the terminal sends it.
    std::uint8_t rest = static_cast<std::uint8_t>(mods & ~kShift);
    if (p.size() > 2 && field(p, 2) > 0) {
        // One key press may make several characters, and each becomes a key of its own: CSI
        // 97;;229 u gives the single character U+00E5.
        for (long t : p[2])
            if (t > 0) emitChar(static_cast<char32_t>(t), rest);
        return;
    }
    if (mods & kShift) {
        // The terminal's own shifted form is preferred, as it knows the keyboard layout; failing
        // that, 'a' (97) becomes 'A' (65).
        if (shifted > 0) code = shifted;
        else if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    }
    emitChar(static_cast<char32_t>(code), rest);
}

void KeyDecoder::mouse(std::string_view params, char final)
{
    Fields p = splitParams(params);
    long b = field(p, 0, 0, 0);
    // Coordinates count from 1: "0;10;5" is the left button at column 9, row 4. A missing one
    // becomes -1.
    int col = static_cast<int>(field(p, 1, 0, 0)) - 1;
    int row = static_cast<int>(field(p, 2, 0, 0)) - 1;
    if ((b & 32) || !Screen::contains(row, col)) return;  // motion, or outside the screen
    Key k = Key::of(KeyCode::Mouse);
    if (b & 64) {
        if (b & 2) return;  // sideways wheel
        k.mouse.button = 64 + static_cast<int>(b & 1);
    } else {
        k.mouse.button = static_cast<int>(b & 3);
    }
    k.mouse.row = row;
    k.mouse.column = col;
    // The final byte tells press ('M') from release ('m'), so here a release still names its
    // button, unlike in the X10 form.
    k.mouse.press = final == 'M';
    if (b & 4) k.mods |= kShift;
    if (b & 8) k.mods |= kAlt;
    if (b & 16) k.mods |= kCtrl;
    emit(k);
}

KeyDecoder::Step KeyDecoder::decodePaste()
{
    std::string_view rest(buf_.data() + pos_, buf_.size() - pos_);
    if (rest.substr(0, kPasteEnd.size()) == kPasteEnd) {
        pos_ += kPasteEnd.size();
        inPaste_ = false;
        return Step::Done;
    }
    // The bytes so far could still become the end mark, as ESC [ 2 could, so they wait. ESC [ A
    // could not: its ESC is dropped below as a control and "[A" is pasted as text.
    if (rest[0] == kEsc && kPasteEnd.substr(0, rest.size()) == rest) return Step::NeedMore;

    auto b = static_cast<unsigned char>(rest[0]);
    bool afterCr = pasteAfterCr_;
    // Cleared at every character, so only an LF directly after a CR is swallowed: CR LF gives one
    // Enter, CR LF LF two.
    pasteAfterCr_ = false;
    if (b < 0x20 || b == 0x7F) {
        ++pos_;
        Key k;
        if (b == '\r') {
            pasteAfterCr_ = true;
            k = Key::of(KeyCode::Enter);
        } else if (b == '\n') {
            if (afterCr) return Step::Done;  // CR LF is one line end
            k = Key::of(KeyCode::Enter);
        } else if (b == '\t') {
            k = Key::of(KeyCode::Tab);
        } else {
            return Step::Done;  // other controls in a paste are dropped
        }
        // Marks the line ends and tabs too, so that a pasted Enter can be told from one pressed by
        // the user.
        k.pasted = true;
        emit(k);
        return Step::Done;
    }
    if (b >= 0x80 && options_.upperHalf) {
        ++pos_;
        emitByte(b, kNoMod, true);
        return Step::Done;
    }
    Utf8Char u = readUtf8(buf_, pos_);
    if (u.status == Utf8Char::NeedMore) return Step::NeedMore;
    pos_ += u.length;
    // The same refusals as in decodePlain(); the paste then goes on with the next character.
    if (u.status == Utf8Char::Invalid || (u.code >= 0x80 && u.code < 0xA0)) {
        refuse();
        return Step::Done;
    }
    emitChar(u.code, kNoMod, true);
    return Step::Done;
}

}  // namespace tql::tui
