/*
 * Feeds raw terminal bytes to the key decoder and checks the events that come out, including the
 * bytes it must refuse or swallow. Single keys are listed in two tables that run through one
 * parameterised test, each on a fresh decoder that may yield nothing but keys and may not be left
 * waiting. The later tests keep one decoder across several feeds, because a split sequence, an
 * open paste, a pending Esc and the last known NumLock all live in it between calls. Time is
 * played by calling expire() by hand.
 */
#include "tui/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tql::tui {
namespace {

// Every event the decoder gives for the bytes, with a lone Esc left waiting.
std::vector<InputEvent> decodeAll(KeyDecoder& d, std::string_view bytes)
{
    // Feeding only queues the bytes; events come out of next() until it has nothing complete to
    // give. An empty string therefore just drains what an earlier feed or expire() left behind.
    d.feed(bytes);
    std::vector<InputEvent> out;
    while (auto e = d.next()) out.push_back(*e);
    return out;
}

// Joins the events with single spaces, so a whole run compares as one string, such as "Esc Up",
// and a failure shows every event at once.
std::string describe(const std::vector<InputEvent>& events)
{
    std::string s;
    for (const InputEvent& e : events) {
        if (!s.empty()) s += ' ';
        switch (e.type) {
        case InputEvent::Type::Key: s += keyName(e.key); break;
        case InputEvent::Type::Refused: s += "<refused>"; break;
        case InputEvent::Type::KittyFlags: s += "<kitty " + std::to_string(e.value) + ">"; break;
        case InputEvent::Type::DeviceAttributes: s += "<DA1>"; break;
        }
    }
    return s;
}

// For input that must decode to keys alone. A refusal or a terminal reply fails the type check but
// is still added, so the caller's size check sees it too.
std::vector<Key> keysOf(std::string_view bytes, KeyDecoderOptions options = {})
{
    KeyDecoder d(options);
    std::vector<Key> keys;
    for (const InputEvent& e : decodeAll(d, bytes)) {
        EXPECT_EQ(e.type, InputEvent::Type::Key) << describe({e});
        keys.push_back(e.key);
    }
    // The bytes must be complete: a trailing lone Esc or half a sequence fails here rather than
    // passing as a missing key.
    EXPECT_FALSE(d.waiting()) << "left waiting after " << testing::PrintToString(std::string(bytes));
    return keys;
}

struct Case {
    // A std::string rather than a C string, since one case is a single NUL byte, which a C string
    // would read as empty.
    std::string bytes;
    Key key;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter, with control bytes
// escaped.
void PrintTo(const Case& c, std::ostream* os) { *os << testing::PrintToString(c.bytes) << " -> " << keyName(c.key); }

class OneKey : public testing::TestWithParam<Case> {};

TEST_P(OneKey, DecodesToTheKey)
{
    std::vector<Key> keys = keysOf(GetParam().bytes);
    // Has to stop the test, because keys[0] below does not exist when nothing was decoded.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], GetParam().key) << "got " << keyName(keys[0]);
}

const Key kCtrlEnter = Key::of(KeyCode::Enter, kCtrl);

// The number after the semicolon is one plus the modifier bits: Shift 1, Alt 2, Ctrl 4. So 1;5C is
// Ctrl+Right, 1;2A is Shift+Up and 1;6B is Shift+Ctrl+Down. A capital after ESC becomes the small
// letter with Alt and Shift, while a plain capital stays a character without modifiers.
INSTANTIATE_TEST_SUITE_P(
    Legacy, OneKey,
    testing::Values(
        // C0 controls
        Case{"\t", Key::of(KeyCode::Tab)}, Case{"\r", Key::of(KeyCode::Enter)},
        Case{"\x7f", Key::of(KeyCode::Backspace)}, Case{"\x08", Key::of(KeyCode::Backspace, kCtrl)},
        Case{"\x01", Key::ctrl('a')}, Case{"\x18", Key::ctrl('x')}, Case{"\x1a", Key::ctrl('z')},
        Case{"\n", kCtrlEnter}, Case{std::string(1, '\0'), Key::ctrl(' ')},
        Case{"a", Key::character('a')}, Case{"A", Key::character('A')}, Case{"<", Key::character('<')},
        // Alt
        Case{"\x1bt", Key::alt('t')}, Case{"\x1bN", Key::character('n', kAlt | kShift)},
        Case{"\x1b=", Key::alt('=')}, Case{"\x1b\x0e", Key::character('n', kAlt | kCtrl)},
        Case{"\x1b\x7f", Key::of(KeyCode::Backspace, kAlt)},
        Case{"\x1b\xc3\xa9", Key::character(130, kAlt)},
        // xterm cursor and editing keys with modifiers
        Case{"\x1b[A", Key::of(KeyCode::Up)}, Case{"\x1bOB", Key::of(KeyCode::Down)},
        Case{"\x1b[1;5C", Key::of(KeyCode::Right, kCtrl)}, Case{"\x1b[1;5D", Key::of(KeyCode::Left, kCtrl)},
        Case{"\x1b[1;2A", Key::of(KeyCode::Up, kShift)}, Case{"\x1b[1;6B", Key::of(KeyCode::Down, kShift | kCtrl)},
        Case{"\x1b[1;5H", Key::of(KeyCode::Home, kCtrl)}, Case{"\x1b[1;5F", Key::of(KeyCode::End, kCtrl)},
        Case{"\x1b[H", Key::of(KeyCode::Home)}, Case{"\x1bOF", Key::of(KeyCode::End)},
        Case{"\x1b[5;5~", Key::of(KeyCode::PgUp, kCtrl)}, Case{"\x1b[6;5~", Key::of(KeyCode::PgDn, kCtrl)},
        Case{"\x1b[3;5~", Key::of(KeyCode::Del, kCtrl)}, Case{"\x1b[2~", Key::of(KeyCode::Ins)},
        Case{"\x1b[3~", Key::of(KeyCode::Del)}, Case{"\x1b[1~", Key::of(KeyCode::Home)},
        Case{"\x1b[4~", Key::of(KeyCode::End)}, Case{"\x1b[Z", Key::of(KeyCode::Tab, kShift)},
        // function keys
        Case{"\x1bOP", Key::of(KeyCode::F1)}, Case{"\x1bOS", Key::of(KeyCode::F4)},
        Case{"\x1b[11~", Key::of(KeyCode::F1)}, Case{"\x1b[14~", Key::of(KeyCode::F4)},
        Case{"\x1b[15~", Key::of(KeyCode::F5)}, Case{"\x1b[17~", Key::of(KeyCode::F6)},
        Case{"\x1b[21~", Key::of(KeyCode::F10)}, Case{"\x1b[1;2P", Key::of(KeyCode::F1, kShift)},
        Case{"\x1b[1;5R", Key::of(KeyCode::F3, kCtrl)}, Case{"\x1b[[A", Key::of(KeyCode::F1)},
        Case{"\x1b[[E", Key::of(KeyCode::F5)},
        // rxvt
        Case{"\x1b[7~", Key::of(KeyCode::Home)}, Case{"\x1b[8~", Key::of(KeyCode::End)},
        Case{"\x1b[5^", Key::of(KeyCode::PgUp, kCtrl)}, Case{"\x1bOc", Key::of(KeyCode::Right, kCtrl)},
        Case{"\x1b[a", Key::of(KeyCode::Up, kShift)},
        // application keypad
        Case{"\x1bOk", Key::of(KeyCode::GreyPlus)}, Case{"\x1bOm", Key::of(KeyCode::GreyMinus)},
        Case{"\x1bOM", Key::of(KeyCode::Enter)}, Case{"\x1bOq", Key::character('1')},
        Case{"\x1bOn", Key::character('.')},
        // UTF-8 text becomes CP437
        Case{"\xc3\xa9", Key::character(130)}, Case{"\xe2\x96\x91", Key::character(176)},
        Case{"\xc2\xbd", Key::character(171)}));

// The same keys in two later encodings: 27;modifiers;code~ and code;modifiers u. The lock bits are
// taken off after the one: 197 - 1 = 196 = 128 + 64 + 4, which leaves Ctrl. Code 106 is 'j', and
// Ctrl+J is the line feed byte, so it must agree with "\n" in the table above. An event type of 2
// after the colon is a repeat and counts as a press.
INSTANTIATE_TEST_SUITE_P(
    ModifyOtherKeysAndKitty, OneKey,
    testing::Values(
        Case{"\x1b[27;5;13~", kCtrlEnter}, Case{"\x1b[27;3;116~", Key::alt('t')},
        Case{"\x1b[27;4;78~", Key::character('n', kAlt | kShift)},
        Case{"\x1b[27;5;9~", Key::of(KeyCode::Tab, kCtrl)},
        Case{"\x1b[13;5u", kCtrlEnter}, Case{"\x1b[106;5u", kCtrlEnter}, Case{"\x1b[27u", Key::of(KeyCode::Esc)},
        Case{"\x1b[57413u", Key::of(KeyCode::GreyPlus)}, Case{"\x1b[57412u", Key::of(KeyCode::GreyMinus)},
        // lock bits (caps 64, num 128) are not modifiers
        Case{"\x1b[57413;129u", Key::of(KeyCode::GreyPlus)}, Case{"\x1b[13;197u", kCtrlEnter},
        Case{"\x1b[110;4u", Key::character('n', kAlt | kShift)}, Case{"\x1b[118;7u", Key::character('v', kAlt | kCtrl)},
        Case{"\x1b[61;3u", Key::alt('=')}, Case{"\x1b[99;5u", Key::ctrl('c')},
        Case{"\x1b[9;2u", Key::of(KeyCode::Tab, kShift)}, Case{"\x1b[127;5u", Key::of(KeyCode::Backspace, kCtrl)},
        Case{"\x1b[57414u", Key::of(KeyCode::Enter)}, Case{"\x1b[57400;129;49u", Key::character('1')},
        Case{"\x1b[57417u", Key::of(KeyCode::Left)},
        // text keys when every key is reported: the text, else the shifted key
        Case{"\x1b[97u", Key::character('a')}, Case{"\x1b[97;2;65u", Key::character('A')},
        Case{"\x1b[97:65;2u", Key::character('A')}, Case{"\x1b[49:33;2u", Key::character('!')},
        Case{"\x1b[101;1;233u", Key::character(130)}, Case{"\x1b[13u", Key::of(KeyCode::Enter)},
        Case{"\x1b[97;1:2u", Key::character('a')}, Case{"\x1b[1;5P", Key::of(KeyCode::F1, kCtrl)},
        Case{"\x1b[13;5~", Key::of(KeyCode::F3, kCtrl)}));

TEST(KeyDecoder, SgrMouseIsZeroBasedAndSwallowsWhatTheScreenCannotUse)
{
    // Each report is button;column;row counted from 1, ending in M for a press and m for a
    // release, so 2;80;25m is row 24, column 79, released. Four of the eight give no key: 32 is
    // motion, column 81 and row 26 lie outside 80 x 25, and button 66 is not used.
    std::vector<Key> keys = keysOf("\x1b[<0;1;1M\x1b[<2;80;25m\x1b[<65;10;5M\x1b[<16;3;4M"
                                   "\x1b[<32;5;5M\x1b[<0;81;3M\x1b[<0;5;26M\x1b[<66;1;1M");
    ASSERT_EQ(keys.size(), 4u);
    for (const Key& k : keys) EXPECT_EQ(k.code, KeyCode::Mouse);
    EXPECT_EQ(keys[0].mouse.row, 0);
    EXPECT_EQ(keys[0].mouse.column, 0);
    EXPECT_TRUE(keys[0].mouse.press);
    EXPECT_EQ(keys[1].mouse.row, 24);
    EXPECT_EQ(keys[1].mouse.column, 79);
    EXPECT_EQ(keys[1].mouse.button, 2);
    EXPECT_FALSE(keys[1].mouse.press);
    EXPECT_EQ(keys[2].mouse.button, 65);
    EXPECT_EQ(keys[2].mouse.row, 4);
    EXPECT_EQ(keys[2].mouse.column, 9);
    // The 16 in the button number is the Ctrl bit; it moves into the key's modifiers.
    EXPECT_EQ(keys[3].mods, kCtrl);
}

TEST(KeyDecoder, LegacyMouseReportIsReadWhole)
{
    // Three bytes follow ESC [ M: button, column and row, each with 32 added. Space is button 0
    // and '!' (33) is 1, so the click is at 0, 0. The 'x' shows that exactly three are taken;
    // otherwise the coordinates would arrive as typed characters.
    std::vector<Key> keys = keysOf("\x1b[M !!x");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].code, KeyCode::Mouse);
    EXPECT_EQ(keys[0].mouse.row, 0);
    EXPECT_EQ(keys[0].mouse.column, 0);
    EXPECT_EQ(keys[1], Key::character('x'));

