/*
 * Registers a copy of the default SQLite VFS whose open call puts a small wrapper in front of the
 * real file handle. The first successful open copies the real method table and swaps its entries
 * for forwarders, and later files reuse that table. A sync then passes through the wrapper, which
 * raises the counter for its kind of file before the real sync runs. Connections opened meanwhile
 * keep pointers into this object, so close them before it is destroyed. Syncs find their counters
 * through one static pointer, which suits one instance at a time.
 */
#pragma once
// An SQLite VFS over the default one that counts xSync calls on write-ahead logs ("-wal" files)
// and on main database files. Installed as the default VFS while alive, so connections opened
// meanwhile (in this process) go through it; counters are process-wide.
#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace testsupport {

class SyncCountingVfs {
public:
    SyncCountingVfs() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "sync-counting";
        // SQLite allocates this many bytes per handle, so the size covers the wrapper plus the
        // real VFS's own handle behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        // This replaces the default VFS's own pAppData in the copy, which is why Open hands base_,
        // not this copy, to the real xOpen.
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        Self() = this;
        // The 1 makes this the default VFS, used by connections that name none.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCountingVfs() {
        // Unregister first, then register base_ again with 1 so that it is surely the default once
        // more.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
        Self() = nullptr;
    }
    // SQLite holds the address of vfs_ and open files hold that of methods_, so the object must
    // stay where it is.
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    int walSyncs() const { return walSyncs_.load(); }
    int dbSyncs() const { return dbSyncs_.load(); }

private:
    // SQLite sees only the sqlite3_file at the front, so `base` must stay the first member for the
    // casts to File to work.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool wal;
        bool db;
    };

    // A static inside an inline function gives one pointer for the whole program, though this is a
    // header.
    static SyncCountingVfs*& Self() {
        static SyncCountingVfs* self = nullptr;
        return self;
    }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
        File* w = reinterpret_cast<File*>(f);
        // The real handle lies in the same allocation, right after the wrapper. With 8-byte
        // pointers File takes 24 bytes, so it starts at byte 24.
        w->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
        w->wal = (flags & SQLITE_OPEN_WAL) != 0;
        w->db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        int rc = self->base_->xOpen(self->base_, name, w->real, flags, outFlags);
        if (rc != SQLITE_OK || !w->real->pMethods) {
            // A null method table tells SQLite that there is nothing to close here.
            f->pMethods = nullptr;
            return rc;
        }
        // Every file of the default VFS shares one method table: wrap it once.
        std::call_once(self->methodsOnce_, [&] { self->Wrap(*w->real->pMethods); });
        f->pMethods = &self->methods_;
        return SQLITE_OK;
    }
    // Copying first keeps iVersion. Each entry SQLite may call must then be replaced, because a
    // copied one would take the wrapper for the real handle.
    void Wrap(const sqlite3_io_methods& m) {
        SyncCountingVfs* self = this;
        self->methods_ = m;
        self->methods_.xClose = &Close;
        self->methods_.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
            return Real(x)->pMethods->xRead(Real(x), b, n, o);
        };
        self->methods_.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) {
            return Real(x)->pMethods->xWrite(Real(x), b, n, o);
        };
        self->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 s) { return Real(x)->pMethods->xTruncate(Real(x), s); };
        self->methods_.xSync = &Sync;
        self->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* s) { return Real(x)->pMethods->xFileSize(Real(x), s); };
        self->methods_.xLock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xLock(Real(x), l); };
        self->methods_.xUnlock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xUnlock(Real(x), l); };
        self->methods_.xCheckReservedLock = [](sqlite3_file* x, int* r) {
            return Real(x)->pMethods->xCheckReservedLock(Real(x), r);
        };
        self->methods_.xFileControl = [](sqlite3_file* x, int op, void* a) {
            return Real(x)->pMethods->xFileControl(Real(x), op, a);
        };
        self->methods_.xSectorSize = [](sqlite3_file* x) { return Real(x)->pMethods->xSectorSize(Real(x)); };
        self->methods_.xDeviceCharacteristics = [](sqlite3_file* x) {
            return Real(x)->pMethods->xDeviceCharacteristics(Real(x));
        };
        // The shared-memory calls, which write-ahead logging uses, exist only from table version 2
        // on.
        if (self->methods_.iVersion >= 2) {
            self->methods_.xShmMap = [](sqlite3_file* x, int r, int sz, int e, void volatile** p) {
                return Real(x)->pMethods->xShmMap(Real(x), r, sz, e, p);
            };
            self->methods_.xShmLock = [](sqlite3_file* x, int o, int n, int fl) {
                return Real(x)->pMethods->xShmLock(Real(x), o, n, fl);
            };
            self->methods_.xShmBarrier = [](sqlite3_file* x) { Real(x)->pMethods->xShmBarrier(Real(x)); };
            self->methods_.xShmUnmap = [](sqlite3_file* x, int d) { return Real(x)->pMethods->xShmUnmap(Real(x), d); };
        }
        // Version 3 adds the memory-mapped reads.
        if (self->methods_.iVersion >= 3) {
            self->methods_.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) {
                return Real(x)->pMethods->xFetch(Real(x), o, n, p);
            };
            self->methods_.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) {
                return Real(x)->pMethods->xUnfetch(Real(x), o, p);
            };
        }
    }
    static int Close(sqlite3_file* f) {
        int rc = Real(f)->pMethods->xClose(Real(f));
        f->pMethods = nullptr;
        return rc;
    }
    // Counts before forwarding, so a sync that fails is counted too. Files that are neither log
    // nor main database only pass through.
    static int Sync(sqlite3_file* f, int flags) {
        File* w = reinterpret_cast<File*>(f);
        if (SyncCountingVfs* self = Self()) {
            if (w->wal) ++self->walSyncs_;
            if (w->db) ++self->dbSyncs_;
        }
        return Real(f)->pMethods->xSync(Real(f), flags);
    }

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    // Guards methods_ when several threads open their first file at once.
    std::once_flag methodsOnce_;
    std::atomic<int> walSyncs_{0};
    std::atomic<int> dbSyncs_{0};
};

}  // namespace testsupport
