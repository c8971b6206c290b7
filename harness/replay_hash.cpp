// The hashes a recording carries: the content it was made on, and the state it ended in.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/core/object_store.h"
#include "engine/platform/hash.h"
#include "engine/runtime/world.h"
#include "harness/replay.h"

namespace patrol {

namespace {

using engine::GameObject;

// FNV-1a (engine/platform/hash.h). The recordings' hashes have always started from this value, one digit
// short of the usual offset; it stays, so the content and end-state hashes recorded so far still match.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) { h = engine::fnv1a(p, n, h); }
    void text(std::string_view s) {
        bytes(s.data(), s.size());
        const unsigned char end = 0;
        bytes(&end, 1);
    }
    void floats(std::initializer_list<float> v) {
        for (float f : v) {
            if (f == 0.f) f = 0.f;  // -0 and 0 are one state
            bytes(&f, sizeof f);
        }
    }
};

void hashObject(Fnv& f, GameObject o) {
    f.text(o.name());
    const unsigned char active = o.activeSelf() ? 1 : 0;
    f.bytes(&active, 1);
    const engine::Transform t = o.transform();
    const glm::vec3 p = t.localPosition(), s = t.localScale();
    const glm::quat q = t.localRotation();
    f.floats({p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z});
    for (GameObject c : o.children()) hashObject(f, c);
}

}  // namespace

// ---- hashes ---------------------------------------------------------------------------------------

std::string hashText(uint64_t h) {
    return fmt::format("{:016x}", h);
}

uint64_t contentHash(const std::string& contentDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    // Through linked folders too, as the loader reads them; each real folder once, so a link that loops
    // back ends the walk there.
    std::set<fs::path> seen;
    std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir,
                                                                        const std::string& rel) {
        std::error_code ec;
        const fs::path real = fs::canonical(dir, ec);
        if (ec || !seen.insert(real).second) return;
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            const std::string name = (rel.empty() ? "" : rel + "/") + it->path().filename().string();
            std::error_code kind;
            if (it->is_directory(kind))
                walk(it->path(), name);
            else if (it->is_regular_file(kind))
                files.push_back(name);
        }
    };
    walk(contentDir, "");
    std::sort(files.begin(), files.end());
    Fnv f;
    for (const std::string& rel : files) {
        f.text(rel);
        std::ifstream in(fs::path(contentDir) / rel, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        f.text(bytes);
    }
    return f.h;
}

uint64_t endStateHash(Session& session) {
    Fnv f;
    if (engine::World* w = session.worldOrNull()) {
        for (GameObject root : w->objects().roots()) hashObject(f, root);
        const auto& shared = session.registry().sharedState();
        if (shared.info) {
            void* self = shared.instance();
            for (const engine::FieldInfo& field : shared.info->fields) {
                f.text(field.name);
                f.text(engine::toString(field.get(self), field.enumNames));
            }
        }
    }
    for (const engine::PrefEntry& e : session.prefs().entries()) {
        f.text(e.key);
        if (e.isFloat())
            f.floats({std::get<float>(e.value)});
        else
            f.text(std::to_string(std::get<int>(e.value)));
    }
    return f.h;
}
}  // namespace patrol
