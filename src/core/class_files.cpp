/*
 * Tells code that writes copies of the class which paths it must keep off and which mode a new
 * copy gets.
 */
#include "core/class_files.hpp"

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "platform/files.hpp"

namespace tql::core {

std::vector<std::string> gradebookFiles(const BookFile& file)
{
    if (file.path.empty()) return {};
    return filesOfGradebook(file.path);
}

std::optional<unsigned> permissionsForCopies(platform::FileSystem& files, const ClassBook& book)
{
    std::optional<unsigned> own = book.bookFile.permissions;
    if (!book.bookFile.path.empty())
        if (auto st = files.status(book.bookFile.path)) own = st->permissions;
    if (book.cipher.isOn()) return 0600u;
    if (!own) return std::nullopt;
    // A gradebook of mode 0755 gives 0644: the execute bits go, the owner's read and write stay.
    return (*own & 0666u) | 0600u;
}

}  // namespace tql::core
