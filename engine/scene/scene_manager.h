#pragma once
// Scenes by build index (content/build.json); a requested load takes effect at the end of the frame.
#include <string>

namespace engine {

class World;

struct SceneInfo {
    std::string name;  // the scene file's "scene" name, e.g. "Gameplay"
    int buildIndex = -1;
    std::string file;  // path of the scene file
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // As game code asks: takes effect at the end of the current (or next) frame.
    void requestLoad(int buildIndex);
    // Step 6 of the frame: carries out a requested load.
    void flushPendingLoad();
    const SceneInfo& active() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
