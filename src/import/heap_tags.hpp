#pragma once
// Heap tags: a 16-bit number naming the statement that takes a block of working
// memory, a group number times 1000 plus a serial. The checking heap logs and
// reports every block with its tag, so a leak or an overrun names its place.

#include <cstdint>

namespace tql::import {

using HeapTag = std::uint16_t;

constexpr int tagGroup(HeapTag tag) { return tag / 1000; }

namespace tag {

// The gradebook files.
inline constexpr HeapTag kReaderBuffers = 20003;      // line and record buffers of the reader
inline constexpr HeapTag kWriterLine = 20004;         // line buffer of the writers
inline constexpr HeapTag kWriterColumnFlags = 20005;  // columns-in-use flags; the file copy's block buffer
inline constexpr HeapTag kFileCopyBlock = 20005;
inline constexpr HeapTag kNoteNumberFlags = 20030;    // flags of the note-number search
// Encryption.
inline constexpr HeapTag kSubstitutionTable = 45000;
inline constexpr HeapTag kInverseSubstitutionTable = 45001;
// The note file.
inline constexpr HeapTag kNoteRewriteText = 50004;    // text buffer of the note-file rewrite
// The class book.
inline constexpr HeapTag kScoreColumnDescriptors = 51000;

// tqlimport's own blocks.
inline constexpr HeapTag kEditingBuffer = 60001;      // the text the editor works on

}  // namespace tag

}  // namespace tql::import
