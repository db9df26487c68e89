#pragma once
// The one open gradebook: the names of its files, the class-wide settings, the
// letter-grade table, one descriptor per score column and the student rows.
// The program holds exactly one ClassBook and passes it by reference.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cipher.hpp"
#include "core/letter_grades.hpp"
#include "core/roster_grid.hpp"
#include "platform/files.hpp"

namespace tql::core {

inline constexpr int kMaxColumns = 300;
// The column counts a user can choose.
inline constexpr int kColumnChoices[] = {30, 60, 90, 120, 180, 300};
inline constexpr std::size_t kMaxFileName = 79;

struct BookFile {
    std::string path;      // the gradebook, extension .tql
    std::string notePath;  // the note file: path with the extension .tqn
    // Creation stamp, seconds since 1970 GMT: set when a name is bound, replaced
    // by the value a loaded file carries, written back unchanged on every save.
    std::int32_t stamp = 0;
    // The file on disk as it was loaded or last saved: a save over a file that
    // is not that one any more asks first. Unknown (no check) until a name is
    // bound, a file read or written.
    std::optional<platform::FileIdentity> onDisk = std::nullopt;
    // The load read only the first 2000 of the file's students: the first save
    // over it asks first, since it drops the rest.
    bool partlyRead = false;
    // The permissions of files made anew for this gradebook (its notes, backups,
    // Save As): those of the file it was loaded from; none for a new gradebook.
    std::optional<unsigned> permissions = std::nullopt;
};

enum AveragingMethod : std::int16_t {
    WeightedAverage = 0,
    TotalPoints = 1,
    NormalizedTotalPoints = 2,
    GradepointAverage = 3,
};

enum GradeGridLayout : std::int16_t {
    NameList = 0,
    ScoreGrid = 1,
};

struct ParameterSettings {
    std::int16_t method = TotalPoints;
    double averageScale = 100.0;  // full scale of the average column
    std::int16_t defaultLayout = ScoreGrid;
    std::int16_t reserved = 0;    // written as 0 by tql, 2 by tqlimport
    std::int16_t maxScores = 30;  // in a file: the column count to load it with
};

struct ScoreInfo {
    std::string title;        // up to 12 characters
    std::string date;         // up to 8
    std::string type = "Num"; // "Num" or "Let"; only the first character counts
    std::int16_t drop = 0;    // nonzero: the column's scores may be dropped
    double points = 100.0;
    double weight = 1.0;

    static constexpr std::size_t kTitleChars = 12;
    static constexpr std::size_t kDateChars = 8;
    static constexpr std::size_t kTypeChars = 3;

    // Blank title and date, type beginning with 'N' or blank, drop 0, 100 points,
    // weight 1: such a descriptor is not written to the file.
    bool atDefaults() const;
    bool isLetter() const { return !type.empty() && type[0] != 'N'; }
};

class ClassBook {
public:
    BookFile bookFile;
    std::int16_t changed = 1;
    int columnCount = 30;      // N: score cells in every row, length of columns
    int nextColumnCount = 30;  // the column count for the next load
    ParameterSettings settings;
    LetterGradeTable letterGrades;
    std::vector<ScoreInfo> columns = std::vector<ScoreInfo>(30);
    RosterGrid roster;
    CipherState cipher;

    // A new gradebook's values for columnCount: every descriptor at its default,
    // TotalPoints, scale 100, ScoreGrid, letter-grade defaults, changed. The
    // caller resets the roster and binds the file names.
    void resetToNew();
    // After the loader has set columnCount: every descriptor at its default, and
    // the roster reset to the new row length. False when memory ran out.
    bool rebuildForColumns();
    void markChanged() { changed = 1; }
};

}  // namespace tql::core
