#pragma once
// The files that are a gradebook's own, and the permissions of a copy of the
// class made elsewhere (a print file, an export): such a copy must never be
// written over the class's own files, nor be more open than the class.

#include <optional>
#include <string>
#include <vector>

namespace tql::platform {
class FileSystem;
}

namespace tql::core {

class ClassBook;
struct BookFile;

// The gradebook, its note file and their backups (filesOfGradebook); none
// for a book that has no name yet.
std::vector<std::string> gradebookFiles(const BookFile& file);

// The permissions for a new file that holds the class: the gradebook's own
// read and write bits (with its owner's always), only its owner's when the
// class is protected (the copy is not enciphered); none (0666 less the umask)
// for an unprotected class that has no file yet.
std::optional<unsigned> permissionsForCopies(platform::FileSystem& files, const ClassBook& book);

}  // namespace tql::core
