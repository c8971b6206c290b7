#include "engine/platform/prefs.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>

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

// Written exactly like this by every version 1 store; anything else in the file is not ours.
constexpr const char* kTableSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL, "
    "CHECK ((kind = 'int' AND typeof(value) = 'integer') OR (kind = 'float' AND typeof(value) = 'real')))";
constexpr int kSchemaVersion = 1;

struct Attempt {
    bool ok = false;
    bool busy = false;  // locked by another program: the file may be fine, so it is left where it is
    std::string reason;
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

}  // namespace

struct SqlitePrefsOpener {
    static Attempt fail(SqlitePrefs& p, std::string reason, int rc = SQLITE_OK) {
        p.closeDb();
        p.cache_.deleteAll();
        Attempt a;
        a.busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        a.reason = std::move(reason);
        return a;
    }

    static std::string message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

    static Attempt tryOpen(SqlitePrefs& p) {
        int rc =
            sqlite3_open_v2(p.path_.c_str(), &p.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(p, "cannot open: " + message(p.db_), rc);
        sqlite3* db = p.db_;
        sqlite3_extended_result_codes(db, 1);
        if (sqlite3_db_readonly(db, "main") == 1) return fail(p, "cannot open for writing");
        sqlite3_busy_timeout(db, 2000);

        // A rollback journal rather than WAL: the settings stay one file, which can be moved aside, copied
        // or deleted whole, and a few writes per run gain nothing from WAL. FULL syncs the journal and the
        // database at every commit, so a write is on disk when its call returns.
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                          nullptr);
        if (rc != SQLITE_OK) return fail(p, message(db), rc);

        std::vector<std::string> rows;
        rc = queryColumn(db, "PRAGMA integrity_check", rows);
        if (rc != SQLITE_OK) return fail(p, message(db), rc);
        if (rows.size() != 1 || rows[0] != "ok")
            return fail(p,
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
            const std::string create = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA user_version = {}; COMMIT",
                                                   kTableSql, kSchemaVersion);
            rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(p, "cannot create the settings table: " + message(db), rc);
        } else if (version != std::to_string(kSchemaVersion) || rows.size() != 1 || rows[0] != kTableSql) {
            return fail(
                p, fmt::format("its tables are not this game's settings table (schema version {})", version));
        }

        if (Attempt a = load(p); !a.reason.empty()) return a;

        const std::pair<const char*, sqlite3_stmt**> statements[] = {
            {"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", &p.upsert_},
            {"DELETE FROM prefs WHERE key = ?1", &p.remove_},
            {"DELETE FROM prefs", &p.removeAll_},
        };
        for (auto [sql, st] : statements) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
            if (rc != SQLITE_OK) return fail(p, message(db), rc);
        }
        Attempt ok;
        ok.ok = true;
        return ok;
    }

    static Attempt load(SqlitePrefs& p) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(p.db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
        if (rc != SQLITE_OK) return fail(p, message(p.db_), rc);
        std::string bad;
        while (bad.empty() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string key = k ? std::string(k, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "";
            const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            std::string_view kind = kindText ? kindText : "";
            const int type = sqlite3_column_type(st, 2);
            if (kind == "int" && type == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(st, 2);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                    bad = fmt::format("the value of \"{}\" is out of range", key);
                else
                    p.cache_.setInt(key, static_cast<int>(v));
            } else if (kind == "float" && type == SQLITE_FLOAT) {
                p.cache_.setFloat(key, static_cast<float>(sqlite3_column_double(st, 2)));
            } else {
                bad = fmt::format("the value of \"{}\" is unreadable", key);
            }
        }
        sqlite3_finalize(st);
        if (!bad.empty()) return fail(p, bad);
        if (rc != SQLITE_DONE) return fail(p, message(p.db_), rc);
        return {};
    }
};

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& path, DevLog& log) {
    std::unique_ptr<SqlitePrefs> p(new SqlitePrefs(path, log));
    const char* inMemory = "settings are kept in memory for this run";

    std::error_code ec;
    const fs::path dir = fs::path(path).parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) {
        log.error(fmt::format("settings: cannot create the directory {} ({}); {}", dir.string(), ec.message(),
                              inMemory));
        return p;
    }
    const bool existed = fs::exists(fs::symlink_status(path, ec));

    Attempt first = SqlitePrefsOpener::tryOpen(*p);
    if (first.ok) return p;
    if (!existed) {
        log.error(fmt::format("settings: cannot create {} ({}); {}", path, first.reason, inMemory));
        return p;
    }
    if (first.busy) {
        log.error(fmt::format("settings file {} is in use by another program ({}); {}", path, first.reason,
                              inMemory));
        return p;
    }

    std::string moveError;
    p->movedAside_ = moveAside(path, moveError);
    if (p->movedAside_.empty()) {
        log.error(fmt::format("settings file {} is unusable: {}; it could not be moved aside ({}); {}", path,
                              first.reason, moveError, inMemory));
        return p;
    }
    log.error(fmt::format("settings file {} is unusable: {}; moved it to {} and started with empty settings",
                          path, first.reason, p->movedAside_));

    Attempt fresh = SqlitePrefsOpener::tryOpen(*p);
    if (!fresh.ok)
        log.error(fmt::format("settings: cannot create {} ({}); {}", path, fresh.reason, inMemory));
    return p;
}

