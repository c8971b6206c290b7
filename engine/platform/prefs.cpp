#include "engine/platform/prefs.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/platform/dev_log.h"

namespace engine {

namespace fs = std::filesystem;

// ---- MemoryPrefs -----------------------------------------------------------------------------------

const std::variant<int, float>* MemoryPrefs::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool MemoryPrefs::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

int MemoryPrefs::getInt(std::string_view key, int defaultValue) const {
    const auto* v = find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float MemoryPrefs::getFloat(std::string_view key, float defaultValue) const {
    const auto* v = find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

void MemoryPrefs::setInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
}

void MemoryPrefs::setFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), value);
}

void MemoryPrefs::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void MemoryPrefs::deleteAll() {
    values_.clear();
}

std::vector<PrefEntry> MemoryPrefs::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_) out.push_back({k, v});
    return out;
}

// ---- SqlitePrefs -----------------------------------------------------------------------------------

namespace {

// Held by one process at a time from the first look at the settings file to a fresh store in its place:
// several copies of the game opening one damaged file at once salvage it once, and the others find the
// new store and use it, instead of moving it aside as damaged while it is being made. The lock is a
// hidden file beside the store (".prefs.db.lock"), left there for the next opening. A lock that cannot be
// had (no lock file can be made, or another copy holds it for more than two seconds) is gone without: the
// store opens as it would alone.
class SalvageLock {
public:
    explicit SalvageLock(const std::string& storePath) {
        const fs::path store(storePath);
        file_ = (store.parent_path() / ("." + store.filename().string() + ".lock")).string();
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        created_ = fd_ >= 0;
        if (fd_ < 0) fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        for (int tries = 0; tries < 200; ++tries) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            ::usleep(10000);
        }
        ::close(fd_);
        fd_ = -1;
    }
    ~SalvageLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    SalvageLock(const SalvageLock&) = delete;
    SalvageLock& operator=(const SalvageLock&) = delete;

    // A file refused as no settings store is left as it was found: without a lock file beside it.
    void leaveNoTrace() {
        if (created_) ::unlink(file_.c_str());
        created_ = false;
    }

private:
    std::string file_;
    int fd_ = -1;
    bool created_ = false;
};

}  // namespace

namespace {

// Written exactly like this by every version 1 store; anything else in the file is not ours.
constexpr const char* kTableSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL, "
    "CHECK ((kind = 'int' AND typeof(value) = 'integer') OR (kind = 'float' AND typeof(value) = 'real')))";
constexpr int kSchemaVersion = 1;
constexpr const char* kInMemory = "settings are kept in memory for this run";
// The longest key or value a store holds: a damaged row that claims more is not read (SQLite would
// allocate what it claims).
constexpr int kMaxValueBytes = 1 << 20;

// Why a file could not be opened as a working store.
enum class Fault {
    None,
    Busy,      // locked by another program: the file may be fine, so it is left where it is
    ReadOnly,  // SQLite can read it but not write it
    NotOurs,   // a readable database without the settings table
    Broken,    // damaged, or unusable in some other way
};

struct Attempt {
    Fault fault = Fault::None;
    std::string reason;
    bool ok() const { return fault == Fault::None; }
};

// Runs a statement that returns at most rows of one column, collecting them as text.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        rows.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "");
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The row at the statement's columns `at`, `at + 1`, `at + 2` (key, kind, value) as a setting; false
// with `bad` saying why when it does not read as one.
bool readRow(sqlite3_stmt* st, int at, PrefEntry& out, std::string& bad) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, at));
    out.key = k ? std::string(k, static_cast<size_t>(sqlite3_column_bytes(st, at))) : "";
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(st, at + 1));
    std::string_view kind = kindText ? kindText : "";
    const int type = sqlite3_column_type(st, at + 2);
    if (kind == "int" && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(st, at + 2);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out.value = static_cast<int>(v);
            return true;
        }
        bad = fmt::format("the value of \"{}\" is out of range", out.key);
        return false;
    }
    if (kind == "float" && type == SQLITE_FLOAT) {
        out.value = static_cast<float>(sqlite3_column_double(st, at + 2));
        return true;
    }
    bad = fmt::format("the value of \"{}\" is unreadable", out.key);
    return false;
}

