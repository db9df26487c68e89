/*
 * Keeps one small file per rescue path in the private directory, so that a later run can find what
 * an earlier one saved. noteRescue writes the absolute path into a file named by the path's hash;
 * takeRescueNotes finds such files by their prefix, reads and removes them, and returns the paths
 * by modification time. The two share only the directory and the prefix.
 */
#include "core/rescue_notes.hpp"

#include <algorithm>

#include "core/content_hash.hpp"
#include "core/file_names.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

constexpr std::string_view kPrefix = "rescued-";

}  // namespace

bool noteRescue(platform::FileSystem& files, std::string_view rescuePath)
{
    const std::string& directory = files.privateDirectory();
    if (directory.empty() || rescuePath.empty()) return false;
    std::string path(rescuePath);
    // A relative path would mean another file once the program starts from a different directory.
    if (path.front() != '/') path = inDirectory(files.currentDirectory(), path);
    if (!files.isDirectory(directory) && !files.makePrivateDirectory()) return false;
    if (!files.privateDirectoryIsSafe()) return false;
    // The same path gives the same name, so noting a rescue file twice leaves one note.
    const std::string note = inDirectory(directory, std::string(kPrefix) + format("%016llx", static_cast<unsigned long long>(hashOf(path))));
    std::optional<platform::File> f = files.openDerived(note, platform::DerivedMode::CreateNew, 0600);
    if (!f) return files.exists(note);  // noted already
    const bool ok = f->write(path) && f->sync();
    f->close();
    return ok;
}

std::vector<std::string> takeRescueNotes(platform::FileSystem& files)
{
    std::vector<std::string> paths;
    const std::string& directory = files.privateDirectory();
    if (directory.empty()) return paths;
    std::optional<std::vector<platform::DirEntry>> entries = files.list(directory);
    if (!entries) return paths;
    struct Noted {
        std::int64_t when;
        std::string note, path;
    };
    std::vector<Noted> noted;
    for (const platform::DirEntry& e : *entries) {
        if (e.isDirectory || !e.name.starts_with(kPrefix)) continue;
        const std::string note = inDirectory(directory, e.name);
        std::optional<std::string> text = files.readWhole(note);
        std::optional<platform::RawStat> st = files.status(note);
        // A note that cannot be read, is empty or is longer than 4096 bytes is dropped here, or it
        // would turn up at every start.
        if (!text || text->empty() || text->size() > 4096) {
            files.remove(note);
            continue;
        }
        // Without a status the time counts as 0, which sorts the note as the oldest.
        noted.push_back({st ? st->modifiedNs : 0, note, *text});
    }
    std::sort(noted.begin(), noted.end(), [](const Noted& a, const Noted& b) { return a.when < b.when; });
    for (const Noted& n : noted) {
        paths.push_back(n.path);
        files.remove(n.note);
    }
    return paths;
}

}  // namespace tql::core
