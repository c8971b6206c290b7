/*
 * Turns a scene's authored mistakes into a list of readable breaks instead of stopping at the
 * first one. checkContent reads the build table, fills a separate store from each scene and hands
 * it to checkWorld, which walks the behaviours for references and looked-up names, then the object
 * tree for component values. Each finding is stored as plain strings, so the list stays usable
 * after the store it came from is destroyed. ContractBreak::text later formats one finding by its
 * kind.
 */
#include "engine/scene/contract.h"

#include <fmt/format.h>

#include "engine/core/behaviour_base.h"
#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/scene/loader.h"

namespace engine {

// The switch has no default; the return after it covers a kind outside the enumerators by giving
// the bare message.
std::string ContractBreak::text() const {
    switch (kind) {
        case Kind::SceneLoad:
            return fmt::format("{}: {}", file, message);
        case Kind::Reference:
        case Kind::Value:
            return fmt::format("{}: {}: {}.{}: {}", file, object, behaviour, what, message);
        case Kind::LookedUpName:
            return fmt::format("{}: {}: {} finds \"{}\": {}", file, object, behaviour, what, message);
    }
    return message;
}

namespace {

// Climbs from the object to its root, putting each parent's name in front: a Button in a Panel in
// a Canvas goes "Button", "Panel/Button", "Canvas/Panel/Button". An object without data yields an
// empty path.
std::string pathOf(const ObjectStore& world, GameObject o) {
    std::string path;
    for (const ObjectData* d = StoreInternal::data(world, o.id()); d;
         d = d->parent.empty() ? nullptr : StoreInternal::data(world, d->parent.id()))
        path = path.empty() ? d->name : d->name + "/" + path;
    return path;
}

// Appends to the caller's list, an object's own components first and then its children, recursing
// to the full depth of the hierarchy.
void checkValues(const ObjectStore& world, GameObject o, const std::string& file,
                 std::vector<ContractBreak>& breaks) {
    for (const Component* c : o.components())
        if (const auto& rule = c->typeInfo().checkValues)
            for (auto& [field, message] : rule(*c))
                breaks.push_back(ContractBreak{ContractBreak::Kind::Value, file, pathOf(world, o),
                                               c->typeInfo().name, field, message});
    for (GameObject child : o.children()) checkValues(world, child, file, breaks);
}

// Falls back to a generic phrase when the registry does not know the required type, so the message
// still reads as a sentence.
std::string requiredName(const ObjectStore& world, const FieldInfo& f) {
    const TypeInfo* t = world.registry().find(f.requiredComponent);
    return t ? t->name : std::string("the required component");
}

}  // namespace

std::vector<ContractBreak> checkWorld(const ObjectStore& world, const std::string& file) {
    std::vector<ContractBreak> breaks;
    for (BehaviourBase* b : world.behaviours()) {
        const TypeInfo& type = b->typeInfo();
        std::string object = pathOf(world, b->gameObject());
        auto brk = [&](ContractBreak::Kind kind, const std::string& what, std::string message) {
            breaks.push_back(ContractBreak{kind, file, object, type.name, what, std::move(message)});
        };
        // Why an entry is no good, or "" when it is.
        auto entryFault = [&](const FieldInfo& f, GameObject o) -> std::string {
            // The order matters: an empty handle is told apart from a destroyed object, and the
            // component test runs only once the object is known to have data.
            if (o.empty()) return "not filled";
            if (!StoreInternal::data(world, o.id())) return "points at a destroyed object";
            if (f.hasRequiredComponent && !f.hasRequiredComponent(o))
                return fmt::format("points at \"{}\", which has no {}", pathOf(world, o),
                                   requiredName(world, f));
            return "";
        };
        for (const FieldInfo& f : type.fields) {
            // A field without a getter cannot be read, so it is passed over.
            if (!f.isReference() || !f.get) continue;
            Value v = f.get(static_cast<const void*>(b));
            const std::string fix =
                f.hasRequiredComponent
                    ? fmt::format("point it at an object with a {}", requiredName(world, f))
                    : std::string("set it to \"#id\" of an object in the scene");
            if (f.kind == ValueKind::Object) {
                // Being optional excuses only an empty field; one that points at a destroyed
                // object or lacks the required component is still reported.
                if (f.optional && std::get<GameObject>(v.data).empty()) continue;
                std::string fault = entryFault(f, std::get<GameObject>(v.data));
                if (!fault.empty())
                    brk(ContractBreak::Kind::Reference, f.name, fmt::format("reference {}; {}", fault, fix));
                continue;
            }
            const auto& list = std::get<std::vector<GameObject>>(v.data);
            // Count and entries are judged separately. With a minimum of 3 and two entries, the
            // second empty, the field gets "has 2 entries, needs at least 3" and its [1] gets
            // "entry not filled".
            if (list.size() < f.minCount)
                brk(ContractBreak::Kind::Reference, f.name,
                    fmt::format("has {} entries, needs at least {}", list.size(), f.minCount));
            for (size_t k = 0; k < list.size(); ++k) {
                std::string fault = entryFault(f, list[k]);
                if (!fault.empty())
                    brk(ContractBreak::Kind::Reference, fmt::format("{}[{}]", f.name, k),
                        fmt::format("entry {}; {}", fault, fix));
            }
        }
        for (const std::string& name : type.finds) {
            // The second, wider search only picks the message: an inactive object needs
            // activating, a missing one needs adding.
            if (!world.find(name).empty()) continue;
            if (!world.findAny(name).empty())
                brk(ContractBreak::Kind::LookedUpName, name,
                    "the object is in the scene but inactive at load; make it and its parents active");
            else
                brk(ContractBreak::Kind::LookedUpName, name, "no object has that name in the scene; add one");
        }
        // Being inactive is accepted for these names; only absence is a break.
        for (const std::string& name : type.findsOnceShown)
            if (world.findAny(name).empty())
                brk(ContractBreak::Kind::LookedUpName, name, "no object has that name in the scene; add one");
    }
    for (GameObject root : world.roots()) checkValues(world, root, file, breaks);
    return breaks;
}

std::vector<ContractBreak> checkContent(const std::string& contentDir, const Registry& registry,
                                        DevLog& log) {
    std::vector<ContractBreak> breaks;
    LoadError error;
    auto table = readBuildTable(contentDir, error);
    if (!table) {
        breaks.push_back(
            ContractBreak{ContractBreak::Kind::SceneLoad, error.file, "", "", "",
                          error.pointer.empty() ? error.message : error.pointer + ": " + error.message});
        return breaks;
    }
    for (size_t i = 0; i < table->scenes.size(); ++i) {
        std::string file = contentPath(contentDir, table->scenes[i]);
        // Constructed inside the loop so that one scene's objects cannot satisfy another scene's
        // lookups.
        ObjectStore world(registry, log);  // objects only: nothing runs, nothing is stored
        auto def = parseSceneFile(file, registry, contentDir, error);
        if (!def) {
            // The scene number is its zero-based place in the build table. The loop goes on, so
            // one broken scene does not hide breaks in the later ones.
            breaks.push_back(ContractBreak{ContractBreak::Kind::SceneLoad, file, "", "", "",
                                           fmt::format("scene {} does not load: {}", i, error.text())});
            continue;
        }
        instantiate(world, *def);
        auto found = checkWorld(world, file);
        breaks.insert(breaks.end(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    }
    return breaks;
}

}  // namespace engine