// Reads the whole settings table; `bad` names the first row that does not read as a setting.
int readRows(sqlite3* db, std::vector<PrefEntry>& out, std::string& bad) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        PrefEntry e;
        std::string why;
        if (readRow(st, 0, e, why))
            out.push_back(std::move(e));
        else if (bad.empty())
            bad = why;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Whatever settings can still be read from a file that failed to open as a store: the settings table in
// row order, stepping over rows that cannot be read or do not read as settings, and over pages that
// cannot be reached (a file cut short, a page of garbage) by seeking past them.
std::vector<PrefEntry> salvage(const std::string& path) {
    // A damaged row may claim gigabytes, and SQLite allocates for what it claims before it finds out:
    // while salvaging, its heap is held to what a store of settings could need, so such a row fails at
    // once instead of costing a large allocation per attempt.
    struct HeapLimit {
        sqlite3_int64 before = sqlite3_hard_heap_limit64(-1);
        HeapLimit() { sqlite3_hard_heap_limit64(sqlite3_int64{32} << 20); }
        ~HeapLimit() { sqlite3_hard_heap_limit64(before); }
    } limit;
    std::vector<PrefEntry> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* scan = nullptr;
    sqlite3_stmt* seek = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        (sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes), true) &&
        // writable_schema lets a read-only connection read a file shorter than its header says.
        sqlite3_exec(db, "PRAGMA cell_size_check = ON; PRAGMA writable_schema = ON", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT rowid, key, kind, value FROM prefs WHERE rowid > ?1 ORDER BY rowid",
                           -1, &scan, nullptr) == SQLITE_OK &&
        // Rowids only: a seek reads no row's contents (a damaged one may claim gigabytes).
        sqlite3_prepare_v2(db, "SELECT rowid FROM prefs WHERE rowid > ?1 ORDER BY rowid LIMIT 1", -1, &seek,
                           nullptr) == SQLITE_OK) {
        constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
        // Bounds the work a badly damaged file can ask for: a few holes' worth of seeks.
        constexpr int kMaxSeeks = 512;
        constexpr int kMaxUnreadable = 64;  // rows stepped over before the rest is given up
        int seeks = 0, unreadable = 0;
        // One read transaction for the whole salvage: the schema and pages are read once, not per seek.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // The first row after `from`: SQLITE_ROW with its rowid in `found`, SQLITE_DONE past the last one,
        // else the error of a page that cannot be reached.
        auto seekAfter = [&](int64_t from, int64_t& found) {
            ++seeks;
            sqlite3_reset(seek);
            sqlite3_bind_int64(seek, 1, from);
            const int rc = sqlite3_step(seek);
            if (rc == SQLITE_ROW) found = sqlite3_column_int64(seek, 0);
            return rc;
        };
        auto reachable = [&](int64_t from) {
            int64_t found;
            const int rc = seekAfter(from, found);
            return rc == SQLITE_ROW || rc == SQLITE_DONE;
        };
        int64_t after = std::numeric_limits<int64_t>::min();
        while (seeks < kMaxSeeks) {
            sqlite3_reset(scan);
            sqlite3_bind_int64(scan, 1, after);
            int rc;
            while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
                after = sqlite3_column_int64(scan, 0);
                PrefEntry e;
                std::string bad;
                if (readRow(scan, 1, e, bad)) rows.push_back(std::move(e));
            }
            if (rc == SQLITE_DONE || after == kLast) break;
            // The scan stopped at a row it could not read (step over it) or a page it could not reach.
            int64_t next;
            rc = seekAfter(after, next);
            if (rc == SQLITE_DONE) break;
            if (rc == SQLITE_ROW) {
                if (++unreadable > kMaxUnreadable) break;
                after = next;
                continue;
            }
            // Find, by doubling and then halving, the first start past the page that can be reached.
            int64_t bad = after, step = 1;
            while (bad <= kLast - step && !reachable(bad + step) && seeks < kMaxSeeks) {
                bad += step;
                if (step < (int64_t{1} << 61)) step *= 2;
            }
            if (bad > kLast - step || seeks >= kMaxSeeks) break;
            int64_t good = bad + step;
            while (good - bad > 1 && seeks < kMaxSeeks) {
                const int64_t mid = bad + (good - bad) / 2;
                (reachable(mid) ? good : bad) = mid;
            }
            after = good;
        }
    }
    sqlite3_finalize(scan);
    sqlite3_finalize(seek);
    sqlite3_close(db);
    // A damaged table may hold a key twice; the first reading wins.
    std::vector<PrefEntry> unique;
    std::set<std::string_view> seen;
    for (auto& r : rows)
        if (seen.insert(r.key).second) unique.push_back(r);
    return unique;
}

