// A recording of `patrol play --record` or `patrol bot --record`, read as `patrol replay` reads it: the
// file, every frame line through the controls layer, and every control's recorded path.
#include <cstdint>

#include "engine/platform/input.h"
#include "fuzz_support.h"
#include "harness/object_path.h"
#include "harness/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzz::scratch() / "run.rec").string();
    fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    std::string error;
    auto replay = patrol::readReplay(path, error);
    if (!replay) {
        if (error.rfind(path + ":", 0) != 0)
            fuzz::fault("the error does not name the file and line: " + error);
        return 0;
    }
    engine::Input input;
    for (const patrol::Replay::Line& l : replay->events) {
        const std::string& kind = l.words.at(0);
        if (kind == "f") {
            double dt = 0;
            std::string why;
            std::vector<engine::Touch> touches;
            if (patrol::applyFrameLine(l.words, input, dt, why, &touches) && !(dt >= 0))
                fuzz::fault("a frame line read with a length that is no length");
        } else if ((kind == "press" || kind == "toggle" || kind == "slider") &&
                   !patrol::recordedNames(l.words.at(1))) {
            fuzz::fault("a control line read with a path that does not read");
        }
    }
    return 0;
}
