#pragma once
// Stored settings: integers and floats under case-sensitive string keys.
//
// Integers and floats share one namespace: storing a float under a key that holds an integer replaces
// the integer, and the other way round. Reading a key as the other kind (getInt on a float) gives the
// default, as does reading a key that is absent.
//
// Stores:
//   MemoryPrefs  held in memory only (tests, scenarios, and the fallback when no file can be used);
//   SqlitePrefs  a SQLite file; every write is on disk before the call returns.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class DevLog;

// One stored setting, for tools (`print prefs`, the settings inspector).
struct PrefEntry {
    std::string key;
    std::variant<int, float> value;

    bool isFloat() const { return std::holds_alternative<float>(value); }
    bool operator==(const PrefEntry&) const = default;
};

class Prefs {
public:
    virtual ~Prefs() = default;
    virtual bool hasKey(std::string_view key) const = 0;
    virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.f) const = 0;
    virtual void setFloat(std::string_view key, float value) = 0;

    // For tools and the scenario commands that clear or list the store.
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    virtual std::vector<PrefEntry> entries() const = 0;  // sorted by key (byte order)
};

class MemoryPrefs : public Prefs {
public:
    bool hasKey(std::string_view key) const override;
    int getInt(std::string_view key, int defaultValue = 0) const override;
    void setInt(std::string_view key, int value) override;
    float getFloat(std::string_view key, float defaultValue = 0.f) const override;
    void setFloat(std::string_view key, float value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    std::vector<PrefEntry> entries() const override;

    // The stored value, or null when the key is absent. Valid until the next write.
    const std::variant<int, float>* find(std::string_view key) const;
    size_t size() const { return values_.size(); }

private:
    std::map<std::string, std::variant<int, float>, std::less<>> values_;
};

// Told, in one line each, what the player should hear about the settings file even when the
// development log is not shown: a file moved aside, settings kept in memory, a write the disk refused.
using PrefsNotice = std::function<void(const std::string& line)>;

// Settings in a SQLite database file.
//
// The whole table is read into memory at open, so reads never touch the disk. Each write is one
// committed transaction (rollback journal, synchronous=FULL) before the call returns; a write that
// equals the stored value is skipped. A write the disk refuses (full, removed, locked) is reported and
// kept in memory; after each later write that succeeds, the store tries again to write the values it
// still owes the file, and once more when the store closes, so a disk that had filled up and has room
// again loses nothing of the run.
//
// Only one SqlitePrefs should have a file open at a time: values written by another process after open
// are not seen.
class SqlitePrefs final : public Prefs {
public:
    // Opens (creating the directory and the file when absent) the settings file at `path` in the game's
    // data directory, where whatever has the store's name is the store.
    //
    // A file that cannot be used — not a database, a failed integrity check, a schema this code did not
    // write, unreadable values, or a file SQLite cannot open — is renamed to
    // "<path>.corrupt-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... appended rather than overwrite an
    // earlier one) and replaced by a fresh store holding every setting that could still be read from it
    // (rows of the settings table up to the first damaged page, minus unreadable values); one error line
    // names both paths and the number of settings kept.
    // When no file can be used at all (the directory cannot be created or written, the path is a
    // directory, the move or the fresh file fails) the store keeps its values in memory only and says
    // so; see persistent(). A store that can be read but not written (a read-only file or directory)
    // is read and left untouched, and the run keeps its changes in memory. A file another program holds
    // locked for more than two seconds is left alone and the run keeps its settings in memory.
    // Copies of the game opening the file at once take turns (a hidden lock file beside it,
    // ".prefs.db.lock", held from the first look to a fresh store in place): a damaged file is moved
    // aside once, and the others open the fresh store.
    // Each of these is said once in the log (as an error) and to `notice`. `log` must outlive the store
    // (later write failures are reported there). Never returns null and never throws for a bad file.
    static std::unique_ptr<SqlitePrefs> open(const std::string& path, DevLog& log, PrefsNotice notice = {});
    // The same for a path named by the user (a command-line option): corruption recovery applies only to
    // files that are settings stores. An existing file that is not one (not a SQLite database, or a
    // database without the settings table, or not a regular file) is left as it is: returns null with
    // `refusal` saying why, and nothing is logged.
    static std::unique_ptr<SqlitePrefs> openNamed(const std::string& path, DevLog& log, std::string& refusal,
                                                  PrefsNotice notice = {});
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    bool hasKey(std::string_view key) const override { return cache_.hasKey(key); }
    int getInt(std::string_view key, int defaultValue = 0) const override {
        return cache_.getInt(key, defaultValue);
    }
    void setInt(std::string_view key, int value) override;
    float getFloat(std::string_view key, float defaultValue = 0.f) const override {
        return cache_.getFloat(key, defaultValue);
    }
    void setFloat(std::string_view key, float value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    std::vector<PrefEntry> entries() const override { return cache_.entries(); }

    // False when the store fell back to memory (nothing of this run will be kept).
    bool persistent() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    // Where an unusable file was moved at open; empty when nothing was moved.
    const std::string& movedAsideTo() const { return movedAside_; }
    // Keys whose value of this run is not on disk yet (writes the disk refused).
    size_t unsaved() const { return unsaved_.size(); }

private:
    SqlitePrefs(std::string path, DevLog& log, PrefsNotice notice)
        : path_(std::move(path)), log_(log), notice_(std::move(notice)) {}
    static std::unique_ptr<SqlitePrefs> openImpl(const std::string& path, DevLog& log, PrefsNotice notice,
                                                 std::string* refusal);
    void say(const std::string& line);
    // Writes the cached value of `key` (or its absence) to the file; false when the disk refused it.
    bool write(std::string_view key);
    void changed(std::string_view key);
    void writeUnsaved();  // values an earlier refused write left only in memory
    void closeDb();

    std::string path_;
    DevLog& log_;
    PrefsNotice notice_;
    MemoryPrefs cache_;
    std::string movedAside_;
    std::set<std::string, std::less<>> unsaved_;
    bool failing_ = false;  // the last write to the file failed (said once until one succeeds)
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    friend struct SqlitePrefsOpener;
};

}  // namespace engine