SqlitePrefs::~SqlitePrefs() {
    closeDb();
}

void SqlitePrefs::closeDb() {
    for (sqlite3_stmt** st : {&upsert_, &remove_, &removeAll_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

bool SqlitePrefs::store(std::string_view key, const std::variant<int, float>& value) {
    if (!db_) return false;
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 3, *i);
    } else {
        sqlite3_bind_text(upsert_, 2, "float", -1, SQLITE_STATIC);
        sqlite3_bind_double(upsert_, 3, static_cast<double>(std::get<float>(value)));
    }
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (rc == SQLITE_DONE) return true;
    log_.error(fmt::format("settings: could not store \"{}\" in {} ({}); kept in memory for this run", key,
                           path_, sqlite3_errmsg(db_)));
    return false;
}

void SqlitePrefs::setInt(std::string_view key, int value) {
    if (const auto* v = cache_.find(key); v && std::holds_alternative<int>(*v) && std::get<int>(*v) == value)
        return;
    store(key, value);
    cache_.setInt(key, value);
}

void SqlitePrefs::setFloat(std::string_view key, float value) {
    if (const auto* v = cache_.find(key);
        v && std::holds_alternative<float>(*v) &&
        std::bit_cast<uint32_t>(std::get<float>(*v)) == std::bit_cast<uint32_t>(value))
        return;
    if (std::isnan(value)) {
        // SQLite turns NaN into NULL; keep the run's value but do not write a row that cannot be read back.
        if (db_)
            log_.warning(fmt::format("settings: \"{}\" is not a number; kept in memory for this run", key));
    } else {
        store(key, value);
    }
    cache_.setFloat(key, value);
}

void SqlitePrefs::deleteKey(std::string_view key) {
    if (!cache_.hasKey(key)) return;
    cache_.deleteKey(key);
    if (!db_) return;
    sqlite3_reset(remove_);
    sqlite3_bind_text(remove_, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_TRANSIENT);
    const int rc = sqlite3_step(remove_);
    sqlite3_reset(remove_);
    if (rc != SQLITE_DONE)
        log_.error(
            fmt::format("settings: could not delete \"{}\" from {} ({})", key, path_, sqlite3_errmsg(db_)));
}

void SqlitePrefs::deleteAll() {
    cache_.deleteAll();
    if (!db_) return;
    sqlite3_reset(removeAll_);
    const int rc = sqlite3_step(removeAll_);
    sqlite3_reset(removeAll_);
    if (rc != SQLITE_DONE)
        log_.error(
            fmt::format("settings: could not delete the settings in {} ({})", path_, sqlite3_errmsg(db_)));
}

}  // namespace engine
