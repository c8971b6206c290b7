// settings.json, the installation's settings, read as the game reads it at start.
#include <cstdint>

#include "engine/platform/app_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = (fuzz::scratch() / "settings.json").string();
    fuzz::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    engine::AppSettings settings;
    std::string error;
    if (!settings.merge(file, error)) {
        if (error.rfind(file, 0) != 0) fuzz::fault("the error does not start with the file: " + error);
        // The place: a line and column for a syntax error, a JSON pointer for a wrong value.
        if (error.find("line ") == std::string::npos && error.find(" at /") == std::string::npos)
            fuzz::fault("the error names no place: " + error);
    }
    return 0;
}
