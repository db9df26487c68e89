#pragma once
// The one open gradebook: the names of its files, the class-wide settings, the
// letter-grade table, one descriptor per score column and the student rows.
// The program holds exactly one ClassBook and passes it by reference.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
    // Two readings of the type, each where it has always applied. Grading
    // (averages, drops) takes any type but 'N' as letter grades; the reports,
    // the column statistics' full marks and the data box take only a type
    // beginning with 'L' as a letter-grade column.
    bool averagesAsLetters() const { return !type.empty() && type[0] != 'N'; }
    bool isLetterColumn() const { return !type.empty() && type[0] == 'L'; }
};

struct Change;
class ChangeListener;
enum class ChangeOrigin : std::uint8_t;

// The book owns its column counts. columnCount() is the number of score
// columns of the open class: the length of columns() and the cells in every
// roster row, which only the book changes (makeNew, setColumnCount).
// nextColumnCount() is the count the class is to have at its next load:
// equal to columnCount() after a new book or a load, changed alone by "Scores
// per student"; the file stores it (settings.maxScores is its copy there).
class ClassBook {
public:
    BookFile bookFile;
    std::int16_t changed = 1;
    ParameterSettings settings;
    LetterGradeTable letterGrades;
    RosterGrid roster;
    CipherState cipher;

    int columnCount() const { return static_cast<int>(columns_.size()); }
    int nextColumnCount() const { return nextColumnCount_; }
    std::span<ScoreInfo> columns() { return columns_; }
    std::span<const ScoreInfo> columns() const { return columns_; }
    // Null for k outside 0..columnCount()-1.
    ScoreInfo* column(int k) { return k >= 0 && k < columnCount() ? &columns_[static_cast<std::size_t>(k)] : nullptr; }
    const ScoreInfo* column(int k) const
    {
        return k >= 0 && k < columnCount() ? &columns_[static_cast<std::size_t>(k)] : nullptr;
    }

    // A new gradebook of this many columns: every descriptor at its default,
    // an empty roster of rows that wide, TotalPoints, scale 100, ScoreGrid,
    // the letter-grade defaults, the next count the same, changed. The caller
    // binds the file names. False when memory ran out (the book is then empty).
    bool makeNew(int columns);
    // The loader's: this many columns, every descriptor at its default, the
    // roster emptied to that width, the next count the same. The settings and
    // letter grades are left for the loader. False when memory ran out.
    bool setColumnCount(int columns);
    // "Scores per student": the count for the next load, and the file's copy.
    void setNextColumnCount(int columns);
    // Empties the roster; its rows keep their width.
    void clearRoster() { roster.reset(columnCount()); }
    // Gives the rows and descriptors back (shutdown, the out-of-memory exit):
    // no columns, the roster not created.
    void release();

    // The one door for changes to the class (core/change.hpp): the change is
    // applied whole, the change mark set and every listener told. False, and
    // nothing changed, when the change does not fit the class as it stands
    // (a row or column that is not there, bytes before that are not the ones
    // there): a journal of another class is never half applied.
    bool apply(const Change& change, ChangeOrigin origin);
    bool apply(const Change& change);
    // The mark alone, for what is no change of the class's data: Enter over a
    // cell that keeps its text, a change of protection, a load that repaired
    // the file.
    void markChanged() { changed = 1; }
    // The class was replaced (a load, New; makeNew tells it itself): the
    // listeners forget what they held.
    void replaced();
    // A save is about to put its file in place, and has (ChangeListener).
    void tellSaving(std::string_view path, std::uint64_t hash);
    void tellSaved(std::string_view path);
    void addListener(ChangeListener& listener);
    void removeListener(ChangeListener& listener);

private:
    // The listeners belong to the book object, not to the class it holds: a
    // copy (a load works on one) has none, and an assignment keeps the target's.
    class Listeners {
    public:
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) { return *this; }
        std::vector<ChangeListener*> list;
    };

    std::vector<ScoreInfo> columns_ = std::vector<ScoreInfo>(30);
    int nextColumnCount_ = 30;
    Listeners listeners_;
};

}  // namespace tql::core
