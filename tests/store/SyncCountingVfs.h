#pragma once
// A pass-through SQLite VFS that counts syncs of write-ahead logs, installed as the default
// for its lifetime: lets a test see whether a write reached stable storage before returning.
// It can also play a full disk: every write then fails as the operating system's ENOSPC does.
#include <sqlite3.h>

namespace heist::test {

class SyncCountingVfs {
public:
    SyncCountingVfs();
    ~SyncCountingVfs();
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    /// Syncs of any "-wal" file since this VFS was installed.
    static int walSyncs();
    /// While on, writes fail with SQLITE_FULL and errno ENOSPC, and nothing is written.
    static void setDiskFull(bool on);

private:
    sqlite3_vfs vfs_{};
};

}  // namespace heist::test
