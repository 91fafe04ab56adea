#pragma once
// The durable settings store: one SQLite file per installation (`<dataDir>/settings.db`).
//
// - Reads are served from an in-memory copy loaded at open and kept in step with every write,
//   so a read never touches the disk.
// - Each write is one transaction in a WAL journal with synchronous=FULL: when the call
//   returns, the value survives a crash or power cut; a torn write is rolled back on the next
//   open and never corrupts the file.
// - open() never throws and never fails. A file that is not a readable settings database
//   (not a database, garbage header, malformed pages, failing quick check, foreign schema)
//   is renamed to `<file>.corrupt-<unix time>` together with its -wal/-shm (DamagedFile.h), an
//   error naming the file and the reason is logged, and the game starts with an empty store. A
//   file that cannot be written (read-only directory or file, a -wal or -shm left read-only by
//   another user) is left in place and loaded read-only; one warning says so (naming the file
//   to fix), and the store runs from memory: later writes change the session's values only.
// - openForReading() (the settings command's list and get) never creates, changes or moves
//   anything: a damaged file is reported through damage() and left where it is.
// - A write that fails (disk full, I/O error) logs an error naming the key and the reason ("no
//   space left on the device" for a full disk) and keeps the new value in memory, so the game
//   goes on; the file keeps its old values. put() reports the outcome to callers that care.
// - A new file is created readable by the player only (0600); its journals take its mode.
// - The in-memory copy is not refreshed from the file: another process writing the same file
//   while this one is open is not seen until the next open.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/SettingsStore.h"

namespace heist {

class SqliteSettingsStore final : public SettingsStore {
public:
    /// Opens (creating it and its directory if needed) the store at `path`. Never null.
    static std::unique_ptr<SqliteSettingsStore> open(const std::string& path);
    /// Reads the store at `path` without creating, changing or moving anything, and never
    /// writes (put() fails). A missing file reads as empty. Never null.
    static std::unique_ptr<SqliteSettingsStore> openForReading(const std::string& path);

    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    int getInt(std::string_view key, int def = 0) override;
    float getFloat(std::string_view key, float def = 0.f) override;
    std::string getString(std::string_view key, std::string_view def = {}) override;
    void setInt(std::string_view key, int value) override { put(key, value); }
    void setFloat(std::string_view key, float value) override { put(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        put(key, Stored(std::string(value)));
    }
    bool hasKey(std::string_view key) override;
    std::vector<Entry> list() override;

    /// Stores `value` under `key` (replacing any type). The in-memory value changes whatever
    /// happens; returns true only when the write reached the file durably.
    bool put(std::string_view key, const Stored& value);
    /// The stored value of `key` whatever its type, or nothing.
    [[nodiscard]] std::optional<Stored> find(std::string_view key) const;

    /// False when writes cannot reach the file (it could not be opened for writing).
    [[nodiscard]] bool writable() const;
    [[nodiscard]] const std::string& path() const { return path_; }
    /// Why the last put() did not reach the file ("no space left on the device", ...).
    [[nodiscard]] const std::string& lastError() const { return lastError_; }
    /// From openForReading(): why the file is not a readable settings database; empty when it
    /// is (or does not exist).
    [[nodiscard]] const std::string& damage() const { return damage_; }

    /// Name of a stored type as written in the file and by the settings command:
    /// "int", "float" or "string".
    static std::string_view typeName(const Stored& value);

private:
    struct Db;
    explicit SqliteSettingsStore(std::string path);

    std::string path_;
    std::unique_ptr<Db> db_;  // null when running from memory only
    std::map<std::string, Stored, std::less<>> cache_;
    std::string lastError_;
    std::string damage_;
    std::string unwritableReason_;  // why db_ is null, for put()'s answer
};

}  // namespace heist
