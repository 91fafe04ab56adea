#pragma once
// Moving a damaged settings file out of the way, with the journals it came with, so that the
// game can start on a fresh file and the old one stays available for a look.
//
// A kill at any moment loses nothing: the damaged file and its journals first get their new
// names as hard links, then the old names go, the file itself last. A run that finds a move
// half done (a `<file>.corrupt-*` that is still the file itself) finishes it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heist::damaged_file {

/// Hard links to the journals (-wal, -shm, -journal) that were next to a database before
/// SQLite opened it. SQLite deletes a journal it cannot use (a WAL next to a file with a
/// garbage header, say); the links keep the journals as they were found. Dropped on
/// destruction unless moved. A link left by a run that died while opening is put back first.
class KeptJournals {
public:
    explicit KeptJournals(std::string path);
    ~KeptJournals();
    KeptJournals(const KeptJournals&) = delete;
    KeptJournals& operator=(const KeptJournals&) = delete;

    /// Gives the journals as found the names `<target><suffix>` (keeping any already there).
    void linkTo(const std::string& target);
    /// Removes the journals at the original names and the links: a stale journal next to a
    /// fresh file would be replayed into it.
    void removeOriginals();

private:
    struct Kept {
        std::string suffix;
        bool linked;
    };
    std::string path_;
    std::vector<Kept> kept_;
};

/// Gives `path` the name `<path>.corrupt-<unix time>[-n]` and its journals alongside. Returns
/// the new name, or nothing (with `why`) when the file could not be moved.
std::optional<std::string> moveAside(const std::string& path, KeptJournals& journals,
                                     std::string& why);

/// Tests: called after each step of a move that changes the directory, with its name.
void setStepHook(std::function<void(std::string_view step)> hook);

}  // namespace heist::damaged_file
