#include "core/csv_format.hpp"

namespace tql::core::csv {

bool isPlainNumber(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string field(std::string_view text)
{
    std::string t(text);
    if (startsLikeFormula(t) && !isPlainNumber(t)) t.insert(0, 1, kFormulaGuard);
    const bool quote = t.find_first_of(",\"\r\n") != std::string::npos ||
                       (!t.empty() && (t.front() == ' ' || t.back() == ' '));
    if (!quote) return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

char separatorOf(std::string_view text)
{
    bool inQuotes = false, semicolon = false, tab = false;
    for (const char c : text) {
        if (c == '"') inQuotes = !inQuotes;
        if (inQuotes) continue;
        if (c == '\n' || c == '\r') break;
        if (c == ',') return ',';
        semicolon |= c == ';';
        tab |= c == '\t';
    }
    return semicolon ? ';' : tab ? '\t' : ',';
}

bool parse(std::string_view text, char separator, std::vector<Row>& rows, std::string& error)
{
    rows.clear();
    const std::size_t n = text.size();
    std::size_t i = 0;
    int line = 1;
    while (i < n) {
        Row row;
        row.line = line;
        std::string cell;
        bool inQuotes = false, wasQuoted = false, rowEnded = false;
        while (i < n && !rowEnded) {
            const char c = text[i];
            if (inQuotes) {
                if (c == '"' && i + 1 < n && text[i + 1] == '"') {
                    cell += '"';
                    i += 2;
                    continue;
                }
                if (c == '"') inQuotes = false;
                else cell += c;
                line += c == '\n';
                ++i;
            } else if (c == '"' && cell.empty() && !wasQuoted) {
                inQuotes = wasQuoted = true;
                ++i;
            } else if (c == separator) {
                row.cells.push_back(std::move(cell));
                cell.clear();
                wasQuoted = false;
                ++i;
            } else if (c == '\r' || c == '\n') {
                i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
                ++line;
                rowEnded = true;
            } else {
                // A quote inside a field that did not begin with one is a character.
                cell += c;
                ++i;
            }
        }
        if (inQuotes) {
            error = "the quoted field that begins on line " + std::to_string(row.line) + " is never closed";
            return false;
        }
        row.cells.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace tql::core::csv
