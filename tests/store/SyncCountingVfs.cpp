/*
 * Wraps SQLite's default VFS so that file calls reach the real one, while successful syncs of
 * write-ahead logs are counted and writes can be made to fail. xOpen opens the real file behind a
 * small header and gives SQLite the forwarding method table; later calls step from that header to
 * the real file. The counter, the disk-full switch and the real VFS pointer are shared by the
 * whole process, so only one instance may be live at a time.
 */
#include "SyncCountingVfs.h"

#include <cerrno>
#include <cstring>

namespace heist::test {

namespace {

int gWalSyncs = 0;
bool gDiskFull = false;
sqlite3_vfs* gReal = nullptr;

// Our file header; the real VFS's file lives right after it in the same allocation.
struct CountingFile {
    // Must be the first member: SQLite handles the header as a plain sqlite3_file, and self()
    // casts that pointer back.
    sqlite3_file base;
    bool isWal;
    // this + 1 skips sizeof(CountingFile) bytes, padding included, which is the same amount the
    // constructor adds to szOsFile. With 8-byte pointers that is 16.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
CountingFile* self(sqlite3_file* f) {
    return reinterpret_cast<CountingFile*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return self(f)->real();
}

int xClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    // Tested before forwarding, so no part of the buffer reaches the file. Only writes look at
    // this switch; reads, truncates and syncs still go through.
    if (gDiskFull) {
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    return real(f)->pMethods->xTruncate(real(f), s);
}
int xSync(sqlite3_file* f, int flags) {
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    // Counted after the real sync and only on success, since a failed sync does not show that the
    // data is durable.
    if (rc == SQLITE_OK && self(f)->isWal) ++gWalSyncs;
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) {
    return real(f)->pMethods->xFileSize(real(f), s);
}
int xLock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* r) {
    return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
int xFileControl(sqlite3_file* f, int op, void* a) {
    return real(f)->pMethods->xFileControl(real(f), op, a);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), i, sz, ext, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) {
    return real(f)->pMethods->xShmLock(real(f), o, n, fl);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int d) {
    return real(f)->pMethods->xShmUnmap(real(f), d);
}
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
// SQLite that the shared-memory and fetch calls are present.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    CountingFile* file = self(f);
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open. Null keeps it
    // from calling ours after the early return below.
    file->base.pMethods = nullptr;
    // The real VFS is passed as its own first argument, not our copy, and gets the space behind
    // the header as its file.
    const int rc = gReal->xOpen(gReal, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    file->isWal = (flags & SQLITE_OPEN_WAL) != 0;
    // Forward only what the real file supports (the first version of its methods, say).
    file->base.pMethods = file->real()->pMethods ? &kMethods : nullptr;
    return rc;
}

}  // namespace

SyncCountingVfs::SyncCountingVfs() {
    // Must run before registration, while the default is still the real VFS. Were another instance
    // live, this would find that one, and xOpen would end up calling itself.
    gReal = sqlite3_vfs_find(nullptr);
    gWalSyncs = 0;
    gDiskFull = false;
    // Copying keeps the real VFS's other functions and its private data; only opening files is
    // redirected.
    vfs_ = *gReal;
    vfs_.zName = "heist-sync-counting";
    // SQLite allocates szOsFile bytes per file, so this must cover the header and the real file
    // together.
    vfs_.szOsFile = static_cast<int>(sizeof(CountingFile)) + gReal->szOsFile;
    vfs_.xOpen = xOpen;
    vfs_.pNext = nullptr;
    sqlite3_vfs_register(&vfs_, 1);
}

SyncCountingVfs::~SyncCountingVfs() {
    // SQLite holds a pointer to vfs_, so it must be unregistered before the member goes away, and
    // databases opened through it must be closed by then. Registering the real VFS again makes it
    // the default.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(gReal, 1);
}

int SyncCountingVfs::walSyncs() {
    return gWalSyncs;
}

void SyncCountingVfs::setDiskFull(bool on) {
    gDiskFull = on;
}

}  // namespace heist::test
