#pragma once
// Scenes by build index (content/build.json); a requested load takes effect at the end of the frame.
//
// Loading a scene, in this order:
//   1. the build table and the scene file are read and validated; a bad file changes nothing (the
//      current scene stays, nothing is destroyed);
//   2. every root object that is not persistent is destroyed at once (with its children, behaviours,
//      delayed calls and routines);
//   3. the new scene's objects are created in scene order, then awake() runs for them in that order;
//   4. active() names the new scene;
//   5. every live behaviour (persistent ones included, in creation order) gets sceneLoaded(), each
//      inside the error boundary. Objects already queued for destruction (e.g. a duplicate service
//      that destroyed itself in awake) are skipped.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/scene.h"

namespace engine {

class ObjectStore;

struct SceneInfo {
    std::string name;  // the scene file's "scene" name, e.g. "Gameplay"
    int buildIndex = -1;
    std::string file;  // path of the scene file as opened (content directory joined with the build entry)
};

class SceneManager {
public:
    // Scenes come from the build table and files under `contentDir`.
    SceneManager(ObjectStore& store, std::string contentDir);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // As game code asks: takes effect at the end of the current (or next) frame. A later request in the
    // same frame replaces an earlier one.
    void requestLoad(int buildIndex);
    bool hasPendingLoad() const;
    // Step 6 of the frame: carries out a requested load. A refused load writes one error line
    // "cannot load scene N: <file> at <pointer>: <message>" to the development log.
    void flushPendingLoad();
    // Told the build index just before a requested load replaces the scene (a window shows its
    // loading screen while the load runs).
    void onLoadStarting(std::function<void(int buildIndex)> listener);

    // Loads at once (between frames, e.g. launching the app). On failure returns false, fills `error`
    // with the file, pointer and message, logs nothing and changes nothing.
    bool loadNow(int buildIndex, std::string& error);
    std::optional<LoadError> load(int buildIndex);
    // Replaces the scene with a file given by path (tests, tools); its build index is -1.
    std::optional<LoadError> loadFile(const std::string& file);

    const SceneInfo& active() const;
    // Scenes loaded so far in this run, launches included (a refused load does not count).
    uint64_t loadCount() const;
    // Build indices known from build.json (0 until a load has read it).
    int sceneCount() const;

private:
    std::optional<LoadError> replaceWith(const std::string& file, int buildIndex);

    struct Impl;
    Impl* impl_;
};

}  // namespace engine
