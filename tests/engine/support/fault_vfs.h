#pragma once
// A SQLite file system for tests that passes everything to the real one, except that it can refuse
// writes: every write as a full disk would, or only the n-th write or sync (a passing I/O error).
// While installed it is SQLite's default, so a store opened in the test uses it without knowing.
// Syncs are counted but not passed on: these tests never pull the power, and a synced disk is slow.
#include <sqlite3.h>

#include <cstring>

namespace testing_vfs {

class FaultVfs {
public:
    FaultVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.iVersion = 2;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "patrol-fault";
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultVfs::open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int s) {
            return self(v).real_->xDelete(self(v).real_, n, s);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* out) {
            return self(v).real_->xAccess(self(v).real_, n, f, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
            return self(v).real_->xFullPathname(self(v).real_, n, size, out);
        };
        vfs_.xDlOpen = nullptr;
        vfs_.xDlError = nullptr;
        vfs_.xDlSym = nullptr;
        vfs_.xDlClose = nullptr;
        vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
            return self(v).real_->xRandomness(self(v).real_, n, out);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return self(v).real_->xSleep(self(v).real_, us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* t) {
            return self(v).real_->xCurrentTime(self(v).real_, t);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
            return self(v).real_->xGetLastError(self(v).real_, n, out);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
            return self(v).real_->xCurrentTimeInt64(self(v).real_, t);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultVfs() { sqlite3_vfs_unregister(&vfs_); }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Every write fails with SQLITE_FULL while set.
    bool diskFull = false;
    // The n-th write or sync from now (1 = the next) fails with an I/O error; 0: none.
    void failOperation(int n) {
        failAt_ = n;
        operations_ = 0;
    }
    int operations() const { return operations_; }  // writes and syncs counted since failOperation
    bool failed() const { return failAt_ > 0 && operations_ >= failAt_; }

private:
    struct File {
        sqlite3_file base;
        FaultVfs* vfs;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static FaultVfs& self(sqlite3_vfs* v) { return *static_cast<FaultVfs*>(v->pAppData); }
    static File& file(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return file(f).real(); }

    // True when this write or sync is to fail as an I/O error.
    bool countAndFail() {
        ++operations_;
        return failAt_ > 0 && operations_ == failAt_;
    }

    static int open(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        FaultVfs& vfs = self(v);
        File& mine = file(f);
        std::memset(&mine, 0, sizeof mine);
        mine.vfs = &vfs;
        const int rc = vfs.real_->xOpen(vfs.real_, name, mine.real(), flags, outFlags);
        // SQLite calls xClose only when methods are set; leave them null when the real open failed.
        mine.base.pMethods = mine.real()->pMethods ? &kMethods : nullptr;
        return rc;
    }

    static constexpr sqlite3_io_methods kMethods = {
        1,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), buf, n, at);
        },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
            FaultVfs& vfs = *file(f).vfs;
            if (vfs.diskFull) return SQLITE_FULL;
            if (vfs.countAndFail()) return SQLITE_IOERR_WRITE;
            return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) {
            (void)flags;
            return file(f).vfs->countAndFail() ? SQLITE_IOERR_FSYNC : SQLITE_OK;
        },
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    };

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
    int failAt_ = 0;
    int operations_ = 0;
};

}  // namespace testing_vfs
