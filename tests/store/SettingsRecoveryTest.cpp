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
#include "platform/core/Log.h"
#include "platform/store/SettingsCommand.h"
#include "platform/store/SqliteSettingsStore.h"

namespace heist {
namespace {

namespace fs = std::filesystem;

/// A settings file with enough rows to span many pages.
void writeGoodStore(const std::string& path) {
    auto store = SqliteSettingsStore::open(path);
    for (int i = 0; i < 300; ++i)
        store->setString("key." + std::to_string(i), std::string(200, 'a' + i % 26));
}

void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string overwrite(std::string bytes, size_t at, size_t count, char with) {
    for (size_t i = at; i < at + count && i < bytes.size(); ++i) bytes[i] = with;
    return bytes;
}

struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* reason;  // expected in the logged error
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsRecoveryTest : public ::testing::TestWithParam<DamageCase> {
protected:
    test::TempDir dir_;
    std::string path_ = dir_.file("settings.db");
};

TEST_P(SettingsRecoveryTest, DamagedFileIsMovedAsideAndAnEmptyStoreOpens) {
    const DamageCase& c = GetParam();
    c.damage(path_);
    const std::string original = test::readFile(path_);
    const bool hadWal = fs::exists(path_ + "-wal");

    LogCapture log;
    {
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
    const std::string movedMain = *std::min_element(moved.begin(), moved.end());
    EXPECT_TRUE(test::readFile(dir_.file(movedMain)) == original)
        << "moved file differs from the damaged one";
    EXPECT_NE(line.text.find(movedMain), std::string::npos) << line.text;
    if (hadWal) {
        EXPECT_NE(std::find(moved.begin(), moved.end(), movedMain + "-wal"), moved.end());
    }

    log.clear();
    EXPECT_EQ(SqliteSettingsStore::open(path_)->getInt("fresh"), 1);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SettingsRecoveryTest,
    ::testing::Values(
        DamageCase{"TextFile",
                   [](const std::string& p) { test::writeFile(p, std::string(5000, 't')); },
                   "not a database"},
        DamageCase{"GarbageHeader",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       test::writeFile(p, overwrite(test::readFile(p), 0, 100, '\xab'));
                   },
                   "not a database"},
        DamageCase{"BadPageSizeInHeader",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       test::writeFile(p, overwrite(test::readFile(p), 16, 2, '\x07'));
                   },
                   "not a database"},
        DamageCase{"ScribbledPages",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       test::writeFile(p, overwrite(test::readFile(p), 4096 + 8, 3 * 4096, '\x5a'));
                   },
                   "malformed"},
        DamageCase{"ForeignSchema",
                   [](const std::string& p) { runSql(p, "CREATE TABLE settings(name, data)"); },
                   "settings table"},
        DamageCase{"CorruptFileWithJournal",
                   [](const std::string& p) {
                       test::writeFile(p, std::string(5000, 't'));
                       test::writeFile(p + "-wal", std::string(5000, 'w'));
                   },
                   "not a database"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRecovery, UsableFilesAreNotMistakenForDamage) {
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
        EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front().text;
        EXPECT_TRUE(dir.entries("settings.db.corrupt").empty()) << name;
    }
}

/// Checks inside a child process: prints what failed and turns it into the exit code.
struct ChildChecks {
    int failures = 0;
    void expect(bool ok, const std::string& what) {
        if (!ok) {
            ++failures;
            std::cerr << "child check failed: " << what << "\n";
        }
    }
};

TEST(SettingsRecovery, ReadOnlyDirectoryKeepsValuesInMemoryAndLogsEachFailedWrite) {
    test::TempDir dir;
    const std::string path = dir.file("settings.db");
    {
        auto store = SqliteSettingsStore::open(path);
        store->setInt("volume", 7);
    }
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);

    const int status = test::runInChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return test::kChildSkipped;
        ChildChecks checks;
        LogCapture log;
        auto store = SqliteSettingsStore::open(path);
        checks.expect(!store->writable(), "store reports itself writable");
        checks.expect(store->getInt("volume") == 7, "saved value not loaded");
        log.clear();
        store->setInt("volume", 3);
        checks.expect(store->getInt("volume") == 3, "new value not kept in memory");
        checks.expect(log.count("'volume'") == 1 && log.lines().front().level == LogLevel::Error,
                      "failed write not logged as an error naming the key");
        std::ostringstream out, err;
        checks.expect(
            runSettingsCommand({"set", "volume", "int", "5"}, dir.path().string(), out, err) == 1,
            "settings command reported a failed write as success");
        return checks.failures == 0 ? 0 : 1;
    });
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (test::exitCode(status) == test::kChildSkipped)
        GTEST_SKIP() << "cannot drop root privileges here";
    ASSERT_EQ(test::exitCode(status), 0);

    LogCapture log;
    EXPECT_EQ(SqliteSettingsStore::open(path)->getInt("volume"), 7);
    EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsRecovery, DiskFullWriteIsLoggedAndLeavesTheFileIntact) {
    test::TempDir dir;
    const std::string path = dir.file("settings.db");
    const int status = test::runInChild([&] {
        ChildChecks checks;
        LogCapture log;
        auto store = SqliteSettingsStore::open(path);
        checks.expect(store->put("small", 1), "first write failed");
        // Cap file sizes well below what the next value needs: writes past it fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(1024 * 1024, 'b');
        checks.expect(!store->put("big", big), "oversized write reported as saved");
        checks.expect(store->getString("big") == big, "value not kept in memory");
        checks.expect(log.count("'big'") == 1 && log.lines().back().level == LogLevel::Error,
                      "failed write not logged as an error naming the key");
        checks.expect(store->put("small", 2), "small write after the failure did not save");
        return checks.failures == 0 ? 0 : 1;
    });
    ASSERT_EQ(test::exitCode(status), 0);

    LogCapture log;
    auto store = SqliteSettingsStore::open(path);
    EXPECT_EQ(store->getInt("small"), 2);
    EXPECT_FALSE(store->hasKey("big"));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace heist
