#pragma once
// Shared by the fuzz targets: a scratch folder per process, and inputs that hold several files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// A folder of this process's own, removed at exit; in memory when the system has /dev/shm, since the
// stored settings sync every write.
inline const fs::path& scratch() {
    static const fs::path dir = [] {
        const fs::path base =
            access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("patrol-fuzz-" + std::to_string(getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        return d;
    }();
    return dir;
}

inline void writeFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An input of several files: the parts between lines "%%" ("\n%%\n").
inline std::vector<std::string_view> parts(const uint8_t* data, size_t size, size_t most) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < most) {
        size_t cut = all.find("\n%%\n");
        if (cut == std::string_view::npos) break;
        out.push_back(all.substr(0, cut));
        all.remove_prefix(cut + 4);
    }
    out.push_back(all);
    return out;
}

// A fault the target was written to catch: report it the way libFuzzer reports a crash.
[[noreturn]] inline void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
