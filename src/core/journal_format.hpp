#pragma once
// The bytes of a journal of unsaved changes. A journal begins with a magic
// line and a header record (what gradebook it belongs to, as that file was
// when the journal began), then one record per change applied to the class,
// and at most a note of the bytes a save is about to put in place:
//
//   "TQL JOURNAL 1\n"
//   record:  u32 length | u8 kind | payload (length bytes) | u32 checksum
//
// every number little-endian, the checksum over kind and payload. A reader
// keeps the whole records from the start and stops at the first that is cut
// short or fails its checksum (a power cut in the middle of an append).
// The payload of a change of a protected gradebook is enciphered as its
// student records are; the header holds the password's check value, never
// the key.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/change.hpp"

namespace tql::core {

inline constexpr std::string_view kJournalMagic = "TQL JOURNAL 1\n";

struct JournalBase {
    std::string path;  // the gradebook
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970
    std::uint64_t hash = 0;     // of the file's bytes (hashOf)
    bool enciphered = false;    // the changes' payloads are
    std::uint16_t checkValue = 0;
    std::int64_t started = 0;   // when the journal began, seconds since 1970

    bool operator==(const JournalBase&) const = default;
};

enum class JournalRecordKind : std::uint8_t { Header = 1, Change = 2, Saving = 3 };

// The magic line and the header record.
std::string journalStart(const JournalBase& base);
// The record of a change's payload (encodeChange), enciphered with cipher
// when enciphered is set.
std::string journalChangeRecord(std::string payload, bool enciphered, const CipherState& cipher);
// A save is about to put a file of these bytes in place.
std::string journalSavingRecord(std::uint64_t hash);

// A change as bytes and back; nullopt for bytes that are not a whole change.
std::string encodeChange(const Change& change);
std::optional<Change> decodeChange(std::string_view bytes);

struct JournalContents {
    JournalBase base;
    // The payloads of the whole change records, in order, as stored
    // (enciphered when base.enciphered).
    std::vector<std::string> changes;
    // The last save's note, when one came after the last change.
    std::optional<std::uint64_t> saving;
    std::size_t wholeBytes = 0;  // the bytes of the whole records
    bool cut = false;            // something after them was cut short or garbled
};

// nullopt when the bytes are no journal (no magic, no whole header).
std::optional<JournalContents> readJournal(std::string_view bytes);

// The changes of the payloads, deciphered with cipher when the journal is
// enciphered; stops at the first that does not decode (the rest is garbage).
std::vector<Change> journalChanges(const JournalContents& contents, const CipherState& cipher);

}  // namespace tql::core