std::string localStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames `from` to `to` only if `to` does not exist. Returns 0, or an errno value.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot refuse to replace; check first (a race here needs two games starting at once).
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves the file (and any journal SQLite left beside it, so the pair stays recoverable) to a dated name
// no earlier move used. Returns the new name, or empty with `error` set.
std::string moveAside(const std::string& path, std::string& error) {
    const std::string base = path + ".corrupt-" + localStamp();
    for (int n = 1; n < 1000; ++n) {
        std::string target = n == 1 ? base : fmt::format("{}-{}", base, n);
        int err = renameNoReplace(path, target);
        if (err == EEXIST || err == ENOTEMPTY) continue;
        if (err != 0) {
            error = std::strerror(err);
            return {};
        }
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            std::error_code ec;
            if (fs::exists(path + side, ec)) renameNoReplace(path + side, target + side);
        }
        return target;
    }
    error = "too many earlier copies";
    return {};
}

// The first bytes of every SQLite database file.
bool startsLikeSqlite(const std::string& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[sizeof kMagic] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0;
}

// Whether new files can be made in the directory (for the journal SQLite writes beside the store).
bool directoryWritable(const fs::path& dir) {
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

std::string settingsCount(size_t n) {
    return n == 1 ? "1 setting" : fmt::format("{} settings", n);
}

}  // namespace

struct SqlitePrefsOpener {
    static Attempt fail(SqlitePrefs& p, Fault fault, std::string reason) {
        p.closeDb();
        p.cache_.deleteAll();
        return Attempt{fault, std::move(reason)};
    }

    static Attempt fail(SqlitePrefs& p, std::string reason, int rc) {
        const int primary = rc & 0xff;
        return fail(p, primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Fault::Busy : Fault::Broken,
                    std::move(reason));
    }

