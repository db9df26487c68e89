#include "core/classbook.hpp"

#include <new>

#include "core/text.hpp"

namespace tql::core {

bool ScoreInfo::atDefaults() const
{
    if (isNonBlank20(title) || isNonBlank20(date)) return false;
    std::string_view t = cString(type);
    bool numericType = t.empty() || t[0] == 'N' || t.find_first_not_of(' ') == std::string_view::npos;
    return numericType && drop == 0 && points == 100.0 && weight == 1.0;
}

void ClassBook::resetToNew()
{
    columns.assign(static_cast<std::size_t>(columnCount), ScoreInfo{});
    settings.method = TotalPoints;
    settings.averageScale = 100.0;
    settings.defaultLayout = ScoreGrid;
    settings.reserved = 0;
    settings.maxScores = static_cast<std::int16_t>(nextColumnCount);
    DefaultLetterGrades(letterGrades);
    changed = 1;
}

bool ClassBook::rebuildForColumns()
{
    try {
        std::vector<ScoreInfo> fresh(static_cast<std::size_t>(columnCount));
        columns.swap(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    roster.reset(columnCount);
    return true;
}

}  // namespace tql::core