    // Split before its last byte: nothing until the row comes, then the click.
    KeyDecoder d;
    EXPECT_TRUE(decodeAll(d, "\x1b[M \"").empty());
    EXPECT_TRUE(d.waiting());
    // '"' is 34, column 2, and '#' is 35, row 3, which become 1 and 2 counted from zero.
    std::vector<InputEvent> rest = decodeAll(d, "#y");
    ASSERT_EQ(rest.size(), 2u) << describe(rest);
    EXPECT_EQ(rest[0].key.code, KeyCode::Mouse);
    EXPECT_EQ(rest[0].key.mouse.column, 1);
    EXPECT_EQ(rest[0].key.mouse.row, 2);
    EXPECT_EQ(rest[1].key, Key::character('y'));
}

TEST(KeyDecoder, PasteTypesAndNeverRunsHotKeys)
{
    KeyDecoder d;
    std::vector<InputEvent> ev = decodeAll(d, "\x1b[200~Ab\r\nc\nd\x1b\x01\xc3\xa9\x1b[201~x");
    std::vector<Key> keys;
    for (const auto& e : ev) keys.push_back(e.key);
    // Inside a paste CR LF is one Enter and a lone LF is also Enter, though typed it would be
    // Ctrl+Enter. The ESC and the 0x01 vanish, so pasted text cannot set off a command.
    std::vector<Key> want = {Key::character('A'), Key::character('b'), Key::of(KeyCode::Enter),
                             Key::character('c'), Key::of(KeyCode::Enter), Key::character('d'),
                             Key::character(130), Key::character('x')};
    ASSERT_EQ(keys.size(), want.size()) << describe(ev);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(keys[i], want[i]) << i;
        // Only the last key, the 'x' after the end marker, must come without the pasted flag.
        EXPECT_EQ(keys[i].pasted, i + 1 < want.size()) << i;
    }
}

