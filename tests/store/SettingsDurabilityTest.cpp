// A write that has returned must survive the process dying at once; a write torn halfway must
// vanish without harming the writes before it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "StoreTestSupport.h"
#include "SyncCountingVfs.h"
#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"

namespace heist {
namespace {

constexpr int kWrites = 20;

std::string keyOf(int i) {
    return "slot." + std::to_string(i);
}

class SettingsDurabilityTest : public ::testing::Test {
protected:
    /// A child writes `kWrites` keys and is killed right after the last write returns.
    void writeThenGetKilled() {
        const int status = test::runInChild([&] {
            auto store = SqliteSettingsStore::open(path_);
            for (int i = 0; i < kWrites; ++i) store->setInt(keyOf(i), i * 10);
            raise(SIGKILL);
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child status " << status;
    }

    test::TempDir dir_;
    std::string path_ = dir_.file("settings.db");
};

TEST_F(SettingsDurabilityTest, WritesSurviveAKillRightAfterTheyReturn) {
    writeThenGetKilled();
    // Nothing was checkpointed: the values exist only in the journal the dead process left.
    ASSERT_TRUE(std::filesystem::exists(path_ + "-wal"));
    ASSERT_GT(std::filesystem::file_size(path_ + "-wal"), 0u);

    LogCapture log;
    auto store = SqliteSettingsStore::open(path_);
    for (int i = 0; i < kWrites; ++i) EXPECT_EQ(store->getInt(keyOf(i), -1), i * 10) << keyOf(i);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsDurabilityTest, EveryWriteSyncsTheJournalBeforeReturning) {
    // A kill keeps the OS page cache; a power cut does not. What survives a power cut is what
    // was synced, so each write must sync the journal before it returns.
    test::SyncCountingVfs vfs;
    auto store = SqliteSettingsStore::open(path_);
    for (int i = 0; i < 5; ++i) {
        const int before = test::SyncCountingVfs::walSyncs();
        EXPECT_TRUE(store->put(keyOf(i), i));
        EXPECT_GT(test::SyncCountingVfs::walSyncs(), before)
            << "write " << i << " returned before a sync";
    }
}

TEST_F(SettingsDurabilityTest, TornLastWriteIsDroppedAndEarlierWritesKept) {
    writeThenGetKilled();
    const auto wal = path_ + "-wal";
    std::filesystem::resize_file(
        wal, std::filesystem::file_size(wal) - 1000);  // cut into the last frame

    LogCapture log;
    auto store = SqliteSettingsStore::open(path_);
    for (int i = 0; i + 1 < kWrites; ++i)
        EXPECT_EQ(store->getInt(keyOf(i), -1), i * 10) << keyOf(i);
    EXPECT_FALSE(store->hasKey(keyOf(kWrites - 1)));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_TRUE(dir_.entries("settings.db.corrupt").empty());
    EXPECT_TRUE(store->put("after", 1));
}

TEST(SettingsDurability, KilledAtRandomMomentsTheFileIsWholeAndEachValueOldOrNew) {
    // A child writes without end, telling the parent after each write that returned; the
    // parent kills it once it has heard of a random number of them, so the kill lands
    // somewhere inside a later write. Then the file must pass SQLite's integrity check and
    // every key hold the last value reported saved, or the one being written when the kill
    // came. Values vary in length so pages split and rows move.
    constexpr int kTrials = 30;
    constexpr int kKeys = 7;
    const unsigned seed = ::testing::UnitTest::GetInstance()->random_seed();
    std::srand(seed);
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " (seed " + std::to_string(seed) + ")");
        test::TempDir dir;
        const std::string path = dir.file("settings.db");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            auto store = SqliteSettingsStore::open(path);
            for (int i = 0;; ++i) {
                store->setString(
                    "key." + std::to_string(i % kKeys),
                    std::to_string(i) + std::string(static_cast<std::size_t>(i % 13) * 97, 'v'));
                if (::write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
        }
        ::close(pipeFds[1]);
        const int killAfter = std::rand() % 60;
        int acked = -1, i = 0;
        while (acked + 1 < killAfter && ::read(pipeFds[0], &i, sizeof i) == sizeof i) acked = i;
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        while (::read(pipeFds[0], &i, sizeof i) == sizeof i) acked = i;
        ::close(pipeFds[0]);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::string integrity;
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** v, char**) {
                *static_cast<std::string*>(out) = v[0] ? v[0] : "";
                return 0;
            },
            &integrity, nullptr);
        sqlite3_close(db);
        EXPECT_EQ(integrity, "ok");

        LogCapture log;
        auto store = SqliteSettingsStore::open(path);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
        for (int k = 0; k < kKeys; ++k) {
            // The last write to key k that returned, and the one that may have been in flight.
            const int old = acked - ((acked % kKeys) - k + kKeys) % kKeys;
            const int inFlight = acked + 1;
            const std::string key = "key." + std::to_string(k);
            const std::string got = store->getString(key, "(none)");
            auto valueOf = [](int w) {
                return w < 0 ? std::string("(none)")
                             : std::to_string(w) +
                                   std::string(static_cast<std::size_t>(w % 13) * 97, 'v');
            };
            const bool isNew = inFlight % kKeys == k && got == valueOf(inFlight);
            EXPECT_TRUE(got == valueOf(old) || isNew)
                << key << " holds write " << got.substr(0, got.find('v')) << ", last saved " << old
                << " of " << acked;
        }
    }
}

}  // namespace
}  // namespace heist
