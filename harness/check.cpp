#include "harness/check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_inverse.hpp>
#include <limits>

#include "engine/audio/synth.h"
#include "engine/core/object_store.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/input_file.h"
#include "engine/platform/store_links.h"
#include "engine/render/mesh_library.h"
#include "engine/scene/contract.h"
#include "engine/scene/loader.h"

namespace patrol {

namespace {

// The mission triggers each level cannot be won without, by the names the mission behaviours look for:
// its checkpoints, under its root, and the triggers that are also the guidance arrow's destinations (level
// 8's parking zones), which the arrow looks up by name whenever the clock runs, also after a win has hidden
// the root: those stay outside every level root. Every other trigger under a level root that is a mission
// checkpoint (tag "MissionCollider") or a parking zone (a parkingbar) is held to the same rules.
struct LevelNeeds {
    int level;
    std::vector<std::string> triggers;
    std::vector<std::string> destinations;
};
const LevelNeeds kNeeds[] = {
    {1, {"Collider1"}, {}}, {2, {"Collider2"}, {}},
    {3, {"Collider3"}, {}}, {4, {"Collider4"}, {}},
    {5, {"Collider5"}, {}}, {6, {"Collider6"}, {}},
    {7, {"Collider7"}, {}}, {8, {"Collider8", "Collider81", "Collider82"}, {"drp8", "colider9", "drp10"}},
};

// A car reaches a trigger whose centre is at most this far above the ground under it.
constexpr float kMaxAboveGround = 6.f;

std::string path(engine::GameObject o) {
    std::string p = o.name();
    for (engine::GameObject up = o.parent(); !up.empty(); up = up.parent()) p = up.name() + "/" + p;
    return p;
}

bool under(engine::GameObject o, engine::GameObject root) {
    for (; !o.empty(); o = o.parent())
        if (o == root) return true;
    return false;
}

// The level root above an object ("Level3" … "Level10" at the top), or an empty handle.
engine::GameObject levelRootOf(engine::GameObject o) {
    engine::GameObject top = o;
    while (!top.parent().empty()) top = top.parent();
    const std::string& n = top.name();
    return n.size() > 5 && n.starts_with("Level") && n.find_first_not_of("0123456789", 5) == std::string::npos
               ? top
               : engine::GameObject{};
}

bool movedByABody(engine::GameObject o) {
    for (; !o.empty(); o = o.parent())
        if (o.tryGet<engine::Rigidbody>()) return true;
    return false;
}

glm::vec3 centreOf(engine::GameObject o) {
    glm::vec3 c(0.f);
    if (auto* box = o.tryGet<engine::BoxCollider>()) c = box->center;
    return glm::vec3(o.transform().localToWorld() * glm::vec4(c, 1.f));
}

// A solid box that never moves by itself: the level geometry of one level (and of the whole scene).
struct Solid {
    engine::GameObject object;
    const engine::BoxCollider* box;
    glm::mat4 toLocal;
};

bool inside(const Solid& s, glm::vec3 p) {
    const glm::vec3 l = glm::vec3(s.toLocal * glm::vec4(p, 1.f)) - s.box->center;
    const glm::vec3 h = s.box->size * 0.5f;
    return std::abs(l.x) < h.x && std::abs(l.y) < h.y && std::abs(l.z) < h.z;
}

// How far straight down from p the ray meets the box (p above or on it), or infinity.
float dropOnto(const Solid& s, glm::vec3 p) {
    const glm::vec3 o = glm::vec3(s.toLocal * glm::vec4(p, 1.f)) - s.box->center;
    const glm::vec3 d = glm::vec3(s.toLocal * glm::vec4(0.f, -1.f, 0.f, 0.f));
    const glm::vec3 h = s.box->size * 0.5f;
    float near = 0.f, far = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-9f) {
            if (std::abs(o[a]) > h[a]) return std::numeric_limits<float>::infinity();
            continue;
        }
        float t0 = (-h[a] - o[a]) / d[a], t1 = (h[a] - o[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    return near <= far ? near : std::numeric_limits<float>::infinity();
}

void collectSolids(engine::GameObject o, std::vector<Solid>& out) {
    if (!o.activeSelf()) return;
    if (auto* box = o.tryGet<engine::BoxCollider>();
        box && box->enabled && !box->isTrigger && !movedByABody(o))
        out.push_back(Solid{o, box, glm::inverse(o.transform().localToWorld())});
    for (engine::GameObject c : o.children()) collectSolids(c, out);
}

void collectTriggers(engine::GameObject o, std::vector<engine::GameObject>& out) {
    if (auto* box = o.tryGet<engine::BoxCollider>(); box && box->isTrigger) {
        bool parking = false;
        for (engine::Component* c : o.components()) parking = parking || c->typeInfo().name == "parkingbar";
        if (parking || o.compareTag("MissionCollider")) out.push_back(o);
    }
    for (engine::GameObject c : o.children()) collectTriggers(c, out);
}

// A component of the object by its registered name (the game's behaviours are known here only so).
engine::Component* componentNamed(engine::GameObject o, std::string_view type) {
    for (engine::Component* c : o.components())
        if (c->typeInfo().name == type) return c;
    return nullptr;
}

// What a player's contact can fail or end a level on: road zones, forbidden objects, boats, checkpoints.
bool failureObject(engine::GameObject o) {
    return o.compareTag("road") || o.compareTag("tolven") || o.name().starts_with("terrorists Boat");
}

void collectFailureObjects(engine::GameObject o, std::vector<engine::GameObject>& out) {
    if (!o.activeSelf()) return;
    if (o.tryGet<engine::BoxCollider>() && failureObject(o)) out.push_back(o);
    for (engine::GameObject c : o.children()) collectFailureObjects(c, out);
}

// The car a level hands the player: the `vehicle` of a DriveStart on its root.
engine::GameObject levelCar(engine::GameObject root) {
    engine::Component* start = componentNamed(root, "DriveStart");
    if (!start) return {};
    const engine::FieldInfo* f = start->typeInfo().field("vehicle");
    if (!f || !f->get) return {};
    const engine::Value v = f->get(start);
    return v.kind == engine::ValueKind::Object ? std::get<engine::GameObject>(v.data) : engine::GameObject{};
}

// Whether what the car's bodywork meets reaches the rules on "Model_Sedan": it is the sedan, or a solid
// collider of its body passes its contacts on (PassContacts).
bool contactsReachTheSedan(engine::GameObject car) {
    if (car.name() == "Model_Sedan") return true;
    bool passes = false;
    auto walk = [&](auto& self, engine::GameObject o) -> void {
        if (auto* box = o.tryGet<engine::BoxCollider>();
            box && !box->isTrigger && componentNamed(o, "PassContacts"))
            passes = true;
        for (engine::GameObject c : o.children())
            if (!c.tryGet<engine::Rigidbody>())
                self(self, c);  // a child with a body of its own is another body
    };
    walk(walk, car);
    return passes;
}

std::string at(glm::vec3 p) {
    return fmt::format("({:g}, {:g}, {:g})", p.x, p.y, p.z);
}

// One object that a car must get to: not inside level geometry, over the ground. A point on the road (a
// navigation point, at the height of the ground) is tested for walls where a car's body is, 1 m above it.
void placeBreaks(const std::string& file, const std::string& level, engine::GameObject o, const char* what,
                 float bodyHeight, const std::vector<Solid>& solids, std::vector<std::string>& out) {
    const glm::vec3 c = centreOf(o);
    const glm::vec3 body = c + glm::vec3(0.f, bodyHeight, 0.f);
    for (const Solid& s : solids)
        if (s.object != o && !under(s.object, o) && inside(s, body)) {
            out.push_back(
                fmt::format("{}: {}: {} \"{}\" at {} is inside \"{}\" ({}); move it out of the solid", file,
                            level, what, path(o), at(c), s.object.name(), path(s.object)));
            return;
        }
    float drop = std::numeric_limits<float>::infinity();
    for (const Solid& s : solids)
        if (!under(s.object, o)) drop = std::min(drop, dropOnto(s, c));
    if (drop > kMaxAboveGround)
        out.push_back(
            fmt::format("{}: {}: {} \"{}\" at {} has no ground under it within {:g} m; put a ground "
                        "collider under it or bring it down",
                        file, level, what, path(o), at(c), kMaxAboveGround));
}

}  // namespace

std::vector<std::string> checkLevelPlaces(const engine::ObjectStore& world, const std::string& file) {
    std::vector<std::string> out;
    for (const LevelNeeds& needs : kNeeds) {
        const std::string name = fmt::format("Level{}", needs.level);
        engine::GameObject root;
        for (engine::GameObject r : world.roots())
            if (r.name() == name) root = r;
        if (root.empty()) continue;  // a scene without this level
        std::vector<Solid> solids;
        for (engine::GameObject r : world.roots()) {
            engine::GameObject other = levelRootOf(r);
            if (other.empty() || other == root) collectSolids(r, solids);
        }
        std::vector<engine::GameObject> triggers;
        collectTriggers(root, triggers);
        for (const std::string& t : needs.triggers) {
            engine::GameObject o = world.findAny(t);
            for (engine::GameObject candidate : triggers)
                if (candidate.name() == t) o = candidate;
            if (o.empty()) {
                out.push_back(
                    fmt::format("{}: {}: no trigger named \"{}\"; the level's mission needs it under {}",
                                file, name, t, name));
                continue;
            }
            if (!under(o, root)) {
                out.push_back(
                    fmt::format("{}: {}: trigger \"{}\" is not under {}; the level's mission triggers "
                                "belong to its root",
                                file, name, path(o), name));
                continue;
            }
            if (std::find(triggers.begin(), triggers.end(), o) == triggers.end()) triggers.push_back(o);
        }
        for (const std::string& t : needs.destinations) {
            engine::GameObject o = world.findAny(t);
            if (o.empty() || !o.tryGet<engine::BoxCollider>()) {
                out.push_back(fmt::format("{}: {}: no trigger named \"{}\"; the level's mission needs it",
                                          file, name, t));
                continue;
            }
            if (engine::GameObject holder = levelRootOf(o); !holder.empty()) {
                out.push_back(
                    fmt::format("{}: {}: trigger \"{}\" is under {}; the guidance arrow looks it up "
                                "while the clock runs, so keep it outside the level roots",
                                file, name, path(o), holder.name()));
                continue;
            }
            std::erase(triggers, o);
            triggers.push_back(o);
        }
        for (engine::GameObject t : triggers) placeBreaks(file, name, t, "trigger", 0.f, solids, out);
        // What fails the level is met by a careless driver: on ground a car gets to, clear of the walls.
        std::vector<engine::GameObject> failures;
        collectFailureObjects(root, failures);
        for (engine::GameObject f : failures) placeBreaks(file, name, f, "failure object", 0.f, solids, out);
        // And the car the level hands the player meets them: its contacts reach the sedan's rules.
        if (!triggers.empty() || !failures.empty()) {
            const engine::GameObject car = levelCar(root);
            if (!car.empty() && !contactsReachTheSedan(car))
                out.push_back(
                    fmt::format("{}: {}: the level's car \"{}\" (its DriveStart) passes none of its contacts "
                                "to \"Model_Sedan\", whose rules the level's checkpoints and failure "
                                "objects need; give the collider of its body a PassContacts",
                                file, name, path(car)));
            const engine::GameObject sedan = world.findAny("Model_Sedan");
            for (const char* rule : {"GameWin", "gameover"})
                if (!car.empty() && (sedan.empty() || !componentNamed(sedan, rule)))
                    out.push_back(fmt::format(
                        "{}: {}: no {} on \"Model_Sedan\"; the level's contacts need it", file, name, rule));
        }
        // The way there, for drivers that follow it: BotRoute's Nav1, Nav2, … on the ground, clear of walls.
        engine::GameObject route;
        for (engine::GameObject c : root.children())
            if (c.name() == "BotRoute") route = c;
        if (route.empty() || route.children().empty()) {
            out.push_back(
                fmt::format("{}: {}: no \"BotRoute\" with navigation points \"Nav1\", \"Nav2\", … "
                            "under {}",
                            file, name, name));
            continue;
        }
        for (size_t k = 0; k < route.children().size(); ++k) {
            engine::GameObject nav = route.children()[k];
            if (nav.name() != fmt::format("Nav{}", k + 1))
                out.push_back(
                    fmt::format("{}: {}: {} should be named \"Nav{}\" (the points go in driving order)", file,
                                name, path(nav), k + 1));
            placeBreaks(file, name, nav, "navigation point", 1.f, solids, out);
        }
    }
    return out;
}

std::vector<std::string> checkLevelPlaces(const std::string& contentDir, const engine::Registry& registry,
                                          engine::DevLog& log) {
    std::vector<std::string> out;
    engine::LoadError error;
    auto table = engine::readBuildTable(contentDir, error);
    if (!table) return out;  // checkContent says so
    for (const std::string& scene : table->scenes) {
        const std::string file = engine::contentPath(contentDir, scene);
        engine::ObjectStore world(registry, log);
        auto def = engine::parseSceneFile(file, registry, contentDir, error);
        if (!def) continue;  // checkContent says so
        engine::instantiate(world, *def);
        auto found = checkLevelPlaces(world, file);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

namespace {

// Settings the game would only find wrong when it runs: the physics engine's name, the package
// identifier the ad manager and the store links need, at least one interstitial unit.
std::vector<std::string> settingProblems(const engine::AppSettings& s, const std::string& file) {
    std::vector<std::string> out;
    if (s.has("physics.backend") && s.get("physics.backend") != "bullet" &&
        s.get("physics.backend") != "overlap")
        out.push_back(
            fmt::format("{}: physics.backend: no backend named \"{}\"; write \"bullet\" or \"overlap\"", file,
                        engine::printable(s.get("physics.backend"))));
    if (s.has("app.packageName") && !engine::isPackageIdentifier(s.get("app.packageName")))
        out.push_back(
            fmt::format("{}: app.packageName: \"{}\" is not a package identifier; write one like "
                        "\"com.example.patrol\"",
                        file, engine::printable(s.get("app.packageName"))));
    if (s.has("ads.interstitialIds") && s.getList("ads.interstitialIds").empty())
        out.push_back(
            fmt::format("{}: ads.interstitialIds: the list is empty; name at least one ad unit", file));
    return out;
}

// Every model file of the content reads as the game reads it: a truncated or broken mesh is a break
// here, not a box at run time.
std::vector<std::string> meshProblems(const std::string& contentDir) {
    std::vector<std::string> out;
    const std::filesystem::path dir = std::filesystem::path(contentDir) / "meshes";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string text, why;
        engine::Mesh mesh;
        if (!engine::readInputFile(f.string(), engine::kContentFileLimit, text, why) ||
            !engine::MeshLibrary::parseModel(text, mesh, why))
            out.push_back(fmt::format("{}: {}", f.string(), why));
    }
    return out;
}

}  // namespace

int runCheck(const std::string& contentDir, const engine::Registry& registry, engine::DevLog& log,
             std::FILE* out) {
    auto breaks = engine::checkContent(contentDir, registry, log);
    for (const auto& b : breaks) std::fprintf(out, "%s\n", b.text().c_str());
    const auto places = checkLevelPlaces(contentDir, registry, log);
    for (const auto& p : places) std::fprintf(out, "%s\n", p.c_str());
    std::string settings;  // the installation's settings, when the content has them
    const std::string settingsFile = (std::filesystem::path(contentDir) / "settings.json").string();
    std::error_code ec;
    engine::AppSettings merged;
    const bool settingsOk =
        !std::filesystem::exists(settingsFile, ec) || merged.merge(settingsFile, settings);
    if (!settingsOk) std::fprintf(out, "%s\n", settings.c_str());
    std::vector<std::string> more =
        settingsOk ? settingProblems(merged, settingsFile) : std::vector<std::string>{};
    for (std::string& m : meshProblems(contentDir)) more.push_back(std::move(m));
    for (const std::string& m : more) std::fprintf(out, "%s\n", m.c_str());
    std::string sound;  // the clip recipes
    const bool soundOk = engine::ClipBank::check(engine::ClipBank::fileIn(contentDir), sound);
    if (!soundOk) std::fprintf(out, "%s\n", sound.c_str());
    if (const size_t n =
            breaks.size() + places.size() + more.size() + (soundOk ? 0 : 1) + (settingsOk ? 0 : 1)) {
        std::fprintf(out, "%zu break%s in %s\n", n, n == 1 ? "" : "s", contentDir.c_str());
        return 1;
    }
    engine::LoadError error;
    auto table = engine::readBuildTable(contentDir, error);
    std::fprintf(out, "content OK: %zu scenes\n", table ? table->scenes.size() : size_t{0});
    return 0;
}

}  // namespace patrol