TEST(KeyDecoder, PasteAndSequencesSplitAcrossReads)
{
    KeyDecoder d;
    std::string bytes = "\x1b[200~\xc3\xa9z\x1b[201~\x1b[5;5~\x1b[<0;2;3M\xe2\x96\x88";
    std::vector<InputEvent> ev;
    // One byte per feed, drained each time, is the worst split a read can give. It cuts through
    // the paste markers, the UTF-8 characters and the mouse report, and none may produce an event
    // early.
    for (char c : bytes) {
        for (const auto& e : decodeAll(d, std::string(1, c))) ev.push_back(e);
    }
    EXPECT_EQ(describe(ev), "'\x82' 'z' Ctrl+PgUp Mouse '\xdb'");
    EXPECT_TRUE(ev[0].key.pasted);
    EXPECT_FALSE(ev[2].key.pasted);
    EXPECT_FALSE(d.waiting());
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout)
{
    KeyDecoder d;
    EXPECT_TRUE(decodeAll(d, "\x1b").empty());
    EXPECT_TRUE(d.waiting());
    // Without this call the Esc would wait for ever, since it may still be the start of a
    // sequence.
    d.expire();
    EXPECT_EQ(describe(decodeAll(d, "")), "Esc");
    EXPECT_FALSE(d.waiting());

    // Keys before the lone ESC are not held back by it.
    EXPECT_EQ(describe(decodeAll(d, "ab\x1b")), "'a' 'b'");
    EXPECT_TRUE(d.waiting());
    // The Esc left from the feed above joins this letter, so a slow Alt+T is still one key.
    EXPECT_EQ(describe(decodeAll(d, "t")), "Alt+'t'");

    // An ESC [ that nothing follows is Alt+[; a broken-off sequence is dropped.
    decodeAll(d, "\x1b[");
    d.expire();
    EXPECT_EQ(describe(decodeAll(d, "")), "Alt+'['");
    decodeAll(d, "\x1b[1;5");
    d.expire();
    // Had the broken sequence been kept, 'q' would have been taken as its final letter and lost.
    EXPECT_EQ(describe(decodeAll(d, "q")), "'q'");
    // ESC ESC is Esc followed by whatever the second begins.
    EXPECT_EQ(describe(decodeAll(d, "\x1b\x1b[A")), "Esc Up");
    // ESC O opens a keypad sequence, but a carriage return cannot finish one. The two bytes fall
    // back to Alt with a capital O, and the return stays a key of its own.
    EXPECT_EQ(describe(decodeAll(d, "\x1bO\r")), "Alt+Shift+'o' Enter");
}

