/*
 * Keeps the descriptors, the roster's row width and the next column count in step. makeNew builds
 * on setColumnCount, which a loader can also call alone, and fills in the settings only once that
 * has succeeded.
 */
#include "core/classbook.hpp"

#include <new>

#include "core/change.hpp"
#include "core/text.hpp"

namespace tql::core {

bool ScoreInfo::atDefaults() const
{
    if (isNonBlank20(title) || isNonBlank20(date)) return false;
    std::string_view t = cString(type);
    bool numericType = t.empty() || t[0] == 'N' || t.find_first_not_of(' ') == std::string_view::npos;
    return numericType && drop == 0 && points == 100.0 && weight == 1.0;
}

bool ClassBook::makeNew(int columns)
{
    if (!setColumnCount(columns)) return false;
    settings = ParameterSettings{};
    // The fresh settings hold 30 here, whatever setColumnCount stored, so the count is copied in
    // again.
    settings.maxScores = static_cast<std::int16_t>(nextColumnCount_);
    DefaultLetterGrades(letterGrades);
    changed = 1;
    replaced();
    return true;
}

bool ClassBook::setColumnCount(int columns)
{
    try {
        std::vector<ScoreInfo> fresh(static_cast<std::size_t>(columns));
        columns_.swap(fresh);
    } catch (const std::bad_alloc&) {
        columns_.clear();
        roster.reset(0);
        return false;
    }
    roster.reset(columns);
    setNextColumnCount(columns);
    return true;
}

void ClassBook::release()
{
    roster.destroy();
    // Swapping with an empty temporary frees the storage; clear() would keep the capacity.
    std::vector<ScoreInfo>().swap(columns_);
}

void ClassBook::setNextColumnCount(int columns)
{
    nextColumnCount_ = columns;
    settings.maxScores = static_cast<std::int16_t>(columns);
}

}  // namespace tql::core
