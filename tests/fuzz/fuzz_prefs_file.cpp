// The stored settings' file as the store opens it: whatever the file holds, the store opens, keeps
// what it can read, and works afterwards.
#include <cstdint>

#include "engine/platform/dev_log.h"
#include "engine/platform/prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::fs::path dir = fuzz::scratch() / "data";
    fuzz::fs::remove_all(dir);
    const std::string path = (dir / "prefs.db").string();
    fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    engine::DevLog log;
    engine::MemorySink lines;
    log.addSink(&lines);
    std::vector<engine::PrefEntry> read;
    {
        auto prefs = engine::SqlitePrefs::open(path, log);
        if (!prefs->persistent()) fuzz::fault("the store fell back to memory: " + lines.lines().at(0).text);
        if (!lines.lines().empty() && prefs->movedAsideTo().empty())
            fuzz::fault("reported a problem but kept the file: " + lines.lines()[0].text);
        prefs->setInt("LEVEL_2_LOCKED", 0);
        read = prefs->entries();
    }
    // What the store held is what it holds when opened again.
    engine::DevLog quiet;
    if (engine::SqlitePrefs::open(path, quiet)->entries() != read)
        fuzz::fault("the store did not reopen the same");
    return 0;
}
