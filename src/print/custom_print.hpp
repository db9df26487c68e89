#pragma once
// Custom print (command 403): the "[ Custom Print ]" dialog, in which the
// teacher picks the items of a line in order, and the report that prints one
// such line per student, with tabs, line breaks and page breaks where the
// items put them.

#include <string>

namespace tql::tui {
class Tui;
}

namespace tql::core {
class ClassBook;
}

namespace tql::print {

class CustomLayout;
struct ReportContext;

// The dialog. Every choice and Clear act on the layout at once (Exit keeps
// them). 1 Accept, 0 Exit.
int runCustomPrintDialog(tui::Tui& tui, CustomLayout& layout, const core::ClassBook& book);

// One student's line (roster row i) for the layout.
std::string customLine(const core::ClassBook& book, int student, const CustomLayout& layout);

// The report: the optional cover page, the header of page 1, a line per
// student (a failed line does not stop it), the closing page break. 1
// printed, 0 not opened, -1 a line failed.
int printCustomLayout(ReportContext& ctx, const CustomLayout& layout);

// 403: the dialog, then the report after Accept. 1 printed, 0 otherwise.
int customPrint(ReportContext& ctx, CustomLayout& layout);

}  // namespace tql::print
