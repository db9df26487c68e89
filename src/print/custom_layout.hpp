#pragma once
// The custom print layout: the items a custom print line is made of, in the
// order chosen. One for the whole program (App::customLayout), kept from one
// run to the next in TQL.PDF.
//
// Item codes: 0 Line Number, 1 Average, 2 Grade, 3 Note Flag, 4 Name, 5 Id
// Number, 6 Sec Number, 7-9 Tab, 10-12 New Line, 13 Page Brk, and 14 + k the
// score column k (k from 0; only k < 24 prints anything). Tab and New Line have
// three codes each so that each may be used three times; a code is in the
// layout at most once.

#include <array>
#include <cstdint>
#include <string>

namespace tql::print {

namespace item {
inline constexpr int kLineNumber = 0;
inline constexpr int kAverage = 1;
inline constexpr int kGrade = 2;
inline constexpr int kNoteFlag = 3;
inline constexpr int kName = 4;
inline constexpr int kIdNumber = 5;
inline constexpr int kSection = 6;
inline constexpr int kFirstTab = 7;
inline constexpr int kFirstNewLine = 10;
inline constexpr int kPageBreak = 13;
inline constexpr int kFirstScore = 14;
// Score columns that print: 1 to 24.
inline constexpr int kPrintedScores = 24;
}  // namespace item

class CustomLayout {
public:
    // The score-column count a new class starts with, plus the fourteen fixed items.
    static constexpr int kCapacity = 30 + 15;

    CustomLayout() { clearLayout(); }

    void clearLayout();
    // 1 added at the end; 0 refused: a code outside 0..kCapacity-1, or one
    // already in the layout (the caller sounds the tone for that, see isChosen).
    int addItem(int code);
    // The code at position (from 0), or -1.
    int itemAt(int position) const;
    bool isChosen(int code) const;
    // The position of a chosen code (from 0), or -1.
    int positionOf(int code) const;
    int length() const { return length_; }

    // The marker an item shows in the dialog: "(%d>" with its position from 1
    // when chosen, blanks otherwise; four characters.
    std::string marker(int code) const;

private:
    std::array<std::int16_t, kCapacity> order_{};
    std::array<std::int16_t, kCapacity> chosen_{};
    std::int16_t length_ = 0;
};

}  // namespace tql::print
