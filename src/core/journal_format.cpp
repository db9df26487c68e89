/*
 * Turns changes into the journal's bytes and back. A journal is the magic, one header record, then
 * change and saving records, each framed with its length, kind and checksum. On the way out
 * encodeChange makes a plain payload, which journalChangeRecord enciphers if need be and frames;
 * on the way in readJournal checks the frames and journalChanges deciphers and decodes them.
 * Nothing in the bytes names a field, so Writer and Reader must handle the same fields in the same
 * order and widths. The checksum is taken after enciphering, so a damaged tail is found without
 * the password.
 */
#include "core/journal_format.hpp"

#include <cstring>
#include <limits>
#include <type_traits>

#include "core/content_hash.hpp"

namespace tql::core {

namespace {

// What a record or a text may hold at most: far beyond any real change (a
// full class's column is 2000 edits), short of what a garbled length would ask.
constexpr std::uint32_t kMaxRecord = 64u << 20;
constexpr std::uint32_t kMaxEdits = 1u << 20;
constexpr std::uint32_t kMaxText = 1u << 16;

// Integers go out low byte first on every machine: 258 as 32 bits gives 02 01 00 00. The width is
// that of the argument's type, so a change of a member's type changes the format.
class Writer {
public:
    template <class T>
        requires std::is_integral_v<T>
    void number(T v)
    {
        // Unsigned, so that the shifts work on plain bits: a 32-bit -1 gives FF FF FF FF.
        const auto bits = static_cast<std::make_unsigned_t<T>>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    void number(float v)
    {
        // The bit pattern is stored, not a decimal text, so the value comes back exactly.
        std::uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        number(b);
    }
    void number(double v)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        number(b);
    }
    void text(std::string_view s)
    {
        // The length comes first, in four bytes: "AB" gives 02 00 00 00 41 42. The text may
        // therefore hold any byte, NUL included.
        number(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
    }
    void bytes(const std::vector<std::uint8_t>& b)
    {
        number(static_cast<std::uint32_t>(b.size()));
        out_.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    void info(const ScoreInfo& i)
    {
        text(i.title);
        text(i.date);
        text(i.type);
        number(i.drop);
        number(i.points);
        number(i.weight);
    }
    void settings(const ClassSettings& s)
    {
        number(s.settings.method);
        number(s.settings.averageScale);
        number(s.settings.defaultLayout);
        number(s.settings.reserved);
        number(s.settings.maxScores);
        number(s.letterGrades.topGradeIsAPlus);
        for (float p : s.letterGrades.points) number(p);
        // Given a fixed width here, whatever the member's own type is.
        number(static_cast<std::int32_t>(s.nextColumnCount));
    }
    std::string& out() { return out_; }

private:
    std::string out_;
};

// Each read takes its bytes off the front and returns false when too few are left. A text that
// fails may already have used up its length, so after a false the reader's position means nothing
// and the whole record is given up.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    template <class T>
        requires std::is_integral_v<T>
    bool number(T& v)
    {
        if (in_.size() < sizeof(T)) return false;
        using U = std::make_unsigned_t<T>;
        // Each byte passes through unsigned char, since a plain char of 80 or more in hex may be
        // negative and would spread its sign over the higher bytes. FE FF read as 16 bits gives
        // -2.
        U bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<U>(bits | static_cast<U>(static_cast<U>(static_cast<unsigned char>(in_[i])) << (8 * i)));
        in_.remove_prefix(sizeof(T));
        v = static_cast<T>(bits);
        return true;
    }
    bool number(float& v)
    {
        std::uint32_t b = 0;
        if (!number(b)) return false;
        std::memcpy(&v, &b, sizeof b);
        return true;
    }
    bool number(double& v)
    {
        std::uint64_t b = 0;
        if (!number(b)) return false;
        std::memcpy(&v, &b, sizeof b);
        return true;
    }
    bool text(std::string& s, std::uint32_t limit = kMaxText)
    {
        std::uint32_t n = 0;
        // The length is tested against the limit and the bytes left before anything is copied, so
        // a garbled one asks for no memory.
        if (!number(n) || n > limit || n > in_.size()) return false;
        s.assign(in_.substr(0, n));
        in_.remove_prefix(n);
        return true;
    }
    bool bytes(std::vector<std::uint8_t>& b)
    {
        std::uint32_t n = 0;
        if (!number(n) || n > kMaxText || n > in_.size()) return false;
        b.assign(in_.begin(), in_.begin() + n);
        in_.remove_prefix(n);
        return true;
    }
    bool info(ScoreInfo& i)
    {
        return text(i.title) && text(i.date) && text(i.type) && number(i.drop) && number(i.points) && number(i.weight);
    }
    bool settings(ClassSettings& s)
    {
        bool ok = number(s.settings.method) && number(s.settings.averageScale) && number(s.settings.defaultLayout) &&
                  number(s.settings.reserved) && number(s.settings.maxScores) && number(s.letterGrades.topGradeIsAPlus);
        // Once ok is false the remaining reads are skipped. The settings are then partly filled,
        // and the caller must drop them.
        for (float& p : s.letterGrades.points) ok = ok && number(p);
        std::int32_t next = 0;
        ok = ok && number(next);
        s.nextColumnCount = next;
        return ok;
    }
    bool done() const { return in_.empty(); }
    std::string_view rest() const { return in_; }

private:
    std::string_view in_;
};

// The leading number, 0 to 5, tells readEdit which edit follows. It is written out here rather
// than taken from the variant's order, so the alternatives can be reordered without making old
// journals unreadable; the numbers themselves must stay.
struct EditWriter {
    Writer& w;
    void operator()(const FieldEdit& e) const
    {
        w.number(std::uint8_t{0});
        w.number(static_cast<std::int32_t>(e.row));
        w.number(e.offset);
        w.text(e.before);
        w.text(e.after);
    }
    void operator()(const RowInsert& e) const
    {
        // A row of 72 bytes inserted takes 81: one for the kind, four for the place, four for the
        // length and the row.
        w.number(std::uint8_t{1});
        w.number(static_cast<std::int32_t>(e.at));
        w.bytes(e.bytes);
    }
    void operator()(const RowRemove& e) const
    {
        w.number(std::uint8_t{2});
        w.number(static_cast<std::int32_t>(e.at));
        w.bytes(e.bytes);
    }
    void operator()(const RowOrder& e) const
    {
        w.number(std::uint8_t{3});
        // The count, then four bytes for each row: an order of three rows takes 1 + 4 + 12 = 17
        // bytes.
        w.number(static_cast<std::uint32_t>(e.order.size()));
        for (int k : e.order) w.number(static_cast<std::int32_t>(k));
    }
    void operator()(const ColumnEdit& e) const
    {
        w.number(std::uint8_t{4});
        w.number(static_cast<std::int32_t>(e.column));
        w.info(e.before);
        w.info(e.after);
    }
    void operator()(const SettingsEdit& e) const
    {
        w.number(std::uint8_t{5});
        w.settings(e.before);
        w.settings(e.after);
    }
};

// Gives nothing for an unknown kind or a short or oversized field. The length of an edit is not
// stored, so the reader could not skip a bad one to reach the next.
std::optional<Edit> readEdit(Reader& r)
{
    std::uint8_t kind = 0;
    if (!r.number(kind)) return std::nullopt;
    std::int32_t at = 0;
    switch (kind) {
    case 0: {
        FieldEdit e;
        if (!r.number(at) || !r.number(e.offset) || !r.text(e.before) || !r.text(e.after)) return std::nullopt;
        e.row = at;
        return e;
    }
    case 1:
    case 2: {
        std::vector<std::uint8_t> bytes;
        if (!r.number(at) || !r.bytes(bytes)) return std::nullopt;
        if (kind == 1) return RowInsert{at, std::move(bytes)};
        return RowRemove{at, std::move(bytes)};
    }
    case 3: {
        std::uint32_t n = 0;
        // Tested before the resize, which would otherwise take its size from a garbled count.
        if (!r.number(n) || n > kMaxEdits) return std::nullopt;
        RowOrder e;
        e.order.resize(n);
        for (int& k : e.order) {
            std::int32_t v = 0;
            if (!r.number(v)) return std::nullopt;
            k = v;
        }
        return e;
    }
    case 4: {
        ColumnEdit e;
        if (!r.number(at) || !r.info(e.before) || !r.info(e.after)) return std::nullopt;
        e.column = at;
        return e;
    }
    case 5: {
        SettingsEdit e;
        if (!r.settings(e.before) || !r.settings(e.after)) return std::nullopt;
        return e;
    }
    default: return std::nullopt;
    }
}

// Four bytes of length, one of kind, the payload, then the checksum. The length counts the payload
// alone: 10 bytes of payload make a record of 4 + 1 + 10 + 4 = 19. readJournal expects exactly
// four checksum bytes.
std::string frame(JournalRecordKind kind, std::string_view payload)
{
    Writer w;
    w.number(static_cast<std::uint32_t>(payload.size()));
    w.number(static_cast<std::uint8_t>(kind));
    w.out().append(payload);
    // Covers the kind and the payload, not the length. The view points into the buffer, so the sum
    // must be worked out before the append, which may move it.
    const std::string_view checked = std::string_view(w.out()).substr(4);
    w.number(checksumOf(checked));
    return std::move(w.out());
}

// The header is never enciphered: it is what tells the reader which gradebook the journal belongs
// to and whether its changes need deciphering.
std::string headerPayload(const JournalBase& b)
{
    Writer w;
    w.text(b.path);
    w.number(b.device);
    w.number(b.inode);
    w.number(b.size);
    w.number(b.modified);
    w.number(b.hash);
    w.number(static_cast<std::uint8_t>(b.enciphered ? 1 : 0));
    w.number(b.checkValue);
    w.number(b.started);
    return std::move(w.out());
}

std::optional<JournalBase> readHeader(std::string_view payload)
{
    Reader r(payload);
    JournalBase b;
    std::uint8_t enciphered = 0;
    // Bytes left over refuse the header as missing ones do, so a field added to it makes earlier
    // journals unreadable.
    if (!r.text(b.path) || !r.number(b.device) || !r.number(b.inode) || !r.number(b.size) || !r.number(b.modified) ||
        !r.number(b.hash) || !r.number(enciphered) || !r.number(b.checkValue) || !r.number(b.started) || !r.done())
        return std::nullopt;
    b.enciphered = enciphered != 0;
    return b;
}

}  // namespace

std::string encodeChange(const Change& change)
{
    Writer w;
    w.text(change.label);
    w.number(static_cast<std::uint32_t>(change.edits.size()));
    for (const Edit& e : change.edits) std::visit(EditWriter{w}, e);
    return std::move(w.out());
}

std::optional<Change> decodeChange(std::string_view bytes)
{
    Reader r(bytes);
    Change change;
    std::uint32_t n = 0;
    if (!r.text(change.label) || !r.number(n) || n > kMaxEdits) return std::nullopt;
    // The count is not yet proved by the data, so at most 4096 places are set aside at first; a
    // larger change grows as its edits are really read.
    change.edits.reserve(std::min<std::uint32_t>(n, 4096));
    for (std::uint32_t i = 0; i < n; ++i) {
        std::optional<Edit> e = readEdit(r);
        if (!e) return std::nullopt;
        change.edits.push_back(std::move(*e));
    }
    // Leftover bytes mean that the payload is not one whole change, so none of it is used.
    if (!r.done()) return std::nullopt;
    return change;
}

std::string journalStart(const JournalBase& base)
{
    return std::string(kJournalMagic) + frame(JournalRecordKind::Header, headerPayload(base));
}

// The payload is taken by value because it is enciphered in place; the caller's plain copy stays
// as it was. Each record is enciphered by itself, as journalChanges deciphers it.
std::string journalChangeRecord(std::string payload, bool enciphered, const CipherState& cipher)
{
    if (enciphered) cipher.encipher({reinterpret_cast<std::uint8_t*>(payload.data()), payload.size()});
    return frame(JournalRecordKind::Change, payload);
}

// Not enciphered either, so the note can be read without the password.
std::string journalSavingRecord(std::uint64_t hash)
{
    Writer w;
    w.number(hash);
    return frame(JournalRecordKind::Saving, w.out());
}

// Gives nothing when the magic or a sound header is missing. Otherwise it gives the records up to
// the first damaged one and sets cut when it stopped there, so that a record torn by a kill costs
// only itself and what follows.
std::optional<JournalContents> readJournal(std::string_view bytes)
{
    if (!bytes.starts_with(kJournalMagic)) return std::nullopt;
    std::string_view rest = bytes.substr(kJournalMagic.size());
    JournalContents contents;
    bool haveHeader = false;
    std::size_t consumed = kJournalMagic.size();
    for (;;) {
        Reader r(rest);
        std::uint32_t length = 0;
        std::uint8_t kind = 0;
        // An end exactly between two records is a whole journal, so it is tested before a missing
        // length would count as a cut.
        if (rest.empty()) break;
        // The limit must be tested before the sum, which is worked out in 32 bits: a length of
        // FFFFFFFF hex would wrap it round to 8 and pass.
        if (!r.number(length) || length > kMaxRecord || rest.size() < 4u + 1u + length + 4u) {
            contents.cut = true;
            break;
        }
        // With a length of 10, the checked part is bytes 4 to 14 and the checksum bytes 15 to 18.
        const std::string_view checked = rest.substr(4, 1u + length);
        Reader tail(rest.substr(5 + length));
        std::uint32_t sum = 0;
        tail.number(sum);
        if (sum != checksumOf(checked)) {
            contents.cut = true;
            break;
        }
        r.number(kind);
        const std::string_view payload = checked.substr(1);
        if (!haveHeader) {
            if (kind != static_cast<std::uint8_t>(JournalRecordKind::Header)) return std::nullopt;
            std::optional<JournalBase> base = readHeader(payload);
            if (!base) return std::nullopt;
            contents.base = std::move(*base);
            haveHeader = true;
        } else if (kind == static_cast<std::uint8_t>(JournalRecordKind::Change)) {
            // Stored as found, still enciphered; this function has no cipher.
            contents.changes.emplace_back(payload);
            // A change after a saving note is not in the bytes that note speaks of, so the note
            // counts only while no change follows it.
            contents.saving.reset();
        } else if (kind == static_cast<std::uint8_t>(JournalRecordKind::Saving)) {
            Reader s(payload);
            std::uint64_t hash = 0;
            // A note of the wrong size is passed over without ending the reading.
            if (s.number(hash) && s.done()) contents.saving = hash;
        } else {
            // An unknown kind or a second header ends the reading like damage, and its bytes are
            // not counted in consumed.
            contents.cut = true;
            break;
        }
        const std::size_t size = 4u + 1u + length + 4u;
        consumed += size;
        rest.remove_prefix(size);
    }
    if (!haveHeader) return std::nullopt;
    // The magic and every record accepted, so this is the offset at which a cut tail begins.
    contents.wholeBytes = consumed;
    return contents;
}

// The cipher must already hold the key the journal was written under. The result may be shorter
// than contents.changes.
std::vector<Change> journalChanges(const JournalContents& contents, const CipherState& cipher)
{
    std::vector<Change> changes;
    changes.reserve(contents.changes.size());
    for (const std::string& stored : contents.changes) {
        // A copy, so that contents keeps the stored form and can be read again.
        std::string payload = stored;
        if (contents.base.enciphered) cipher.decipher({reinterpret_cast<std::uint8_t*>(payload.data()), payload.size()});
        std::optional<Change> change = decodeChange(payload);
        // Stops rather than skips: a later change was made to the class as the earlier ones left
        // it and would not fit without them.
        if (!change) break;
        changes.push_back(std::move(*change));
    }
    return changes;
}

}  // namespace tql::core
