// The save under modes and owners the player did not choose: a read-only data directory, a
// journal left read-only by another user, and the modes a new save is created with. Checks
// that depend on file modes run in a child as an ordinary user (root ignores modes).
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Returns 0 when the file cannot be examined, so a missing file fails a comparison with any real
// mode instead of passing unnoticed.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    // Drops the file type and special bits, leaving the nine permission bits that the tests
    // compare with values such as 0600.
    return st.st_mode & 0777;
}

/// Runs `body` as the player in a child and returns its exit code (kChildSkipped where
/// privileges cannot be dropped).
int asPlayer(const std::function<int()>& body) {
    return test::exitCode(test::runInChild([&] {
        // Privileges are dropped in the child, so the parent keeps its own and can restore modes
        // and reopen the save afterwards.
        if (!test::becomePlayer()) return test::kChildSkipped;
        return body();
    }));
}

TEST(SettingsPermissions, ReadOnlyDirectoryRunsOnTheSaveAsItIsWithOneWarning) {
    test::TempDir dir;
    const std::string path = dir.file("settings.db");
    // The store is a temporary that is gone at the end of this statement, so 7 is on disk before
    // the directory is closed off.
    SqliteSettingsStore::open(path)->setInt("volume", 7);
    test::giveToPlayer(dir.path());
    // The player can still enter and list the directory but not create files in it, and SQLite
    // needs to create its journals there before it can write.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);

    const int code = asPlayer([&] {
        // A gtest failure recorded in the child would stay in the child's memory, so its checks
        // are gathered here and reach the parent as an exit code.
        test::ChildChecks checks;
        LogCapture log;
        auto store = SqliteSettingsStore::open(path);
        checks.expect(!store->writable(), "store reports itself writable");
        checks.expect(store->getInt("volume") == 7, "saved value not loaded");
        checks.expect(log.lines().size() == 1 && log.lines()[0].level == LogLevel::Warning &&
                          log.contains("will not be saved"),
                      "not exactly one warning that changes will not be saved");
        store->setInt("volume", 3);
        store->setString("name", "x");
        checks.expect(store->getInt("volume") == 3, "new value not kept in memory");
        // Still the one line from opening: neither setInt nor setString may add another.
        checks.expect(log.lines().size() == 1, "a write in memory logged again");

        std::ostringstream out, err;
        // The command opens the save itself, so it prints the 7 on disk and not the 3 that the
        // open store holds in memory.
        checks.expect(runSettingsCommand({"list"}, dir.path().string(), out, err) == 0 &&
                          out.str() == "volume\tint\t7\n",
                      "list cannot read the save: " + err.str());
        // Expects 1 rather than 2: the arguments are valid, and it is the saving that fails.
        checks.expect(
            runSettingsCommand({"set", "volume", "int", "5"}, dir.path().string(), out, err) == 1,
            "settings command reported a failed write as success");
        return checks.code();
    });
    // Comes before the skip and the assert, since both leave the test early and the directory must
    // be writable again by then.
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (code == test::kChildSkipped) GTEST_SKIP() << "cannot drop root privileges here";
    ASSERT_EQ(code, 0) << "see the child's failed checks";
    // Neither the 3 kept in memory nor the 5 given to the command may have reached the file.
    EXPECT_EQ(SqliteSettingsStore::open(path)->getInt("volume"), 7);
}

TEST(SettingsPermissions, AJournalLeftReadOnlyIsNamedAndTheValuesStayReadable) {
    for (const char* suffix : {"-shm", "-wal"}) {
        SCOPED_TRACE(suffix);
        test::TempDir dir;
        const std::string path = dir.file("settings.db");
        // A run killed after writing leaves both journals behind.
        const int writer = test::runInChild([&] {
            // This store closes after writing 40, while the next one never closes, so 41 is left
            // in the log. Reading 41 later proves that the log was used; 40 would mean that only
            // the main file was read.
            SqliteSettingsStore::open(path)->setInt("coins", 40);
            auto store = SqliteSettingsStore::open(path);
            store->setInt("coins", 41);
            std::_Exit(0);  // no close: the journals stay
            return 0;
        });
        ASSERT_EQ(test::exitCode(writer), 0);
        ASSERT_TRUE(fs::exists(path + suffix));
        test::giveToPlayer(dir.path());
        // Mode 0444 denies writing even to the owner, so handing the files to the player does not
        // make this journal writable.
        fs::permissions(path + suffix,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        const int child = asPlayer([&] {
            test::ChildChecks checks;
            LogCapture log;
            auto store = SqliteSettingsStore::open(path);
            checks.expect(store->getInt("coins") == 41, "the values in the log are not read");
            checks.expect(!store->writable(), "store reports itself writable");
            // The full path with its suffix must appear, so blaming the other journal or just the
            // database fails the check.
            checks.expect(log.lines().size() == 1 && log.contains(path + suffix) &&
                              log.contains("cannot be written"),
                          "the read-only journal is not named once");
            std::ostringstream out, err;
            const int code =
                runSettingsCommand({"set", "coins", "int", "5"}, dir.path().string(), out, err);
            checks.expect(code == 1 && err.str().find(path + suffix) != std::string::npos,
                          "the settings command does not name the journal: " + err.str());
            return checks.code();
        });
        if (child == test::kChildSkipped) GTEST_SKIP() << "cannot drop root privileges here";
        ASSERT_EQ(child, 0) << "see the child's failed checks";
    }
}

TEST(SettingsPermissions, ANewSaveIsThePlayersAlone) {
    test::TempDir dir;
    // Both directory levels are new, so opening the store has to create them before it can create
    // the file.
    const fs::path data = dir.path() / "new" / "heist";
    auto store = SqliteSettingsStore::open((data / "settings.db").string());
    // The write brings the journals into being, and the store stays open through the checks
    // because SQLite removes them when the last connection closes normally.
    ASSERT_TRUE(store->put("k", 1));
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(data / "settings.db"), 0600u);
    for (const char* journal : {"settings.db-wal", "settings.db-shm"}) {
        ASSERT_TRUE(fs::exists(data / journal)) << journal;
        // The journals can hold saved values too, so they must be as private as the database.
        EXPECT_EQ(modeOf(data / journal), 0600u) << journal;
    }
}

}  // namespace
}  // namespace heist
