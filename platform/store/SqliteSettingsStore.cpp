#include "platform/store/SqliteSettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/DamagedFile.h"

namespace heist {

namespace {

namespace fs = std::filesystem;

// `value` is ANY so each value keeps the exact SQLite type it was bound with; a float NaN is
// bound as NULL by SQLite and read back as NaN.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value ANY) STRICT, WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr int kBusyTimeoutMs = 1000;  // another process (the settings command) mid-write

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

/// Why an open attempt failed. `corrupt` means the file itself is not a usable settings
/// database (it gets moved aside); otherwise the file may be fine but is out of reach.
struct OpenFailure {
    bool corrupt = false;
    std::string reason;
};

bool isCorruptCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// What went wrong, in the player's words where SQLite's are vague: a full disk shows as
/// "database or disk is full" or a bare I/O error.
std::string describeError(sqlite3* db, int rc) {
    const int err = db ? sqlite3_system_errno(db) : 0;
    if ((rc & 0xff) == SQLITE_FULL || err == ENOSPC || err == EDQUOT)
        return "no space left on the device";
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

OpenFailure failure(sqlite3* db, int rc, std::string_view during) {
    std::string reason(during);
    reason += ": ";
    reason += describeError(db, rc);
    return {isCorruptCode(rc), std::move(reason)};
}

/// A -wal or -shm beside the file that this process cannot write (left by another user, or
/// by a run as root): SQLite then reads but refuses every write. Empty when there is none.
std::string unwritableJournal(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path + suffix;
        if (fs::exists(side, ec) && ::access(side.c_str(), W_OK) != 0) return side;
    }
    return {};
}

/// Creates a missing settings file readable by the player only; SQLite gives its journals
/// the same mode. (SQLite itself would create it world-readable.)
void createPrivately(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

std::string keyLabel(std::string_view key) {
    std::string out = "'";
    out += key;
    out += "'";
    return out;
}

/// A file: URI for `path` with `query` ("immutable=1": read-only and lock-free, what a file
/// in a read-only directory needs when it has no log; "mode=ro").
std::string fileUri(const std::string& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-' ||
                           c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    uri += "?";
    uri += query;
    return uri;
}

using Cache = std::map<std::string, SettingsStore::Stored, std::less<>>;

/// Reads every row of the settings table into `cache`. Rows whose value does not match their
/// type (hand-edited files) are skipped with a warning.
std::optional<OpenFailure> loadRows(sqlite3* db, const std::string& path, Cache& cache) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr);
    StmtPtr select(raw);
    if (rc != SQLITE_OK) {
        return failure(db, rc, "reading the settings table");
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* keyText = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
        std::string key(keyText ? keyText : "",
                        static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
        const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        const std::string_view type = typeText ? typeText : "";
        const int valueType = sqlite3_column_type(select.get(), 2);
        if (type == "int" && valueType == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(select.get(), 2);
            if (v >= INT_MIN && v <= INT_MAX) {
                cache.insert_or_assign(std::move(key), static_cast<int>(v));
                continue;
            }
        } else if (type == "float" && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            cache.insert_or_assign(std::move(key),
                                   static_cast<float>(sqlite3_column_double(select.get(), 2)));
            continue;
        } else if (type == "float" && valueType == SQLITE_NULL) {
            cache.insert_or_assign(std::move(key), std::nanf(""));
            continue;
        } else if (type == "string" && valueType == SQLITE_TEXT) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(select.get(), 2));
            cache.insert_or_assign(
                std::move(key),
                std::string(text ? text : "",
                            static_cast<size_t>(sqlite3_column_bytes(select.get(), 2))));
            continue;
        }
        Log::warning("settings: ignoring " + keyLabel(key) + " in " + path +
                     ": its value is not a valid " + std::string(type));
    }
    if (rc != SQLITE_DONE) return failure(db, rc, "reading the settings table");
    return std::nullopt;
}

/// Runs one statement that may return rows; the first column of the first row goes to
/// `firstRow` when given.
int runStatement(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (first && firstRow) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            *firstRow = text ? text : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool tableExists(sqlite3* db) {
    std::string found;
    return runStatement(db,
                        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
                        &found) == SQLITE_OK &&
           found == "1";
}

}  // namespace

struct SqliteSettingsStore::Db {
    DbPtr conn;
    StmtPtr upsert;
};

