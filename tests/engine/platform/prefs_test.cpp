// Stored settings: the shared contract of both stores, durability of the file store, and recovery from
// files that cannot be used.
#include "engine/platform/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "engine/platform/data_dir.h"
#include "engine/platform/dev_log.h"
#include "fault_vfs.h"

namespace engine {
// Checks stores of int and float settings through the Prefs interface, and the SQLite store
// through its file as well. A test typically makes a temporary directory and a recording log,
// opens a store on a path there, and compares its entries, the log and the files left behind.
// Durability is checked by closing the store, through reset() or the end of a scope, before
// opening the path again. Disk faults come from a FaultVfs that is created before the store and
// outlives it. This printer lets GoogleTest show an entry as key and value when a comparison
// fails.
void PrintTo(const PrefEntry& e, std::ostream* os) {
    *os << '"' << e.key << "\" = ";
    std::visit([os](auto v) { *os << v; }, e.value);
}
}  // namespace engine

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter separates
        // directories within one run. Process ids are reused, so a directory of the same name may
        // remain from an earlier run; it is removed first.
        path_ = fs::path(testing::TempDir()) /
                ("patrol-prefs-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw for a file system error, which in a
        // destructor would end the program.
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, so callers that rely on the content
    // check that it is not empty.
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files in `dir` whose name starts with `prefix`.
std::vector<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    // A directory is iterated in no particular order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

struct Logged {
    DevLog log;
    MemorySink sink;
    Logged() { log.addSink(&sink); }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& l : sink.lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
};

// ---- the contract, for both stores ------------------------------------------------------------------

struct MemoryStore {
    MemoryPrefs prefs;
};

// The order of the members matters: the store is opened with the directory and the log above it,
// and since members are destroyed in reverse, it closes before either of them goes. The reference
// gives both kinds of store the same member name, which is what the shared tests use.
struct FileStore {
    TempDir dir;
    Logged logged;
    std::unique_ptr<SqlitePrefs> owned = SqlitePrefs::open(dir.file("prefs.db"), logged.log);
    SqlitePrefs& prefs = *owned;
};

template <class Store>
class PrefsContract : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each contract test starts from an empty
    // store.
    Store store;
};

using Stores = testing::Types<MemoryStore, FileStore>;
TYPED_TEST_SUITE(PrefsContract, Stores);

TYPED_TEST(PrefsContract, IntsFloatsShareOneCaseSensitiveNamespace) {
    // The explicit this is needed because the fixture is a template: a plain name would not be
    // looked up in a base class that depends on the type parameter.
    Prefs& p = this->store.prefs;
    EXPECT_FALSE(p.hasKey("Level"));
    EXPECT_EQ(p.getInt("Level"), 0);
    EXPECT_EQ(p.getInt("Level", 7), 7);
    EXPECT_EQ(p.getFloat("Level", 2.5f), 2.5f);

    p.setInt("Level", 3);
    p.setFloat("G_Music", 0.25f);
    EXPECT_TRUE(p.hasKey("Level"));
    EXPECT_FALSE(p.hasKey("level"));
    EXPECT_EQ(p.getInt("Level"), 3);
    EXPECT_EQ(p.getFloat("G_Music"), 0.25f);

    // The other kind reads as the default.
    EXPECT_EQ(p.getFloat("Level", -1.f), -1.f);
    EXPECT_EQ(p.getInt("G_Music", -1), -1);

    // A float replaces an int of the same key, and back.
    p.setFloat("Level", 1.5f);
    EXPECT_EQ(p.getInt("Level", -1), -1);
    EXPECT_EQ(p.getFloat("Level"), 1.5f);
    p.setInt("Level", 4);
    EXPECT_EQ(p.getInt("Level"), 4);
    EXPECT_EQ(p.getFloat("Level", -1.f), -1.f);
}

