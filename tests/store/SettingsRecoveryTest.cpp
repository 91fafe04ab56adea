// Damaged files are moved aside and the game starts clean; unwritable files keep the game
// running on in-memory values.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "StoreTestSupport.h"
#include "SyncCountingVfs.h"
#include "platform/core/Log.h"
#include "platform/store/DamagedFile.h"
#include "platform/store/SettingsCommand.h"
#include "platform/store/SqliteSettingsStore.h"

namespace heist {
namespace {

namespace fs = std::filesystem;

/// A settings file with enough rows to span many pages.
void writeGoodStore(const std::string& path) {
    // The store closes on return, which lets SQLite fold its log into the main file. The cases
    // that then overwrite bytes in that file therefore hit real content.
    auto store = SqliteSettingsStore::open(path);
    for (int i = 0; i < 300; ++i)
        store->setString("key." + std::to_string(i), std::string(200, 'a' + i % 26));
}

// Goes straight to SQLite so that a case can build a schema the store would not create. A failed
// ASSERT leaves this helper only, not the calling test.
void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Works on its own copy and keeps the length: a range running past the end is clipped, not
// appended. For example, at 16 with count 2 it changes bytes 16 and 17.
std::string overwrite(std::string bytes, size_t at, size_t count, char with) {
    for (size_t i = at; i < at + count && i < bytes.size(); ++i) bytes[i] = with;
    return bytes;
}

struct DamageCase {
    const char* name;
    // Builds the damaged file from nothing at the given path, along with a journal if the case
    // needs one.
    std::function<void(const std::string& path)> damage;
    const char* reason;  // expected in the logged error
};

// gtest finds this by argument lookup and prints the case name where it would otherwise dump the
// raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsRecoveryTest : public ::testing::TestWithParam<DamageCase> {
protected:
    // Must be declared before path_, whose initializer uses it; members are initialized in
    // declaration order.
    test::TempDir dir_;
    std::string path_ = dir_.file("settings.db");
};

TEST_P(SettingsRecoveryTest, DamagedFileIsMovedAsideAndAnEmptyStoreOpens) {
    const DamageCase& c = GetParam();
    c.damage(path_);
    // Read before the store opens, since afterwards this path holds a fresh file.
    const std::string original = test::readFile(path_);
    const bool hadWal = fs::exists(path_ + "-wal");

    LogCapture log;
    {
        // The inner scope closes the store, so the reopening at the end checks what was saved and
        // not what was in memory.
        auto store = SqliteSettingsStore::open(path_);
        EXPECT_TRUE(store->list().empty());
        EXPECT_TRUE(store->writable());
        EXPECT_TRUE(store->put("fresh", 1));
    }
    ASSERT_EQ(log.lines().size(), 1u);
    const auto& line = log.lines()[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_NE(line.text.find(path_), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;

    const auto moved = dir_.entries("settings.db.corrupt-");
    ASSERT_EQ(moved.size(), hadWal ? 2u : 1u);
    // The log's name is the database's name plus "-wal", and a prefix sorts before any longer
    // string, so the smallest entry is the database.
    const std::string movedMain = *std::min_element(moved.begin(), moved.end());
    EXPECT_TRUE(test::readFile(dir_.file(movedMain)) == original)
        << "moved file differs from the damaged one";
    EXPECT_NE(line.text.find(movedMain), std::string::npos) << line.text;
    if (hadWal) {
        EXPECT_NE(std::find(moved.begin(), moved.end(), movedMain + "-wal"), moved.end());
    }

    // Cleared so that the next check sees the second open alone: recovery happens once, and the
    // fresh file then opens quietly.
    log.clear();
    EXPECT_EQ(SqliteSettingsStore::open(path_)->getInt("fresh"), 1);
    EXPECT_TRUE(log.lines().empty());
}

// The cases run from files that are not SQLite at all to a sound database whose settings table has
// the wrong columns. That last one counts as damage too, because the store cannot use the table.
INSTANTIATE_TEST_SUITE_P(
    Damage, SettingsRecoveryTest,
    ::testing::Values(
        DamageCase{"TextFile",
                   [](const std::string& p) { test::writeFile(p, std::string(5000, 't')); },
                   "not a database"},
        DamageCase{"GarbageHeader",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       // A SQLite file begins with a 100-byte header, so this wipes exactly the
                       // header and leaves the pages' content alone.
                       test::writeFile(p, overwrite(test::readFile(p), 0, 100, '\xab'));
                   },
                   "not a database"},
        DamageCase{"BadPageSizeInHeader",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       // Bytes 16 and 17 hold the page size, high byte first. Two bytes of 7 give
                       // 7 * 256 + 7 = 1799, which is not a power of two, so the header is
                       // rejected although its opening text is intact.
                       test::writeFile(p, overwrite(test::readFile(p), 16, 2, '\x07'));
                   },
                   "not a database"},
        DamageCase{"ScribbledPages",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       // Overwrites bytes 4104 to 16391. With 4096-byte pages the first page,
                       // which holds the header and the schema, stays intact, so the damage comes
                       // to light only when later pages are read.
                       test::writeFile(p, overwrite(test::readFile(p), 4096 + 8, 3 * 4096, '\x5a'));
                   },
                   "malformed"},
        DamageCase{"ForeignSchema",
                   [](const std::string& p) { runSql(p, "CREATE TABLE settings(name, data)"); },
                   "settings table"},
        DamageCase{"CorruptFileWithJournal",
                   [](const std::string& p) {
                       test::writeFile(p, std::string(5000, 't'));
                       // The journal makes the test expect two moved files with matching names
                       // instead of one.
                       test::writeFile(p + "-wal", std::string(5000, 'w'));
                   },
                   "not a database"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRecovery, UsableFilesAreNotMistakenForDamage) {
    // SQLite treats a zero-length file as a new database. The second case has no settings table,
    // so the store can add its own, unlike a settings table with foreign columns.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"empty file", [](const std::string& p) { test::writeFile(p, ""); }},
        {"database of another table",
         [](const std::string& p) { runSql(p, "CREATE TABLE other(x)"); }},
    };
    for (const auto& [name, make] : cases) {
        test::TempDir dir;
        const std::string path = dir.file("settings.db");
        make(path);
        LogCapture log;
        {
            auto store = SqliteSettingsStore::open(path);
            EXPECT_TRUE(store->put("k", 3)) << name;
        }
        EXPECT_EQ(SqliteSettingsStore::open(path)->getInt("k"), 3) << name;
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front().text;
        EXPECT_TRUE(dir.entries("settings.db.corrupt").empty()) << name;
    }
}

TEST(SettingsRecovery, DiskFullWriteIsLoggedAndLeavesTheFileIntact) {
    test::TempDir dir;
    const std::string path = dir.file("settings.db");
    // The file size limit and the ignored signal apply to the whole process, so they are confined
    // to a child.
    const int status = test::runInChild([&] {
        test::ChildChecks checks;
        LogCapture log;
        auto store = SqliteSettingsStore::open(path);
        checks.expect(store->put("small", 1), "first write failed");
        // Cap file sizes well below what the next value needs: writes past it fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ has to be ignored first, as its default action would end the child at the first
        // write past the limit. Reading the current limits keeps the hard limit as it was.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        // 1 MiB against a 64 KiB cap, so the value cannot fit however it is laid out.
        const std::string big(1024 * 1024, 'b');
        checks.expect(!store->put("big", big), "oversized write reported as saved");
        checks.expect(store->getString("big") == big, "value not kept in memory");
        checks.expect(log.count("'big'") == 1 && log.lines().back().level == LogLevel::Error,
                      "failed write not logged as an error naming the key");
        // The failed write must not leave the store stuck or its journal swollen: a small value
        // still has to fit under the same cap.
        checks.expect(store->put("small", 2), "small write after the failure did not save");
        return checks.failures == 0 ? 0 : 1;
    });
    ASSERT_EQ(test::exitCode(status), 0);

    LogCapture log;
    auto store = SqliteSettingsStore::open(path);
    EXPECT_EQ(store->getInt("small"), 2);
    // "big" lived only in the child's memory, so a store opened by another process must not find
    // it.
    EXPECT_FALSE(store->hasKey("big"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsRecovery, AFullDiskIsNamedAndTheOldValuesStay) {
    test::TempDir dir;
    const std::string path = dir.file("settings.db");
    test::SyncCountingVfs vfs;
    LogCapture log;
    {
        auto store = SqliteSettingsStore::open(path);
        ASSERT_TRUE(store->put("coins", 100));
        // The switch is static, so it also governs the connection that the settings command opens
        // for itself below.
        test::SyncCountingVfs::setDiskFull(true);
        EXPECT_FALSE(store->put("coins", 250));
        EXPECT_EQ(store->getInt("coins"), 250) << "the session keeps the new value";
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find("could not save 'coins'"), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find("no space left on the device"), std::string::npos)
            << log.lines()[0].text;
        // The bare reason, without the key that the log line adds.
        EXPECT_EQ(store->lastError(), "no space left on the device");

        std::ostringstream out, err;
        EXPECT_EQ(runSettingsCommand({"set", "coins", "int", "7"}, dir.path().string(), out, err),
                  1);
        EXPECT_NE(err.str().find("no space left on the device"), std::string::npos) << err.str();
        // Switched off while the store is still open, because closing it may write and the
        // reopening below needs a working disk.
        test::SyncCountingVfs::setDiskFull(false);
    }
    log.clear();
    // The last value that was really saved: neither the 250 from the store nor the 7 from the
    // command may appear.
    EXPECT_EQ(SqliteSettingsStore::open(path)->getInt("coins"), 100);
    EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsRecovery, AMoveAsideKilledAtAnyStepLosesNeitherTheFileNorItsLog) {
    // Kill the move after its first step, then its second, ... until one runs through; each
    // time the next open must finish the move: one damaged file and its log under the new
    // name, byte for byte, and a fresh file with no stale journal beside it.
    const std::string damaged(5000, 't'), log(5000, 'w');
    // Has no end condition of its own: it stops when a child finishes unkilled, or fails once the
    // child is still being killed at step 20.
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        test::TempDir dir;
        const std::string path = dir.file("settings.db");
        test::writeFile(path, damaged);
        test::writeFile(path + "-wal", log);
        int steps = 0;
        const int status = test::runInChild([&] {
            LogCapture quiet;
            // Installed in the child only, so the parent's later open runs without interruption.
            // The counter also grows in the child's copy alone, and SIGKILL ends it on the spot
            // with no destructors run.
            damaged_file::setStepHook([&](std::string_view) {
                if (++steps == killAt) raise(SIGKILL);
            });
            SqliteSettingsStore::open(path);
            return 0;
        });
        // False when the signal ended the child; true once killAt exceeds the number of steps the
        // move takes.
        const bool ranThrough = WIFEXITED(status);

        LogCapture quiet;
        auto store = SqliteSettingsStore::open(path);
        EXPECT_TRUE(store->put("fresh", 1));
        // One entry means just "fresh".
        EXPECT_TRUE(store->list().size() == 1) << "the damaged file's log was replayed";
        std::vector<std::string> mains, logs;
        for (const auto& name : dir.entries("settings.db.corrupt-")) {
            if (name.ends_with("-wal"))
                logs.push_back(name);
            else if (!name.ends_with("-shm"))  // the index SQLite made while it looked
                mains.push_back(name);
        }
        ASSERT_EQ(mains.size(), 1u) << ::testing::PrintToString(dir.entries(""));
        EXPECT_TRUE(test::readFile(dir.file(mains[0])) == damaged);
        ASSERT_EQ(logs.size(), 1u) << ::testing::PrintToString(dir.entries(""));
        // SQLite looks for a log under the database's name plus "-wal", so the moved pair must
        // keep matching names to belong together.
        EXPECT_EQ(logs[0], mains[0] + "-wal");
        EXPECT_TRUE(test::readFile(dir.file(logs[0])) == log);
        EXPECT_TRUE(dir.entries("settings.db-wal.keep").empty());
        // Comes after the checks, so the uninterrupted move is held to the same result as the
        // killed ones.
        if (ranThrough) break;
        ASSERT_LT(killAt, 20) << "the move never ran through";
    }
}

}  // namespace
}  // namespace heist
