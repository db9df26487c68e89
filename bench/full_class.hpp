#pragma once
// A full class for the screen benchmarks: 2000 students, every one of 300
// score cells filled, names that do not come in order.

#include <string>

#include "core/classbook.hpp"
#include "core/student_record.hpp"

namespace tql::bench {

inline constexpr int kStudents = 2000;
inline constexpr int kColumns = 300;

inline void fillFullClass(core::ClassBook& book, bool withGradesAndAverages = false)
{
    book.makeNew(kColumns);
    for (int i = 0; i < kStudents; ++i) {
        core::StudentRecord r(kColumns);
        r.setName("Student number " + std::to_string(i * 7919 % kStudents));
        r.setId(std::to_string(100000 + i));
        r.setSection(std::to_string(i % 4 + 1));
        if (withGradesAndAverages) {
            r.setGrade("B+");
            r.setAverage(" 87.50");
        }
        for (int k = 0; k < kColumns; ++k) r.setScore(k, "    " + std::to_string(50 + (i + k) % 50));
        book.roster.appendRow(r.bytes());
    }
}

}  // namespace tql::bench