    static std::string message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Opens the file and reads it whole into the cache. `readOnly`: only read (the file or its directory
    // cannot be written), closing the file again once read.
    static Attempt tryOpen(SqlitePrefs& p, bool readOnly = false) {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc = sqlite3_open_v2(p.path_.c_str(), &p.db_, flags, nullptr);
        if (rc != SQLITE_OK) return fail(p, "cannot open: " + message(p.db_), rc);
        sqlite3* db = p.db_;
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        sqlite3_extended_result_codes(db, 1);
        if (!readOnly && sqlite3_db_readonly(db, "main") == 1)
            return fail(p, Fault::ReadOnly, "cannot open it for writing");
        sqlite3_busy_timeout(db, 2000);

        // A rollback journal rather than WAL: the settings stay one file, which can be moved aside, copied
        // or deleted whole, and a few writes per run gain nothing from WAL. FULL syncs the journal and the
        // database at every commit, so a write is on disk when its call returns.
        if (!readOnly) {
            rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                              nullptr);
            if (rc != SQLITE_OK) return fail(p, message(db), rc);
        }

        std::vector<std::string> rows;
        rc = queryColumn(db, "PRAGMA integrity_check", rows);
        if (rc != SQLITE_OK) return fail(p, message(db), rc);
        if (rows.size() != 1 || rows[0] != "ok")
            return fail(p, Fault::Broken,
                        "failed the integrity check: " + (rows.empty() ? std::string("no answer") : rows[0]));

        rows.clear();
        rc = queryColumn(db, "PRAGMA user_version", rows);
        if (rc != SQLITE_OK) return fail(p, message(db), rc);
        const std::string version = rows.empty() ? "0" : rows[0];
        rows.clear();
        rc = queryColumn(db, "SELECT sql FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' ORDER BY name",
                         rows);
        if (rc != SQLITE_OK) return fail(p, message(db), rc);

        if (rows.empty() && version == "0") {
            if (readOnly) {
                p.closeDb();
                return {};
            }
            const std::string create = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA user_version = {}; COMMIT",
                                                   kTableSql, kSchemaVersion);
            rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(p, "cannot create the settings table: " + message(db), rc);
        } else if (version != std::to_string(kSchemaVersion) || rows.size() != 1 || rows[0] != kTableSql) {
            const bool hasOurs = std::find(rows.begin(), rows.end(), kTableSql) != rows.end();
            return fail(
                p, hasOurs ? Fault::Broken : Fault::NotOurs,
                fmt::format("its tables are not this game's settings table (schema version {})", version));
        }

        std::vector<PrefEntry> entries;
        std::string bad;
        rc = readRows(db, entries, bad);
        if (!bad.empty()) return fail(p, Fault::Broken, bad);
        if (rc != SQLITE_OK) return fail(p, message(db), rc);
        for (auto& e : entries) std::visit([&](auto v) { setCached(p, e.key, v); }, e.value);
        if (readOnly) {
            p.closeDb();
            return {};
        }