TYPED_TEST(PrefsContract, DeleteAndSortedEntries) {
    Prefs& p = this->store.prefs;
    p.setInt("b", 2);
    p.setFloat("a", 0.5f);
    p.setInt("C", 1);
    p.setInt("gone", 9);
    p.deleteKey("gone");
    // Deleting a key that was never set is allowed and changes nothing.
    p.deleteKey("never-there");
    EXPECT_FALSE(p.hasKey("gone"));
    EXPECT_EQ(p.getInt("gone", -1), -1);

    // Entries come sorted by the bytes of their keys, so the capital C precedes a and b, whatever
    // the order in which they were set.
    const std::vector<PrefEntry> want{{"C", 1}, {"a", 0.5f}, {"b", 2}};
    EXPECT_EQ(p.entries(), want);
    EXPECT_TRUE(p.entries()[1].isFloat());

    p.deleteAll();
    EXPECT_TRUE(p.entries().empty());
    EXPECT_FALSE(p.hasKey("b"));
}

// ---- the file store ------------------------------------------------------------------------------

TEST(SqlitePrefs, ValuesSurviveReopen) {
    TempDir dir;
    Logged logged;
    const std::string path = dir.file("nested/deeper/prefs.db");  // directories created on demand
    // The key holds both kinds of quote and a whole SQL statement. It comes back unchanged only if
    // the store never lets a key be read as part of its SQL.
    const std::string odd = "it's \"odd\"; DROP TABLE prefs; --";
    {
        auto p = SqlitePrefs::open(path, logged.log);
        ASSERT_TRUE(p->persistent());
        p->setInt("LevelLock2", 1);
        p->setFloat("G_Sound", 0.75f);
        p->setInt("Level", 1);
        p->setFloat("Level", 2.f);  // replaces the int on disk too
        p->setInt(odd, -5);
        p->setInt("deleted", 1);
        p->deleteKey("deleted");
        p->setInt("max", std::numeric_limits<int>::max());
        // A value this small would come back as zero if floats were stored with a fixed number of
        // decimals.
        p->setFloat("tiny", 1e-30f);
    }
    auto again = SqlitePrefs::open(path, logged.log);
    const std::vector<PrefEntry> want{{"G_Sound", 0.75f},
                                      {"Level", 2.f},
                                      {"LevelLock2", 1},
                                      {odd, -5},
                                      {"max", std::numeric_limits<int>::max()},
                                      {"tiny", 1e-30f}};
    EXPECT_EQ(again->entries(), want);
    EXPECT_TRUE(logged.errors().empty());

    again->deleteAll();
    // The store that deleted the entries is still open here, so the second one finds none only
    // because the deletion is already committed.
    EXPECT_TRUE(SqlitePrefs::open(path, logged.log)->entries().empty());
}

// Each write is committed when its call returns: another connection sees it while the store is open.
TEST(SqlitePrefs, WriteIsVisibleToAnotherConnectionBeforeClose) {
    TempDir dir;
    Logged logged;
    const std::string path = dir.file("prefs.db");
    auto p = SqlitePrefs::open(path, logged.log);
    p->setInt("FirstTime", 1);
    p->setFloat("G_Music", 0.5f);

    // Reading through a separate SQLite connection passes by anything the store holds in memory,
    // so the rows found are those committed to the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "=" +
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + ":" +
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"FirstTime=int:1", "G_Music=float:0.5"}));

    // A second store opened alongside reads the same values.
    EXPECT_EQ(SqlitePrefs::open(path, logged.log)->getFloat("G_Music"), 0.5f);
    EXPECT_TRUE(logged.errors().empty());
}

TEST(SqlitePrefs, EmptyFileIsANewStoreNotACorruptOne) {
    TempDir dir;
    Logged logged;
    // SQLite takes a zero-length file for a valid, empty database, so there is nothing to move
    // aside or report.
    writeBytes(dir.file("prefs.db"), "");  // e.g. a first run that died before its first write
    auto p = SqlitePrefs::open(dir.file("prefs.db"), logged.log);
    EXPECT_TRUE(p->persistent());
    EXPECT_TRUE(p->movedAsideTo().empty());
    EXPECT_TRUE(logged.errors().empty());
}

// ---- recovery ------------------------------------------------------------------------------------

