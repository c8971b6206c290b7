// Files the program was given, read whole: only regular files, never past their kind's limit, so a FIFO
// never hangs a reader and an endless device never fills the memory.
#include "engine/platform/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

TEST(InputFile, OnlyRegularFilesWithinTheLimitAreRead) {
    const fs::path dir = fs::path(testing::TempDir()) / ("patrol-input-file-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "text") << "one\ntwo\n";
    std::ofstream(dir / "big") << std::string(2048, 'x');
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "endless");
    fs::create_symlink(dir / "text", dir / "link");

    struct Case {
        const char* name;
        size_t limit;
        bool ok;
        std::string why;  // the start of it
    } cases[] = {
        {"text", 1024, true, ""},
        {"link", 1024, true, ""},  // a link is what it points at
        {"big", 1024, false, "it holds 2048 bytes, more than the 1 KiB such a file may hold"},
        {"fifo", 1024, false, "it is not a regular file (a FIFO)"},
        {"endless", kContentFileLimit, false, "it is not a regular file (a device)"},
        {"folder", 1024, false, "it is not a regular file (a folder)"},
        {"missing", 1024, false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "left over", why;
        EXPECT_EQ(readInputFile((dir / c.name).string(), c.limit, out, why), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, "one\ntwo\n");
        } else {
            EXPECT_EQ(why, c.why);
            EXPECT_TRUE(out.empty());
        }
    }
    fs::remove_all(dir);
}

TEST(InputFile, LinesSplitAsGetlineDoes) {
    EXPECT_EQ(linesOf(""), std::vector<std::string>{});
    EXPECT_EQ(linesOf("a\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(linesOf("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(linesOf("\n"), std::vector<std::string>{""});
    EXPECT_EQ(sizeText(512 * kMiB), "512 MiB");
    EXPECT_EQ(sizeText(100), "100 bytes");
}