        const std::pair<const char*, sqlite3_stmt**> statements[] = {
            {"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", &p.upsert_},
            {"DELETE FROM prefs WHERE key = ?1", &p.remove_},
            {"DELETE FROM prefs", &p.removeAll_},
        };
        for (auto [sql, st] : statements) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
            if (rc != SQLITE_OK) return fail(p, message(db), rc);
        }
        return {};
    }

    static void setCached(SqlitePrefs& p, const std::string& key, int v) { p.cache_.setInt(key, v); }
    static void setCached(SqlitePrefs& p, const std::string& key, float v) { p.cache_.setFloat(key, v); }

    // Puts salvaged settings in the cache and, when the store has a file again, on disk in one
    // transaction.
    static void restore(SqlitePrefs& p, const std::vector<PrefEntry>& rows) {
        for (auto& e : rows) std::visit([&](auto v) { setCached(p, e.key, v); }, e.value);
        if (!p.db_ || rows.empty()) return;
        bool written = sqlite3_exec(p.db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (size_t i = 0; written && i < rows.size(); ++i) written = p.write(rows[i].key);
        if (written) written = sqlite3_exec(p.db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (written) return;
        const std::string why = message(p.db_);
        sqlite3_exec(p.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        for (auto& e : rows) p.unsaved_.insert(e.key);
        p.failing_ = true;
        p.say(
            fmt::format("settings: could not store the settings read back from the damaged file in {} ({}); "
                        "kept in memory for this run",
                        p.path_, why));
    }
};

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& path, DevLog& log, PrefsNotice notice) {
    return openImpl(path, log, std::move(notice), nullptr);
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::openNamed(const std::string& path, DevLog& log,
                                                    std::string& refusal, PrefsNotice notice) {
    return openImpl(path, log, std::move(notice), &refusal);
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::openImpl(const std::string& path, DevLog& log, PrefsNotice notice,
                                                   std::string* refusal) {
    std::unique_ptr<SqlitePrefs> p(new SqlitePrefs(path, log, std::move(notice)));
    using Opener = SqlitePrefsOpener;
    auto refuse = [&](std::string why) -> std::unique_ptr<SqlitePrefs> {
        *refusal = fmt::format("{} {}; it was left as it is", path, why);
        return nullptr;
    };

    std::error_code ec;
    const fs::path dir = fs::path(path).parent_path();
    const std::string dirName = dir.empty() ? std::string(".") : dir.string();
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) {
        p->say(fmt::format("settings: cannot create the directory {} ({}); {}", dir.string(), ec.message(),
                           kInMemory));
        return p;
    }
    // One look at the path: another copy of the game may be moving a damaged store aside and making a new
    // one at this moment, and two looks could see the file gone and then back.
    const fs::file_status link = fs::symlink_status(path, ec);
    const fs::file_status status = fs::is_symlink(link) ? fs::status(path, ec) : link;
    const bool existed = fs::exists(link);
    if (existed && !fs::is_regular_file(status)) {
        const char* what = fs::is_directory(status) ? "is a directory" : "is not a regular file";
        if (refusal) return refuse(fmt::format("{}, not a settings file", what));
        p->say(fmt::format("settings: {} {}, not a settings file; {}", path, what, kInMemory));
        return p;
    }
    const bool empty = !existed || fs::file_size(path, ec) == 0;
    if (refusal && !empty && !startsLikeSqlite(path))
        return refuse("is not a settings store (not a SQLite database)");

    // Readable but not writable: read what is there and change nothing on disk.
    auto readOnly = [&](const std::string& why) -> std::unique_ptr<SqlitePrefs> {
        Attempt a = Opener::tryOpen(*p, true);
        if (a.fault == Fault::NotOurs && refusal) return refuse("is a database without this game's settings");
        if (a.ok()) {
            p->say(
                fmt::format("settings: {} cannot be written ({}); using its {}; changes are kept in memory "
                            "for this run",
                            path, why, settingsCount(p->cache_.size())));
            return std::move(p);
        }
        auto rows = salvage(path);
        Opener::restore(*p, rows);
        p->say(
            fmt::format("settings file {} is unusable: {}; it cannot be moved aside ({}); using the {} "
                        "it could still read; {}",
                        path, a.reason, why, settingsCount(rows.size()), kInMemory));
        return std::move(p);
    };
    if (existed && !directoryWritable(dir)) return readOnly(dirName + " is read-only");
    // Gone since the look above (another copy moving it aside) is not read-only: the opening below makes it.
    if (existed && ::access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        return readOnly("the file is read-only");
    if (!existed && !directoryWritable(dir)) {
        p->say(fmt::format("settings: cannot create {} ({} is read-only); {}", path, dirName, kInMemory));
        return p;
    }

    SalvageLock lock(path);
    Attempt first = Opener::tryOpen(*p);
    if (first.ok()) return p;
    if (!existed) {
        p->say(fmt::format("settings: cannot create {} ({}); {}", path, first.reason, kInMemory));
        return p;
    }
    if (first.fault == Fault::NotOurs && refusal) {
        lock.leaveNoTrace();
        return refuse("is a database without this game's settings");
    }
    if (first.fault == Fault::ReadOnly) return readOnly(first.reason);
    if (first.fault == Fault::Busy) {
        p->say(fmt::format("settings file {} is in use by another program ({}); {}", path, first.reason,
                           kInMemory));
        return p;
    }

    const std::vector<PrefEntry> rows = salvage(path);
    std::string moveError;
    p->movedAside_ = moveAside(path, moveError);
    if (p->movedAside_.empty()) {
        Opener::restore(*p, rows);
        p->say(
            fmt::format("settings file {} is unusable: {}; it could not be moved aside ({}); using the {} "
                        "it could still read; {}",
                        path, first.reason, moveError, settingsCount(rows.size()), kInMemory));
        return p;
    }
    Attempt fresh = Opener::tryOpen(*p);
    Opener::restore(*p, rows);
    const std::string kept = rows.empty()
                                 ? std::string("empty settings")
                                 : fmt::format("the {} it could still read", settingsCount(rows.size()));
    if (!fresh.ok()) {
        p->say(
            fmt::format("settings file {} is unusable: {}; moved it to {}; cannot create a new one ({}); "
                        "using {}; {}",
                        path, first.reason, p->movedAside_, fresh.reason, kept, kInMemory));
        return p;
    }
    p->say(fmt::format("settings file {} is unusable: {}; moved it to {} and started with {}", path,
                       first.reason, p->movedAside_, kept));
    return p;
}

SqlitePrefs::~SqlitePrefs() {
    if (db_ && !unsaved_.empty()) {
        writeUnsaved();
        if (!unsaved_.empty())
            log_.error(fmt::format("settings: {} of this run could not be stored in {}",
                                   settingsCount(unsaved_.size()), path_));
    }
    closeDb();
}

void SqlitePrefs::say(const std::string& line) {
    log_.error(line);
    if (notice_) notice_(line);
}

void SqlitePrefs::closeDb() {
    for (sqlite3_stmt** st : {&upsert_, &remove_, &removeAll_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

bool SqlitePrefs::write(std::string_view key) {
    const auto* value = cache_.find(key);
    if (value && std::holds_alternative<float>(*value) && std::isnan(std::get<float>(*value)))
        return true;  // not storable; setFloat said so
    sqlite3_stmt* st = value ? upsert_ : remove_;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = value ? std::get_if<int>(value) : nullptr) {
        sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 3, *i);
    } else if (value) {
        sqlite3_bind_text(st, 2, "float", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, static_cast<double>(std::get<float>(*value)));
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

void SqlitePrefs::changed(std::string_view key) {
    if (!db_) return;
    if (!write(key)) {
        unsaved_.emplace(key);
        const std::string line =
            fmt::format("settings: could not store \"{}\" in {} ({}); kept in memory for this run", key,
                        path_, sqlite3_errmsg(db_));
        if (failing_) {
            log_.error(line);
        } else {
            failing_ = true;
            say(line);
        }
        return;
    }
    if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
    if (failing_) {
        failing_ = false;
        log_.info(fmt::format("settings: {} can be written again", path_));
    }
    writeUnsaved();
}

void SqlitePrefs::writeUnsaved() {
    while (!unsaved_.empty()) {
        auto it = unsaved_.begin();
        if (!write(*it)) break;
        unsaved_.erase(it);
    }
}

void SqlitePrefs::setInt(std::string_view key, int value) {
    if (const auto* v = cache_.find(key); v && std::holds_alternative<int>(*v) && std::get<int>(*v) == value)
        return;
    cache_.setInt(key, value);
    changed(key);
}

void SqlitePrefs::setFloat(std::string_view key, float value) {
    if (const auto* v = cache_.find(key);
        v && std::holds_alternative<float>(*v) &&
        std::bit_cast<uint32_t>(std::get<float>(*v)) == std::bit_cast<uint32_t>(value))
        return;
    cache_.setFloat(key, value);
    if (std::isnan(value)) {
        // SQLite turns NaN into NULL; keep the run's value but do not write a row that cannot be read back.
        if (db_)
            log_.warning(fmt::format("settings: \"{}\" is not a number; kept in memory for this run", key));
        return;
    }
    changed(key);
}

void SqlitePrefs::deleteKey(std::string_view key) {
    if (!cache_.hasKey(key)) return;
    cache_.deleteKey(key);
    changed(key);
}

void SqlitePrefs::deleteAll() {
    std::vector<PrefEntry> gone = cache_.entries();
    cache_.deleteAll();
    if (!db_) return;
    sqlite3_reset(removeAll_);
    const int rc = sqlite3_step(removeAll_);
    sqlite3_reset(removeAll_);
    if (rc == SQLITE_DONE) {
        unsaved_.clear();
        return;
    }
    for (auto& e : gone) unsaved_.insert(e.key);
    say(fmt::format("settings: could not delete the settings in {} ({}); {}", path_, sqlite3_errmsg(db_),
                    "they are gone for this run only"));
    failing_ = true;
}

}  // namespace engine