// A store with enough rows to span many pages, so that cutting the file loses real content.
void writeManyKeys(const std::string& path) {
    DevLog quiet;
    // The returned store is a temporary, so it is closed at the end of this statement, before the
    // raw connection below opens the file.
    SqlitePrefs::open(path, quiet);  // the store's own schema
    // One transaction rather than 300 synced ones: the layout on disk is the same.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Each value equals the number at the end of its key, so a recovered row can be checked by
    // itself, without a list of what was written.
    for (int i = 0; i < 300; ++i) {
        const std::string sql = "INSERT INTO prefs VALUES ('key-with-a-longish-name-" + std::to_string(i) +
                                "', 'int', " + std::to_string(i) + ")";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Corruption {
    const char* name;
    void (*make)(const std::string& path);
    // Bounds and not one number, because how many rows outlive a cut or an overwritten page
    // depends on how SQLite laid them out. From 1 to 299 of 300 means that something was saved and
    // something was lost.
    size_t minKept, maxKept;  // settings the fresh store still holds from the damaged one
};

const Corruption kCorruptions[] = {
    {"garbage", [](const std::string& path) { writeBytes(path, std::string(5000, 'x') + "not a database"); },
     0, 0},
    {"random bytes",
     [](const std::string& path) {
         std::string bytes(8192, '\0');
         // The generator starts from a fixed value, so the bytes look random yet are the same on
         // every run and a failure can be repeated.
         uint32_t x = 2463534242u;
         for (char& c : bytes) {
             x ^= x << 13, x ^= x >> 17, x ^= x << 5;
             c = static_cast<char>(x);
         }
         writeBytes(path, bytes);
     },
     0, 0},
    {"truncated",
     [](const std::string& path) {
         writeManyKeys(path);
         fs::resize_file(path, fs::file_size(path) / 2);
     },
     1, 299},
    {"a page of garbage in the middle",
     [](const std::string& path) {
         writeManyKeys(path);
         std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
         // Dividing before multiplying rounds down to the start of a 4096-byte block. A file of 9
         // such blocks gives 9 / 2 = 4, so the write starts at 16384. The stream is opened for
         // reading and writing without truncation, which keeps the rest of the file.
         f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 4096 / 2 * 4096));
         f << std::string(4096, 'x');
     },
     1, 299},
    {"cut inside the header",
     [](const std::string& path) {
         writeManyKeys(path);
         // A SQLite file begins with a 100-byte header, so 60 bytes do not even hold that, and no
         // setting can be recovered.
         fs::resize_file(path, 60);
     },
     0, 0},
    {"wrong schema",
     [](const std::string& path) {
         // This is a sound database that lacks the prefs table. Opened as the game's own store it
         // is replaced like a damaged one, with nothing kept; openNamed refuses such a file
         // instead.
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE settings (name TEXT, val); INSERT INTO settings VALUES ('a', 1)",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     0, 0},
    {"unreadable value",
     [](const std::string& path) {
         // One row of 300 gets a text where its kind promises an int. That row alone is dropped,
         // so exactly 299 remain.
         writeManyKeys(path);
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         // Sidesteps the table's own check, as a foreign tool writing the file might.
         sqlite3_exec(db,
                      "PRAGMA ignore_check_constraints = ON; "
                      "UPDATE prefs SET value = 'seven' WHERE key = 'key-with-a-longish-name-7'",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     299, 299},
};

TEST(SqlitePrefsRecovery, UnusableFileIsMovedAsideAndReplacedKeepingWhatCanBeRead) {
    for (const Corruption& c : kCorruptions) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Logged logged;
        std::vector<std::string> notices;
        const std::string path = dir.file("prefs.db");
        c.make(path);
        // The bytes are taken before the store opens the file, to show afterwards that the moved
        // copy is exactly what was there.
        const std::string oldBytes = readBytes(path);
        ASSERT_FALSE(oldBytes.empty());

        auto p = SqlitePrefs::open(path, logged.log, [&](const std::string& l) { notices.push_back(l); });
        ASSERT_TRUE(p->persistent());
        const auto kept = p->entries();
        EXPECT_GE(kept.size(), c.minKept);
        EXPECT_LE(kept.size(), c.maxKept);
        for (const PrefEntry& e : kept) {
            ASSERT_EQ(e.key.rfind("key-with-a-longish-name-", 0), 0u) << e.key;
            // The prefix is 24 characters long, so the rest of the key is its number: a key ending
            // in -17 must hold 17. Comparing variants also checks that the value is still an int
            // and not a float.
            EXPECT_EQ(e.value, (std::variant<int, float>(std::stoi(e.key.substr(24))))) << e.key;
        }

        const std::string aside = p->movedAsideTo();
        EXPECT_TRUE(std::regex_match(aside, std::regex(".*/prefs\\.db\\.corrupt-[0-9]{8}-[0-9]{6}")))
            << aside;
        EXPECT_EQ(readBytes(aside), oldBytes);

        // Said once, in one line, to the log and to whoever shows it to the player.
        const auto errors = logged.errors();
        ASSERT_EQ(errors.size(), 1u);
        // The space after the path makes this match the original file: the name it was moved to
        // begins with the same path but goes on with .corrupt-.
        EXPECT_NE(errors[0].find(path + " "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
        EXPECT_EQ(notices, errors);

        // The replacement is a working store, and what was read back is on disk.
        p->setInt("Level", 2);
        p.reset();
        auto again = SqlitePrefs::open(path, logged.log);
        EXPECT_EQ(again->getInt("Level"), 2);
        // The count is the recovered settings plus the one just added. The recovered ones
        // therefore reached the new file and were not merely held in memory by the first store.
        EXPECT_EQ(again->entries().size(), kept.size() + 1);
        EXPECT_EQ(logged.errors().size(), 1u);
    }
}

TEST(SqlitePrefsRecovery, LaterMoveNeverOverwritesAnEarlierOne) {
    TempDir dir;
    Logged logged;
    const std::string path = dir.file("prefs.db");
    // Both files are damaged within one test, often within one second, while the time in the new
    // name counts whole seconds. The second move therefore has to find another name when the first
    // is taken.
    writeBytes(path, std::string(4096, 'a'));
    std::string first = SqlitePrefs::open(path, logged.log)->movedAsideTo();
    writeBytes(path, std::string(4096, 'b'));
    std::string second = SqlitePrefs::open(path, logged.log)->movedAsideTo();

    EXPECT_NE(first, second);
    EXPECT_EQ(readBytes(first), std::string(4096, 'a'));
    EXPECT_EQ(readBytes(second), std::string(4096, 'b'));
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.corrupt-").size(), 2u);
}

// Several copies of the game opening one damaged file at the same moment: it is moved aside once, and
// every copy ends up on the one fresh store (none takes a store being made for another damaged one).
TEST(SqlitePrefsRecovery, CopiesOpeningOneDamagedFileAtOnceSalvageItOnce) {
    constexpr int kCopies = 8;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        writeBytes(path, std::string(4096, 'x'));
        // The moment is fixed before the first fork, so each child inherits it and waits for it.
        // That leaves 100 ms to start them and makes their opens overlap; the rounds repeat this
        // because a race does not show every time.
        const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        std::vector<pid_t> children;
        for (int k = 0; k < kCopies; ++k) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                std::this_thread::sleep_until(start);
                DevLog log;
                auto p = SqlitePrefs::open(path, log);
                const bool ok = p->persistent();
                if (ok) p->setInt("Copy" + std::to_string(k), k);
                // Ending with _exit runs no destructors, so a child does not delete the directory
                // the others are using, nor carry on with the parent's tests. Its store is not
                // closed either, so the setting counts only because setInt commits before it
                // returns.
                _exit(ok ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy ran on memory";
        }
        EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.corrupt-").size(), 1u);
        Logged logged;
        auto p = SqlitePrefs::open(path, logged.log);
        EXPECT_TRUE(p->movedAsideTo().empty());
        // Each child wrote a key of its own, so 8 entries mean that no child's store was replaced
        // by another's.
        EXPECT_EQ(p->entries().size(), size_t(kCopies)) << "every copy wrote to the one store";
    }
}

TEST(SqlitePrefsRecovery, NoUsableDirectoryFallsBackToMemory) {
    TempDir dir;
    Logged logged;
    // No directory can be created beneath a regular file, whatever the account's rights, so this
    // also fails for root.
    writeBytes(dir.file("blocker"), "a file where a directory should be");
    const std::string path = dir.file("blocker/patrol/prefs.db");

    std::vector<std::string> notices;
    auto p = SqlitePrefs::open(path, logged.log, [&](const std::string& l) { notices.push_back(l); });
    EXPECT_FALSE(p->persistent());
    const auto errors = logged.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(dir.file("blocker")), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in memory"), std::string::npos) << errors[0];
    EXPECT_EQ(notices, errors);

    // Still a working store for this run.
    p->setInt("Level", 3);
    p->setFloat("G_Music", 0.5f);
    EXPECT_EQ(p->getInt("Level"), 3);
    EXPECT_EQ(p->getFloat("G_Music"), 0.5f);
    p->deleteAll();
    EXPECT_FALSE(p->hasKey("Level"));
    // Writes to a store in memory are no further errors: the one line said at opening still stands
    // alone.
    EXPECT_EQ(logged.errors().size(), 1u);
}

TEST(SqlitePrefsRecovery, StorePathThatIsADirectoryIsLeftAloneAndSettingsStayInMemory) {
    TempDir dir;
    Logged logged;
    std::vector<std::string> notices;
    const std::string path = dir.file("prefs.db");
    // The nested folder makes the directory non-empty, and finding it afterwards shows that the
    // directory was neither replaced nor moved.
    fs::create_directories(path + "/inside");
    auto p = SqlitePrefs::open(path, logged.log, [&](const std::string& l) { notices.push_back(l); });
    EXPECT_FALSE(p->persistent());
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("is a directory"), std::string::npos) << notices[0];
    EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.db.corrupt-").empty());
}

// ---- a path the user named ---------------------------------------------------------------------

TEST(SqlitePrefsNamed, AFileThatIsNotAStoreIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        const char* says;
    };
    const Case cases[] = {
        {"notes", [](const std::string& p) { writeBytes(p, "LEVEL_2_LOCKED=0\n"); }, "not a SQLite database"},
        {"random bytes",
         [](const std::string& p) {
             // The length is given because the text holds a zero byte, at which a plain C string
             // would end.
             writeBytes(p, std::string("\x93\x1f\0\xff", 4) + std::string(9000, 'q'));
         },
         "not a SQLite database"},
        {"another program's database",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE contacts (name TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "without this game's settings"},
        {"a directory", [](const std::string& p) { fs::create_directories(p); }, "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Logged logged;
        const std::string path = dir.file("mine.db");
        c.make(path);
        // A directory has no bytes to compare, so for that case just its name and the absence of
        // moved copies are checked.
        const std::string before = fs::is_regular_file(path) ? readBytes(path) : "";

        std::string refusal;
        EXPECT_EQ(SqlitePrefs::openNamed(path, logged.log, refusal), nullptr);
        EXPECT_NE(refusal.find(path + " "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(readBytes(path), before);
        }
        EXPECT_EQ(filesStartingWith(dir.path(), "mine.db.").size(), 0u);
        // A refusal is handed to the caller through its own argument, with a null store, and is
        // not logged as an error.
        EXPECT_TRUE(logged.errors().empty());
    }
}

TEST(SqlitePrefsNamed, StoresOpenAndADamagedStoreIsStillRecovered) {
    TempDir dir;
    Logged logged;
    std::string refusal;
    // Absent: created. Empty: a new store.
    auto fresh = SqlitePrefs::openNamed(dir.file("new/prefs.db"), logged.log, refusal);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->persistent());
    fresh->setInt("LEVEL_2_LOCKED", 0);
    fresh.reset();
    // The default of 1 differs from the stored 0, so the result can only have come from the file.
    EXPECT_EQ(
        SqlitePrefs::openNamed(dir.file("new/prefs.db"), logged.log, refusal)->getInt("LEVEL_2_LOCKED", 1),
        0);
    writeBytes(dir.file("empty.db"), "");
    EXPECT_TRUE(SqlitePrefs::openNamed(dir.file("empty.db"), logged.log, refusal)->persistent());

    // A store cut short is still a store: moved aside, what can be read kept.
    const std::string cut = dir.file("cut.db");
    writeManyKeys(cut);
    // The first half still has the header and the start of the database, by which the file is
    // recognised as a store. It therefore takes the recovery path and not the refusal.
    fs::resize_file(cut, fs::file_size(cut) / 2);
    auto p = SqlitePrefs::openNamed(cut, logged.log, refusal);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->movedAsideTo().empty());
    EXPECT_FALSE(p->entries().empty());
    EXPECT_TRUE(refusal.empty()) << refusal;
}

// ---- faults of the disk ------------------------------------------------------------------------

// What the file holds, read past the store.
std::vector<PrefEntry> onDisk(const std::string& path) {
    std::vector<PrefEntry> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr);
    // The statement stays null when it cannot be prepared, for example without a prefs table; the
    // result is then empty. Rows are ordered by key so that they can be compared with the sorted
    // entries.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == "int")
            out.push_back({key, sqlite3_column_int(st, 2)});
        else
            out.push_back({key, static_cast<float>(sqlite3_column_double(st, 2))});
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

TEST(SqlitePrefsFaults, FullDiskKeepsTheRunsValuesAndStoresThemOnceThereIsRoom) {
    TempDir dir;
    Logged logged;
    std::vector<std::string> notices;
    const std::string path = dir.file("prefs.db");
    // Declared before the store so that it is in place when the file is opened and is destroyed
    // after the store has closed.
    testing_vfs::FaultVfs vfs;
    auto p = SqlitePrefs::open(path, logged.log, [&](const std::string& l) { notices.push_back(l); });
    p->setInt("LEVEL_2_LOCKED", 0);
    p->setInt("Music", 1);

    vfs.diskFull = true;
    p->setInt("LEVEL_3_LOCKED", 0);
    p->setFloat("G_Music", 0.5f);
    p->deleteKey("Music");
    EXPECT_EQ(p->getInt("LEVEL_3_LOCKED", 1), 0);
    EXPECT_EQ(p->getFloat("G_Music"), 0.5f);
    EXPECT_FALSE(p->hasKey("Music"));
    // A deletion is owed just as a value is: two sets and one delete make 3. The store answers
    // from its own values meanwhile, so Music is gone for the game though the file still has it.
    EXPECT_EQ(p->unsaved(), 3u);
    // Said once, not once a write; the file still holds what it held.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("LEVEL_3_LOCKED"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("full"), std::string::npos) << notices[0];
    // The log gets a line for each failed write, while the player's notice appears once and names
    // the first key that failed.
    EXPECT_EQ(logged.errors().size(), 3u);
    const std::vector<PrefEntry> before{{"LEVEL_2_LOCKED", 0}, {"Music", 1}};
    EXPECT_EQ(onDisk(path), before);

    // Room again: the next write takes the owed ones with it.
    vfs.diskFull = false;
    p->setInt("Sound", 1);
    EXPECT_EQ(p->unsaved(), 0u);
    const std::vector<PrefEntry> after{
        {"G_Music", 0.5f}, {"LEVEL_2_LOCKED", 0}, {"LEVEL_3_LOCKED", 0}, {"Sound", 1}};
    EXPECT_EQ(onDisk(path), after);

    // Owed values are tried once more when the store closes.
    vfs.diskFull = true;
    p->setInt("Vibration", 1);
    // Room returns but no further write follows, so closing the store is the one chance left to
    // save Vibration. The file then has its 4 earlier entries and this one.
    vfs.diskFull = false;
    p.reset();
    EXPECT_EQ(onDisk(path).size(), 5u);
    // The second notice is for the second spell of failures: the successful write in between ended
    // the first.
    EXPECT_EQ(notices.size(), 2u);
}

TEST(SqlitePrefsFaults, FullDiskOnTheFirstRunOrAfterAMoveAsideRunsOnMemory) {
    TempDir dir;
    Logged logged;
    testing_vfs::FaultVfs vfs;
    vfs.diskFull = true;
    {
        std::vector<std::string> notices;
        auto p = SqlitePrefs::open(dir.file("first/prefs.db"), logged.log,
                                   [&](const std::string& l) { notices.push_back(l); });
        EXPECT_FALSE(p->persistent());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("in memory"), std::string::npos) << notices[0];
        p->setInt("LEVEL_2_LOCKED", 0);
        EXPECT_EQ(p->getInt("LEVEL_2_LOCKED", 1), 0);
    }
    {
        vfs.diskFull = false;
        const std::string path = dir.file("damaged/prefs.db");
        writeManyKeys(path);
        {
            std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(0);
            // The text is 21 bytes long and so covers the 16 bytes by which SQLite recognises its
            // files. The rest of the content stays, as the stream does not truncate.
            f << "garbage, not a header";
        }
        vfs.diskFull = true;
        std::vector<std::string> notices;
        auto p = SqlitePrefs::open(path, logged.log, [&](const std::string& l) { notices.push_back(l); });
        EXPECT_FALSE(p->persistent());
        EXPECT_FALSE(p->movedAsideTo().empty());
        ASSERT_EQ(notices.size(), 1u);
        // Two things went wrong, the damaged file and the full disk, yet the player gets one
        // notice that tells of both.
        EXPECT_NE(notices[0].find(p->movedAsideTo()), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("in memory"), std::string::npos) << notices[0];
    }
    // The zero-length file the failed first run left is a new store next time.
    vfs.diskFull = false;
    // A new log, because the earlier one already holds the errors of the two runs above.
    Logged later;
    EXPECT_TRUE(SqlitePrefs::open(dir.file("first/prefs.db"), later.log)->persistent());
    EXPECT_TRUE(later.errors().empty());
}

// The same run of writes with its n-th write or sync failing, for every n until a run meets none: the
// store carries on, owes the refused value, and the file it leaves reopens cleanly with every value of
// the run (the refused one written by a later write or at close).
TEST(SqlitePrefsFaults, AnIoErrorAtAnyWriteOrSyncLosesNothing) {
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        DevLog quiet;
        bool hit = false, persistent = false;
        std::vector<PrefEntry> final;
        {
            testing_vfs::FaultVfs vfs;
            // Set before the store is opened, so that the writes that create the store are among
            // those made to fail.
            vfs.failOperation(n);
            auto p = SqlitePrefs::open(path, quiet);
            persistent = p->persistent();
            p->setInt("first_time_lock_items", 1);
            for (int level = 2; level <= 4; ++level)
                p->setInt("LEVEL_" + std::to_string(level) + "_LOCKED", 1);
            p->setFloat("G_Music", 0.5f);
            p->setInt("LEVEL_2_LOCKED", 0);
            p->deleteKey("G_Music");
            p->setInt("LEVEL_3_LOCKED", 0);
            final = p->entries();
            // Closing inside the scope of the fault counts the writes and syncs of the close too,
            // so whether the fault struck is asked after it. The reopening below runs without the
            // fault.
            p.reset();
            hit = vfs.failed();
        }
        Logged logged;
        auto again = SqlitePrefs::open(path, logged.log);
        EXPECT_TRUE(again->movedAsideTo().empty());
        EXPECT_TRUE(logged.errors().empty());
        if (persistent)
            EXPECT_EQ(again->entries(), final);
        else
            EXPECT_TRUE(again->entries().empty());  // the failure struck while creating the store
        // The first n that meets no failure is one more than the number of operations in the run:
        // with 25 operations the loop stops at 26, and the line printed below says 25.
        if (!hit) break;
    }
    EXPECT_GT(n, 20);  // the run really has that many writes and syncs to fail
    std::printf("prefs faults: an I/O error injected at each of %d writes and syncs\n", n - 1);
}

// Runs `body` where file permissions apply (as the account "nobody", in a child, when the tests run
// as root). `body` returns what went wrong, or nothing.
void expectUnprivileged(const std::function<std::string()>& body) {
    if (geteuid() != 0) {
        EXPECT_EQ(body(), "");
        return;
    }
    // The account is changed in the child process that EXPECT_EXIT starts, so the test program
    // itself stays root. The group goes first, because after giving up root the process could no
    // longer change it. The body's message goes to the error output, and the exit code is 0 only
    // when that message is empty.
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                std::fputs("cannot become nobody", stderr);
                std::_Exit(2);
            }
            const std::string wrong = body();
            std::fputs(wrong.c_str(), stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SqlitePrefsFaults, ReadOnlyFileOrDirectoryIsReadAndLeftUntouched) {
    for (const bool directory : {true, false}) {
        SCOPED_TRACE(directory ? "read-only directory" : "read-only file");
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        {
            DevLog quiet;
            auto p = SqlitePrefs::open(path, quiet);
            p->setInt("LEVEL_2_LOCKED", 0);
            p->setFloat("G_Music", 0.5f);
        }
        // SQLite creates its journal beside the database, so a directory without write permission
        // prevents writing even where the file itself would allow it. The other case has an open
        // directory and a file that is read-only.
        fs::permissions(dir.path(), directory ? fs::perms(0555) : fs::perms(0777));
        fs::permissions(path, directory ? fs::perms(0644) : fs::perms(0444));
        // Another account can reach the file only if it may pass through the directories above it,
        // so the temporary directory gets that right for others.
        fs::permissions(fs::path(testing::TempDir()), fs::perms::others_exec, fs::perm_options::add);
        const std::string before = readBytes(path);

        expectUnprivileged([&]() -> std::string {
            Logged logged;
            std::vector<std::string> notices;
            auto p = SqlitePrefs::open(path, logged.log, [&](const std::string& l) { notices.push_back(l); });
            if (p->persistent()) return "the store claims to be writing the file";
            if (p->getInt("LEVEL_2_LOCKED", 1) != 0 || p->getFloat("G_Music") != 0.5f)
                return "the stored values were not read";
            if (notices.size() != 1 || notices[0].find("cannot be written") == std::string::npos)
                return "not said in one line: " + (notices.empty() ? std::string("nothing") : notices[0]);
            if (!p->movedAsideTo().empty()) return "moved aside";
            p->setInt("LEVEL_3_LOCKED", 0);
            if (p->getInt("LEVEL_3_LOCKED", 1) != 0) return "the run's own value was not kept";
            return "";
        });
        // Write permission has to come back before the end of the loop body, where TempDir removes
        // the files in this directory.
        fs::permissions(dir.path(), fs::perms(0755));
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.").size(), 0u);
    }
}

TEST(DataDir, FollowsXdgDataHomeThenHome) {
    auto restore = [](const char* name, const char* old) {
        if (old)
            setenv(name, old, 1);
        else
            unsetenv(name);
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned. The
    // old pointers serve afterwards only to tell an unset variable from one that was set, even if
    // to an empty text.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("HOME", "/home/officer", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(defaultDataDir(), "/data/xdg/patrol");
    // A relative path in this variable is ignored, as if it were not set, and the directory under
    // HOME is used.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(defaultDataDir(), "/home/officer/.local/share/patrol");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), "/home/officer/.local/share/patrol");
    EXPECT_EQ(prefsPath("/tmp/run"), "/tmp/run/prefs.db");
    // A trailing slash in the directory must not lead to a doubled one in the path.
    EXPECT_EQ(prefsPath("/tmp/run/"), "/tmp/run/prefs.db");

    restore("XDG_DATA_HOME", oldXdg ? savedXdg.c_str() : nullptr);
    restore("HOME", oldHome ? savedHome.c_str() : nullptr);
}

}  // namespace
