// Stored settings: the shared contract of both stores, durability of the file store, and recovery from
// files that cannot be used.
#include "engine/platform/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/platform/data_dir.h"
#include "engine/platform/dev_log.h"

namespace engine {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// PrefEntry; otherwise a failed comparison of entries would not print through it.
void PrintTo(const PrefEntry& e, std::ostream* os) {
    *os << '"' << e.key << "\" = ";
    // The generic lambda is instantiated for each alternative of the variant, so ints and floats
    // both print as plain numbers.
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
        // The process id keeps parallel test runs apart and the counter keeps directories within
        // one run apart. Process ids get reused, so leftovers under the same name are removed
        // before the directory is created.
        path_ = fs::path(testing::TempDir()) /
                ("patrol-prefs-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor,
        // where an escaping exception would end the program.
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, so callers that need real content must
// check for that themselves.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files in `dir` whose name starts with `prefix`.
std::vector<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    // Directory order is unspecified, hence the sort afterwards.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Couples a log with a sink that records its lines, so a test can count and inspect the errors a
// store reported; lines of other levels are filtered out.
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

// Member order matters: dir and logged must exist before owned is opened with them, and
// destruction in reverse closes the store before its directory is removed.
struct FileStore {
    TempDir dir;
    Logged logged;
    std::unique_ptr<SqlitePrefs> owned = SqlitePrefs::open(dir.file("prefs.db"), logged.log);
    // Gives the file store the same spelling, store.prefs, as MemoryStore, which the typed tests
    // rely on.
    SqlitePrefs& prefs = *owned;
};

template <class Store>
class PrefsContract : public testing::Test {
protected:
    Store store;
};

using Stores = testing::Types<MemoryStore, FileStore>;
// Instantiates every TYPED_TEST of this suite once per store type, each with a new fixture and so
// an empty store.
TYPED_TEST_SUITE(PrefsContract, Stores);

TYPED_TEST(PrefsContract, IntsFloatsShareOneCaseSensitiveNamespace) {
    // this-> is required because store belongs to a base class that depends on the template
    // parameter. Working through Prefs& keeps the test to the interface both stores share.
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
    // Reading the default here shows that the int 3 was replaced, not kept beside the float under
    // the same key.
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
    // Deleting an absent key must do nothing, and the entries compared below would show any side
    // effect.
    p.deleteKey("never-there");
    EXPECT_FALSE(p.hasKey("gone"));
    EXPECT_EQ(p.getInt("gone", -1), -1);

    // The order is by byte value, not alphabetical regardless of case: 'C' (0x43) comes before 'a'
    // (0x61).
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
    // Quotes, a semicolon and SQL text in a key would break a statement built by pasting it in.
    // The key must come back unchanged, which holds when it is handled purely as data.
    const std::string odd = "it's \"odd\"; DROP TABLE prefs; --";
    {
        // The enclosing block destroys this store before the file is opened again, so the second
        // open reads what reached the disk.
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
        p->setFloat("tiny", 1e-30f);
    }
    auto again = SqlitePrefs::open(path, logged.log);
    // Whole entries are compared, so the kind must survive along with the value. The largest int
    // and 1e-30f would expose a column or text format that narrows or rounds them.
    const std::vector<PrefEntry> want{{"G_Sound", 0.75f},
                                      {"Level", 2.f},
                                      {"LevelLock2", 1},
                                      {odd, -5},
                                      {"max", std::numeric_limits<int>::max()},
                                      {"tiny", 1e-30f}};
    EXPECT_EQ(again->entries(), want);
    EXPECT_TRUE(logged.errors().empty());

    // The deletion is checked through a second store while this one is still open, so it has to
    // reach the file at once.
    again->deleteAll();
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

    // Reads the table through SQLite directly, so the check does not depend on SqlitePrefs and
    // also pins the column names and the stored kinds "int" and "float".
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr),
              SQLITE_OK);
    // sqlite3_column_text converts numbers to text, so the rows can be compared as strings such as
    // "G_Music=float:0.5".
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "=" +
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + ":" +
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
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
    // SQLite takes a file of zero length for an empty database, so nothing has to be moved aside
    // and no error is due.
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
    // The store is closed when this function returns, so callers can cut or edit a finished file.
    auto p = SqlitePrefs::open(path, quiet);
    for (int i = 0; i < 300; ++i) p->setInt("key-with-a-longish-name-" + std::to_string(i), i);
}

// One way to spoil a store file: make leaves the damaged file at path, and name labels the
// failures of that round. Lambdas without captures convert to the plain function pointer.
struct Corruption {
    const char* name;
    void (*make)(const std::string& path);
};

const Corruption kCorruptions[] = {
    {"garbage", [](const std::string& path) { writeBytes(path, std::string(5000, 'x') + "not a database"); }},
    {"truncated",
     [](const std::string& path) {
         writeManyKeys(path);
         // Half the file keeps the header at its start intact, so the damage lies in the missing
         // pages behind it.
         fs::resize_file(path, fs::file_size(path) / 2);
     }},
    {"cut inside the header",
     [](const std::string& path) {
         writeManyKeys(path);
         // An SQLite header takes 100 bytes, so 60 leaves not even that whole.
         fs::resize_file(path, 60);
     }},
    {"wrong schema",
     [](const std::string& path) {
         // This is a sound SQLite database that merely lacks the prefs table, so checking the file
         // format alone would not catch it.
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE settings (name TEXT, val); INSERT INTO settings VALUES ('a', 1)",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
    {"unreadable value",
     [](const std::string& path) {
         // Only one of the 300 rows is spoiled, yet the test expects the whole file to be set
         // aside and the new store to start empty, not with the 299 good rows.
         writeManyKeys(path);
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         // Sidesteps the table's own check, as a foreign tool writing the file might.
         sqlite3_exec(db,
                      "PRAGMA ignore_check_constraints = ON; "
                      "UPDATE prefs SET value = 'seven' WHERE key = 'key-with-a-longish-name-7'",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
};

TEST(SqlitePrefsRecovery, UnusableFileIsMovedAsideAndReplaced) {
    for (const Corruption& c : kCorruptions) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Logged logged;
        const std::string path = dir.file("prefs.db");
        c.make(path);
        // Taken before the open, which moves the file. It must not be empty: an empty file counts
        // as a new store, and readBytes also gives "" for a missing file, which would make the
        // later comparison meaningless.
        const std::string oldBytes = readBytes(path);
        ASSERT_FALSE(oldBytes.empty());

        auto p = SqlitePrefs::open(path, logged.log);
        ASSERT_TRUE(p->persistent());
        EXPECT_TRUE(p->entries().empty());

        const std::string aside = p->movedAsideTo();
        // regex_match has to cover the whole string, so the name ends right after the eight and
        // six digits, with nothing appended.
        EXPECT_TRUE(std::regex_match(aside, std::regex(".*/prefs\\.db\\.corrupt-[0-9]{8}-[0-9]{6}")))
            << aside;
        EXPECT_EQ(readBytes(aside), oldBytes);

        const auto errors = logged.errors();
        ASSERT_EQ(errors.size(), 1u);
        // The space after path matters: the new name begins with the same path, so without the
        // space that name alone would satisfy the search.
        EXPECT_NE(errors[0].find(path + " "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside), std::string::npos) << errors[0];

        // The replacement is a working store.
        p->setInt("Level", 2);
        // Closes the store first, so the value read next comes from the file. The error count must
        // then stay at one, as reopening a good file logs nothing.
        p.reset();
        EXPECT_EQ(SqlitePrefs::open(path, logged.log)->getInt("Level"), 2);
        EXPECT_EQ(logged.errors().size(), 1u);
    }
}

TEST(SqlitePrefsRecovery, LaterMoveNeverOverwritesAnEarlierOne) {
    TempDir dir;
    Logged logged;
    const std::string path = dir.file("prefs.db");
    writeBytes(path, std::string(4096, 'a'));
    // The temporary store is gone at the end of this statement, so the file is closed before the
    // next write replaces it with bad bytes.
    std::string first = SqlitePrefs::open(path, logged.log)->movedAsideTo();
    writeBytes(path, std::string(4096, 'b'));
    // Both moves usually fall within the same second, so a name built from the time alone would
    // repeat. The second move has to find another name and leave the first file's bytes as they
    // were.
    std::string second = SqlitePrefs::open(path, logged.log)->movedAsideTo();

    EXPECT_NE(first, second);
    EXPECT_EQ(readBytes(first), std::string(4096, 'a'));
    EXPECT_EQ(readBytes(second), std::string(4096, 'b'));
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.corrupt-").size(), 2u);
}

TEST(SqlitePrefsRecovery, NoUsableDirectoryFallsBackToMemory) {
    TempDir dir;
    Logged logged;
    // A regular file stands where the path needs a directory, so nothing can be created beneath
    // it, whatever the user's permissions.
    writeBytes(dir.file("blocker"), "a file where a directory should be");
    const std::string path = dir.file("blocker/patrol/prefs.db");

    auto p = SqlitePrefs::open(path, logged.log);
    EXPECT_FALSE(p->persistent());
    const auto errors = logged.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(dir.file("blocker")), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in memory"), std::string::npos) << errors[0];

    // Still a working store for this run.
    p->setInt("Level", 3);
    p->setFloat("G_Music", 0.5f);
    EXPECT_EQ(p->getInt("Level"), 3);
    EXPECT_EQ(p->getFloat("G_Music"), 0.5f);
    p->deleteAll();
    EXPECT_FALSE(p->hasKey("Level"));
    // The failure is reported once, at opening; later writes and deletions in memory add no
    // further errors.
    EXPECT_EQ(logged.errors().size(), 1u);
}

TEST(DataDir, FollowsXdgDataHomeThenHome) {
    // A null old value means the variable was not set, so it is removed again; setting it to ""
    // would leave a different environment for later tests.
    auto restore = [](const char* name, const char* old) {
        if (old)
            setenv(name, old, 1);
        else
            unsetenv(name);
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv may invalidate the pointers getenv returned. From here
    // on oldXdg and oldHome are only tested for null.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("HOME", "/home/officer", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(defaultDataDir(), "/data/xdg/patrol");
    // A relative path is passed over as if the variable were unset, and the result falls back to
    // HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(defaultDataDir(), "/home/officer/.local/share/patrol");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), "/home/officer/.local/share/patrol");
    // With or without a trailing '/', the directory and file name are joined by exactly one.
    EXPECT_EQ(prefsPath("/tmp/run"), "/tmp/run/prefs.db");
    EXPECT_EQ(prefsPath("/tmp/run/"), "/tmp/run/prefs.db");

    // The checks above are all EXPECTs, which do not leave the test on failure, so the environment
    // is restored even when one of them fails.
    restore("XDG_DATA_HOME", oldXdg ? savedXdg.c_str() : nullptr);
    restore("HOME", oldHome ? savedHome.c_str() : nullptr);
}

}  // namespace
