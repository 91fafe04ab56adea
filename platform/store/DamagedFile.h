#pragma once
// Moving a damaged settings file out of the way, with the journals it came with, so that the
// game can start on a fresh file and the old one stays available for a look.
#include <optional>
#include <string>
#include <vector>

namespace heist::damaged_file {

/// Hard links to the journals (-wal, -shm, -journal) that were next to a database before
/// SQLite opened it. SQLite deletes a journal it cannot use (a WAL next to a file with a
/// garbage header, say); the links keep the journals as they were found. Dropped on
/// destruction unless moved.
class KeptJournals {
public:
    explicit KeptJournals(std::string path);
    ~KeptJournals();
    KeptJournals(const KeptJournals&) = delete;
    KeptJournals& operator=(const KeptJournals&) = delete;

    /// Moves the journals as found to `<target><suffix>` and removes any left at the original
    /// names: a stale journal next to a fresh file would be replayed into it.
    void moveTo(const std::string& target);

private:
    struct Kept {
        std::string suffix;
        bool linked;
    };
    std::string path_;
    std::vector<Kept> kept_;
};

/// Renames `path` to `<path>.corrupt-<unix time>[-n]` and its journals alongside. Returns the
/// new name, or nothing (with `why`) when the file could not be moved.
std::optional<std::string> moveAside(const std::string& path, KeptJournals& journals,
                                     std::string& why);

}  // namespace heist::damaged_file
