#pragma once
// The print defaults file TQL.PDF: the printer options, the report options and
// the custom layout, kept between runs. Decimal integers, each followed by one
// blank, no line end: port, compatibility, compressed font, graphics
// characters, cover page, headers, then the layout's codes up to and including
// the first -1 (the end marker), at most 38 codes. The defaults with an empty
// layout read "0 0 0 0 0 1 -1 ".
//
// It is looked for in three places, the first that opens being used (for
// reading when loading, for writing when saving):
//   (1) the program's own directory (the program decides which: see ui),
//   (2) the parent of the directory current at start-up (for /home/t/grades,
//       /home/t/TQL.PDF; for /, /TQL.PDF),
//   (3) the same built from the directory current at that moment.
// It is written through a replacement file: an old TQL.PDF stays whole until
// the new one is complete.

#include <string>
#include <string_view>
#include <vector>

namespace tql::platform {
class FileSystem;
}

namespace tql::print {

class PrintChannel;
class CustomLayout;
struct ReportOptions;

inline constexpr std::string_view kPrintDefaultsName = "TQL.PDF";
inline constexpr int kMaxSavedItems = 38;

// The places in order; a place whose directory is empty is left out.
std::vector<std::string> printDefaultsPaths(std::string_view placeOneDirectory, std::string_view startupDirectory,
                                            std::string_view currentDirectory);

std::string printDefaultsText(const PrintChannel& channel, const ReportOptions& report, const CustomLayout& layout);
// The first four values set their flags to 1 for 1 and to 0 for anything else;
// cover page and headers take the value read; then the layout is emptied and
// up to 38 further values added, up to the first negative one. Reading stops
// at the first text that is no number: what follows keeps its setting.
void readPrintDefaults(std::string_view text, PrintChannel& channel, ReportOptions& report, CustomLayout& layout);

// 1 when a file was found and read, 0 when none of the places has one
// (nothing changes).
int loadPrintDefaults(platform::FileSystem& files, const std::vector<std::string>& paths, PrintChannel& channel,
                      ReportOptions& report, CustomLayout& layout);
// 1 when written to one of the places, 0 when none took it.
int savePrintDefaults(platform::FileSystem& files, const std::vector<std::string>& paths,
                      const PrintChannel& channel, const ReportOptions& report, const CustomLayout& layout);

}  // namespace tql::print