namespace {

/// One attempt at opening `path` for reading and writing. On success `conn` and `upsert` are
/// ready and `cache` holds the file's contents; `readOnly` is set when the file opened but
/// cannot be written (then `conn` is only good for reading).
struct Attempt {
    DbPtr conn;
    StmtPtr upsert;
    bool readOnly = false;
    std::optional<OpenFailure> failed;
};

Attempt attemptOpen(const std::string& path, Cache& cache) {
    Attempt a;
    createPrivately(path);
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    a.conn.reset(raw);
    if (rc != SQLITE_OK) {
        a.failed = failure(raw, rc, "opening");
        a.failed->corrupt = false;
        return a;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Until the file has passed the checks, closing must not checkpoint its WAL into it: a
    // damaged file is moved aside as it was found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Look before changing anything, so a file that is not ours is moved aside untouched.
    // The first read of the header is where "file is not a database" shows up.
    std::string check;
    if ((rc = runStatement(raw, "PRAGMA quick_check", &check)) != SQLITE_OK) {
        a.failed = failure(raw, rc, "checking the file");
        return a;
    }
    if (check != "ok") {
        a.failed = OpenFailure{true, "quick check failed: " + check};
        return a;
    }
    const bool hasTable = tableExists(raw);
    if (hasTable) {
        for (const char* sql : {kSelectAll, kUpsert}) {
            sqlite3_stmt* probe = nullptr;
            rc = sqlite3_prepare_v2(raw, sql, -1, &probe, nullptr);
            StmtPtr guard(probe);
            if (rc != SQLITE_OK) {
                // A "settings" table with other columns or no unique key: some other program's
                // file.
                a.failed = failure(raw, rc, "reading the settings table");
                if ((rc & 0xff) == SQLITE_ERROR) a.failed->corrupt = true;
                return a;
            }
        }
    }

    a.readOnly = sqlite3_db_readonly(raw, "main") == 1;
    if (!a.readOnly) {
        std::string mode;
        if ((rc = runStatement(raw, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
            a.failed = failure(raw, rc, "switching to the WAL journal");
            return a;
        }
        if (mode != "wal")
            Log::warning("settings: " + path + " runs in journal mode '" + mode +
                         "' instead of WAL");
        if ((rc = runStatement(raw, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
            a.failed = failure(raw, rc, "setting synchronous writes");
            return a;
        }
        if ((rc = runStatement(raw, kCreateTable)) != SQLITE_OK) {
            a.failed = failure(raw, rc, "creating the settings table");
            return a;
        }
    } else if (!hasTable) {
        return a;  // a read-only file without settings yet: nothing to load
    }
    if (auto f = loadRows(raw, path, cache)) {
        a.failed = std::move(f);
        return a;
    }
    if (a.readOnly) return a;

    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(raw, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    a.upsert.reset(stmt);
    if (rc != SQLITE_OK) {
        a.failed = failure(raw, rc, "preparing writes");
        return a;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return a;
}

/// Reads `path` through a read-only connection into `cache`; nothing on disk changes beyond
/// the shared-memory index SQLite keeps beside a file with a write-ahead log. Without a log
/// the file is read as immutable (no locks, no side files: also in a read-only directory).
std::optional<OpenFailure> readOnly(const std::string& path, Cache& cache, bool immutable) {
    sqlite3* raw = nullptr;
    const std::string uri = fileUri(path, immutable ? "immutable=1" : "mode=ro");
    int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DbPtr conn(raw);
    if (rc != SQLITE_OK) return failure(raw, rc, "opening");
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string check;
    if ((rc = runStatement(raw, "PRAGMA quick_check", &check)) != SQLITE_OK)
        return failure(raw, rc, "checking the file");
    if (check != "ok") return OpenFailure{true, "quick check failed: " + check};
    if (!tableExists(raw)) return std::nullopt;
    Cache loaded;
    if (auto f = loadRows(raw, path, loaded)) {
        if ((rc = runStatement(raw, kSelectAll)) != SQLITE_OK && (rc & 0xff) == SQLITE_ERROR)
            f->corrupt = true;  // a "settings" table of some other program
        return f;
    }
    cache = std::move(loaded);
    return std::nullopt;
}

/// Best-effort read of a file that cannot (or must not) be written. The file alone is read
/// first, which leaves no trace; a good file with a log beside it is then read again through
/// the log when SQLite can reach it (that makes its shared-memory index).
std::optional<OpenFailure> loadReadOnly(const std::string& path, Cache& cache) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    if (auto f = readOnly(path, cache, true)) return f;
    const bool hasLog = fs::exists(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0;
    if (hasLog) {
        Cache withLog;
        if (!readOnly(path, withLog, false)) cache = std::move(withLog);
    }
    return std::nullopt;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::string path) : path_(std::move(path)) {}

SqliteSettingsStore::~SqliteSettingsStore() = default;

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::open(const std::string& path) {
    std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(path));
    // The one warning of a session whose changes cannot be saved; writes then stay quiet.
    auto runFromMemory = [&store, &path](const std::string& why) {
        store->unwritableReason_ = why;
        Log::warning("settings: " + why + "; changes this session will not be saved");
        if (auto f = loadReadOnly(path, store->cache_))
            Log::error("settings: cannot read " + path + " either (" + f->reason + ")");
    };
    try {
        std::error_code ec;
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && !fs::exists(parent, ec)) {
            fs::create_directories(parent, ec);
            fs::permissions(parent, fs::perms::owner_all, ec);  // the player's data only
        }
        // SQLite would read through a journal it cannot write and then refuse every write.
        if (const std::string side = unwritableJournal(path); !side.empty()) {
            runFromMemory(side +
                          " cannot be written (left read-only by another user?): delete it or "
                          "make it writable for the player");
            return store;
        }

        for (int round = 0; round < 2; ++round) {
            Cache cache;
            damaged_file::KeptJournals journals(path);
            Attempt a = attemptOpen(path, cache);
            if (!a.failed) {
                if (a.readOnly) {
                    a.conn.reset();
                    runFromMemory(path + " is read-only");
                } else {
                    store->cache_ = std::move(cache);
                    store->db_ = std::make_unique<Db>(Db{std::move(a.conn), std::move(a.upsert)});
                }
                return store;
            }
            if (!a.failed->corrupt || round > 0) {
                a.upsert.reset();
                a.conn.reset();
                const fs::path folder = parent.empty() ? fs::path(".") : parent;
                if (::access(folder.c_str(), W_OK) != 0)
                    runFromMemory(path + " cannot be written: its folder is read-only");
                else
                    runFromMemory("cannot open " + path + " for writing (" + a.failed->reason +
                                  ")");
                return store;
            }
            a.upsert.reset();
            a.conn.reset();
            std::string why;
            const auto target = damaged_file::moveAside(path, journals, why);
            if (!target) {
                store->unwritableReason_ = path + " is unreadable and could not be moved aside";
                Log::error("settings: " + path + " is unreadable (" + a.failed->reason +
                           ") and could not be moved aside (" + why +
                           "); starting with empty settings that will not be saved");
                return store;
            }
            Log::error("settings: " + path + " is unreadable (" + a.failed->reason +
                       "); moved it to " + *target + " and started with empty settings");
        }
    } catch (const std::exception& e) {
        store->db_.reset();
        store->cache_.clear();
        store->unwritableReason_ = "cannot open " + path;
        Log::error("settings: cannot open " + path + " (" + e.what() +
                   "); changes will not be saved");
    }
    return store;
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::openForReading(const std::string& path) {
    std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(path));
    store->unwritableReason_ = path + " was opened for reading only";
    try {
        if (auto f = loadReadOnly(path, store->cache_)) {
            store->cache_.clear();
            store->damage_ = f->corrupt ? "it is damaged (" + f->reason + ")"
                                        : "cannot read it (" + f->reason + ")";
        }
    } catch (const std::exception& e) {
        store->cache_.clear();
        store->damage_ = std::string("cannot read it (") + e.what() + ")";
    }
    return store;
}

int SqliteSettingsStore::getInt(std::string_view key, int def) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float SqliteSettingsStore::getFloat(std::string_view key, float def) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string SqliteSettingsStore::getString(std::string_view key, std::string_view def) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

bool SqliteSettingsStore::hasKey(std::string_view key) {
    return cache_.find(key) != cache_.end();
}

std::vector<SettingsStore::Entry> SqliteSettingsStore::list() {
    std::vector<Entry> out;
    out.reserve(cache_.size());
    for (const auto& [k, v] : cache_) out.push_back({k, v});
    return out;
}

std::optional<SettingsStore::Stored> SqliteSettingsStore::find(std::string_view key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second;
}

bool SqliteSettingsStore::writable() const {
    return db_ != nullptr;
}

std::string_view SqliteSettingsStore::typeName(const Stored& value) {
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

bool SqliteSettingsStore::put(std::string_view key, const Stored& value) {
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second = value;
    } else {
        cache_.emplace(std::string(key), value);
    }
    if (!db_) {
        lastError_ = unwritableReason_;  // said once when the store opened
        return false;
    }

    sqlite3_stmt* stmt = db_->upsert.get();
    const std::string_view type = typeName(value);
    int rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text64(stmt, 2, type.data(), type.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) {
        if (const int* i = std::get_if<int>(&value)) {
            rc = sqlite3_bind_int(stmt, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            rc = sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            rc = sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    std::string detail;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) detail = describeError(db_->conn.get(), rc);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) {
        if (detail.empty()) detail = describeError(nullptr, rc);
        if ((rc & 0xff) == SQLITE_READONLY)
            if (const std::string side = unwritableJournal(path_); !side.empty())
                detail += " (" + side + " cannot be written: delete it or make it writable)";
        lastError_ = detail;
        Log::error("settings: could not save " + keyLabel(key) + " to " + path_ + ": " + detail);
        return false;
    }
    lastError_.clear();
    return true;
}

}  // namespace heist
