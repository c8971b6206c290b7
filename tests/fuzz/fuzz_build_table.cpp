// content/build.json, read as a build reads it.
#include <cstdint>

#include "engine/scene/loader.h"
#include "fuzz_support.h"

// Writes the input as build.json in a scratch content folder and has the loader read it: a refusal
// must name that file and carry a message, or the process aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = (fuzz::scratch() / "content").string();
    fuzz::writeFile(dir + "/build.json", std::string_view(reinterpret_cast<const char*>(data), size));
    engine::LoadError error;
    if (!engine::readBuildTable(dir, error)) {
        if (error.file != dir + "/build.json") fuzz::fault("the error names " + error.file);
        if (error.message.empty()) fuzz::fault("an error without a message");
    }
    return 0;
}