// Some of these differ little from real keys: 12;40R ends like Ctrl+F3, which is 1;5R, and 97;1:3u
// is the release of a key whose repeat, 1:2, does count.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole)
{
    // F11, focus in/out, a cursor position report, a DA2 reply, keypad 5,
    // kitty modifier and media keys, a key release, an SGR sequence, a DECRPM reply.
    EXPECT_TRUE(keysOf("\x1b[23~\x1b[I\x1b[O\x1b[12;40R\x1b[>41;380;0c\x1b[E\x1b[57441;2u"
                       "\x1b[57428u\x1b[97;1:3u\x1b[1;2m\x1b[?1035;2$y")
                    .empty());
    // A sequence broken off by a control byte loses only itself.
    EXPECT_EQ(keysOf("\x1b[1;\x01z"), (std::vector<Key>{Key::ctrl('a'), Key::character('z')}));
}

TEST(KeyDecoder, CharactersWithoutCp437FormAreRefused)
{
    KeyDecoder d;
    // U+20AC euro, U+4E2D, a stray continuation byte, an overlong '/', a C1 control, then 'k'.
    std::vector<InputEvent> ev = decodeAll(d, "\xe2\x82\xac\xe4\xb8\xad\x80\xc0\xaf\xc2\x85k");
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().key, Key::character('k'));
    // How many refusals a malformed run gives is left open; what matters is that no key comes out
    // of it and that the 'k' behind it survives.
    for (std::size_t i = 0; i + 1 < ev.size(); ++i) EXPECT_EQ(ev[i].type, InputEvent::Type::Refused) << i;
    // A character cut short by the wait is refused too.
    decodeAll(d, "\xc3");
    EXPECT_TRUE(d.waiting());
    d.expire();
    EXPECT_EQ(describe(decodeAll(d, "")), "<refused>");
}

