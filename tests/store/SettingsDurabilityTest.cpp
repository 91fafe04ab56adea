// A write that has returned must survive the process dying at once; a write torn halfway must
// vanish without harming the writes before it.
#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace
}  // namespace heist
