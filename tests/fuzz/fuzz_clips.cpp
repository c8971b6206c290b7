// content/audio/clips.json, the sound recipes, read and rendered as the audio system makes its clips.
#include <cmath>
#include <cstdint>

#include "engine/audio/synth.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int rate = 0;
    std::vector<engine::ClipRecipe> recipes;
    std::string error;
    if (!engine::parseClipRecipes(std::string_view(reinterpret_cast<const char*>(data), size), "clips.json",
                                  rate, recipes, error)) {
        if (error.find("clips.json") == std::string::npos)
            fuzz::fault("the error does not name the file: " + error);
        return 0;
    }
    // Rendering is where a recipe's numbers meet: the short ones of each input (a long clip is only more
    // of the same), at a low rate to keep it quick.
    for (size_t i = 0; i < recipes.size() && i < 3; ++i) {
        if (!(recipes[i].length <= 5.f)) continue;
        const engine::Clip clip = engine::renderClip(recipes[i], 8000);
        for (float s : clip.samples)
            if (!std::isfinite(s)) fuzz::fault("a recipe rendered a sample that is not finite");
    }
    return 0;
}