TEST(KeyDecoder, RepliesToTheKittyQueryAndNumLockBit)
{
    KeyDecoder d;
    EXPECT_EQ(describe(decodeAll(d, "\x1b[?0u\x1b[?62;22c")), "<kitty 0> <DA1>");
    // The state has three values: it stays unknown until a key has carried the NumLock bit.
    EXPECT_FALSE(d.numLock().has_value());
    decodeAll(d, "\x1b[57413;129u");
    EXPECT_EQ(d.numLock(), true);
    // Without lock reporting, a key without the bit says nothing about NumLock.
    decodeAll(d, "\x1b[57413u");
    EXPECT_EQ(d.numLock(), true);
    // From here a missing bit means NumLock is off, so the same bytes that changed nothing above
    // now clear it.
    d.setLocksReported(true);
    decodeAll(d, "\x1b[57413u");
    EXPECT_EQ(d.numLock(), false);
}

TEST(KeyDecoder, ASetOfOneBytePerCharacter)
{
    KeyDecoderOptions latin1;
    latin1.upperHalf.emplace();
    // The table is indexed by byte minus 0x80, so é, 0xE9, sits at 0x69. In this set the byte is
    // also the code point. The loop starts at 0xA0 and leaves the C1 range without characters.
    for (int b = 0xA0; b < 0x100; ++b) (*latin1.upperHalf)[static_cast<std::size_t>(b - 0x80)] = static_cast<char32_t>(b);
    KeyDecoder d(latin1);
    // é and ü as their CP437 bytes, Alt+é, a pasted ü; the C1 byte 0x85 and the
    // currency sign (no CP437 form) are refused.
    EXPECT_EQ(describe(decodeAll(d, "\xe9\xfc\x1b\xe9\x85\xa4\x1b[200~\xfc\x1b[201~k")),
              "'\x82' '\x81' Alt+'\x82' <refused> <refused> '\x81' 'k'");
    // Without the table the same bytes are not UTF-8.
    KeyDecoder utf8;
    // 0xE9 would open a three-byte UTF-8 character, but 'k' cannot continue it, so the first byte
    // alone is refused and the 'k' is kept.
    EXPECT_EQ(describe(decodeAll(utf8, "\xe9k")), "<refused> 'k'");
}

TEST(KeyDecoder, LinuxConsoleKeypad)
{
    KeyDecoderOptions linux;
    linux.linuxConsole = true;
    // Four sequences give three keys: ESC O P yields none here. Without the option ESC O S and ESC
    // O P are F4 and F1, as in the first table.
    EXPECT_EQ(keysOf("\x1bOl\x1bOS\x1bOR\x1bOP", linux),
              (std::vector<Key>{Key::of(KeyCode::GreyPlus), Key::of(KeyCode::GreyMinus), Key::character('*')}));
}

}  // namespace
}  // namespace tql::tui
