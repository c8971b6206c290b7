#include "engine/core/object_store.h"

#include <algorithm>
#include <atomic>
#include <glm/gtc/matrix_transform.hpp>
#include <new>
#include <utility>

#include "engine/core/behaviour_base.h"
#include "engine/core/object_internal.h"
#include "engine/core/object_store_internal.h"

namespace engine {

uint32_t nextGeneration() {
    static std::atomic<uint32_t> counter{0};
    uint32_t g = ++counter;
    if (g == 0) g = ++counter;  // wrapped after four billion allocations: skip the empty value
    return g;
}

ObjectStore* ObjectStore::current_ = nullptr;

namespace {
// Objects with this tag must stay out of byTag_: retag() and destroyNow() do not look for them
// there, so an entry would stay behind.
constexpr std::string_view kUntagged = "Untagged";

// A free slot's index (reusing freed ones first), with a fresh generation.
template <class Slots>
uint32_t allocateSlot(Slots& slots, std::vector<uint32_t>& freeList) {
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    // The new generation is what sets the slot's next user apart: an id made for the earlier one
    // has the same index but no longer matches.
    slots[index].generation = nextGeneration();
    return index;
}
}  // namespace

struct alignas(ObjectData) ObjectStore::ObjectPool::Storage {
    unsigned char bytes[sizeof(ObjectData)];
};

ObjectStore::ObjectPool::ObjectPool() = default;
ObjectStore::ObjectPool::~ObjectPool() = default;

#if defined(__SANITIZE_ADDRESS__)
// Each object its own allocation, so that a stale pointer into a destroyed one is caught.
ObjectData* ObjectStore::ObjectPool::make() {
    return new ObjectData();
}
void ObjectStore::ObjectPool::release(ObjectData* d) {
    delete d;
}
#else
ObjectData* ObjectStore::ObjectPool::make() {
    if (free_.empty()) {
        // Blocks double up to a few thousand objects, so a small world stays small.
        const size_t n = blocks_.empty() ? 64 : std::min<size_t>(4096, size_t{64} << blocks_.size());
        blocks_.push_back(std::make_unique<Storage[]>(n));
        Storage* block = blocks_.back().get();
        // Handed out from the block's start, so the objects of a scene lie in creation order.
        for (size_t i = n; i-- > 0;) free_.push_back(block + i);
    }
    Storage* at = free_.back();
    free_.pop_back();
    return new (at) ObjectData();
}

void ObjectStore::ObjectPool::release(ObjectData* d) {
    d->~ObjectData();
    free_.push_back(reinterpret_cast<Storage*>(d));
}
#endif

EnabledFlag& EnabledFlag::operator=(bool on) {
    if (on_ == on) return *this;
    on_ = on;
    if (ObjectStore* store = owner_.store()) StoreInternal::enabledChanged(*store, owner_);
    return *this;
}

ObjectStore::ObjectStore(const Registry& registry, DevLog& log) : registry_(registry), log_(log) {
    // Stores nest: the newest is the current one, and its destructor brings back the one before.
    // They have to be destroyed in reverse order of creation for that chain to hold.
    previous_ = current_;
    current_ = this;
}

ObjectStore::~ObjectStore() {
    // Per-run services first: they may still look at objects while they go.
    services_.clearLocals();
    // Objects die without hooks: nothing that observes them outlives the store's owner.
    watches_.clear();
    for (auto& k : kinds_) k.second.watchers.clear();
    for (auto& slot : objects_)
        if (ObjectData* d = std::exchange(slot.data, nullptr)) pool_.release(d);
    if (current_ == this) current_ = previous_;
}

ObjectStore& ObjectStore::current() {
    // The assertion stops a debug build at the spot; where assertions are compiled out, the throw
    // below takes its place.
    assert(current_ && "no world is running");
    if (!current_) throw MissingObject("no world is running");
    return *current_;
}

ObjectStore* ObjectStore::currentOrNull() {
    return current_;
}

// ---- objects ------------------------------------------------------------------------------------

GameObject ObjectStore::createObject(std::string name, GameObject parent) {
    uint32_t index = allocateSlot(objects_, freeObjects_);
    auto& slot = objects_[index];
    slot.data = pool_.make();
    slot.data->name = std::move(name);
    slot.data->order = nextOrder_++;
    GameObject o(SlotId{index, slot.generation});
    ++liveObjects_;
    indexAdd(byName_, slot.data->name, o);
    // New objects are untagged; the default tag is not indexed (see findAllWithTag).
    ObjectData* p = parent.empty() ? nullptr : data(parent.id());
    if (!p) {
        if (!parent.empty()) throw MissingObject("object was destroyed");
        roots_.push_back(o);
        return o;
    }
    // Straight under its parent: a new object has no children and no components to wake.
    slot.data->parent = parent;
    slot.data->activeInHierarchy = p->activeInHierarchy;
    p->children.push_back(o);
    return o;
}

Component& ObjectStore::addComponent(GameObject object, const TypeInfo& type) {
    assert(type.create && "type cannot be instantiated");
    ObjectData& d = ObjectInternal::data(object);
    std::unique_ptr<Component> c = type.create();
    uint32_t index = allocateSlot(components_, freeComponents_);
    auto& slot = components_[index];
    slot.ptr = c.get();
    c->owner_ = object;
    c->store_ = this;
    c->id_ = SlotId{index, slot.generation};
    c->type_ = &type;
    c->order_ = nextComponentOrder_++;
    if (type.isBehaviour) behaviourOrder_.push_back(c->id_);
    if (c->ticks()) tickers_.push_back(c->id_);
    kindOf(*c).ids.push_back(c->id_);
    pendingAwake_.push_back(c->id_);
    awakeDue_ = true;
    Component& ref = *c;
    d.components.push_back(std::move(c));
    return ref;
}

// The queued flag makes a second request for the same object do nothing, and a stale handle is
// ignored. The object stays fully usable until the queue is flushed.
void ObjectStore::destroy(GameObject object) {
    ObjectData* d = data(object.id());
    if (!d || d->destroyQueued) return;
    d->destroyQueued = true;
    destroyQueue_.push_back(object);
}

void ObjectStore::destroy(Component& component) {
    destroyComponentQueue_.push_back(component.id());
}

void ObjectStore::destroySceneObjects() {
    // In bulk: the roots list and the name and tag indexes are compacted once at the end instead of
    // searched per object, which would cost time quadratic in the scene's size. Until then a dead entry
    // may sit in an index; lookups skip it.
    std::vector<GameObject> doomed;
    // Asking the roots is enough: markPersistent() sets the flag on a root, and setParent() clears
    // it when an object gets a parent. The doomed ones are listed first because hooks run during
    // the destruction may change roots_.
    for (GameObject r : roots_)
        if (!data(r.id())->persistent) doomed.push_back(r);
    bulk_ = true;
    for (GameObject r : doomed)
        if (data(r.id())) destroyNow(r);
    bulk_ = false;
    auto dead = [&](GameObject o) { return data(o.id()) == nullptr; };
    std::erase_if(roots_, dead);
    for (NameIndex* idx : {&byName_, &byTag_})
        for (auto it = idx->begin(); it != idx->end();) {
            std::erase_if(it->second, dead);
            // erase() returns the next entry, so the iterator stays valid when a name or tag has
            // no objects left.
            it = it->second.empty() ? idx->erase(it) : std::next(it);
        }
}

void ObjectStore::indexAdd(NameIndex& idx, const std::string& key, GameObject o) {
    auto& list = idx[key];
    // Keep creation order: a renamed object may be older than the ones already listed.
    uint64_t order = data(o.id())->order;
    const ObjectData* last =
        list.empty() ? nullptr : data(list.back().id());  // null: dead, left by a bulk unload
    if (!last || last->order < order) {
        list.push_back(o);  // the usual case, a new object: no search (loading repeats names by the thousand)
        return;
    }
    auto it = std::find_if(list.begin(), list.end(), [&](GameObject x) {
        const ObjectData* xd = data(x.id());
        return xd && xd->order > order;
    });
    list.insert(it, o);
}

// The key has to be the one the object was listed under, which is why rename() and retag() call
// this before they overwrite the old value. An emptied list is dropped, so unused names do not
// pile up.
void ObjectStore::indexRemove(NameIndex& idx, const std::string& key, GameObject o) {
    auto it = idx.find(key);
    if (it == idx.end()) return;
    std::erase(it->second, o);
    if (it->second.empty()) idx.erase(it);
}

GameObject ObjectStore::firstActive(const NameIndex& idx, std::string_view key) const {
    auto it = idx.find(key);
    if (it == idx.end()) return {};
    for (GameObject o : it->second)
        if (const ObjectData* d = data(o.id()); d && d->activeInHierarchy) return o;
    return {};
}

// Returns an empty handle whose index is the number of a message in misses_, to be read by
// missNote() if the handle is used. Each distinct name or tag is noted once, so a lookup that
// fails in every frame adds one message, not one per frame; the first line answers an immediate
// repeat without searching the index.
GameObject ObjectStore::miss(char kind, std::string_view key) const {
    if (kind == lastMissKind_ && key == lastMiss_) return GameObject(SlotId{lastMissNote_, 0});
    MissIndex& index = kind == 't' ? missedTags_ : missedNames_;
    uint32_t note;
    if (auto it = index.find(key); it != index.end()) {
        note = it->second;
    } else {
        note = static_cast<uint32_t>(misses_.size());
        misses_.push_back(fmt::format("no active object {} \"{}\"", kind == 't' ? "tagged" : "named", key));
        index.emplace(std::string(key), note);
    }
    lastMiss_.assign(key);
    lastMissKind_ = kind;
    lastMissNote_ = note;
    return GameObject(SlotId{note, 0});
}

// The view points into misses_, so it should be copied before another failed lookup can extend
// that list, as GameObject::data() does.
std::string_view ObjectStore::missNote(SlotId id) const {
    return id.empty() && id.index < misses_.size() ? std::string_view(misses_[id.index]) : std::string_view();
}

GameObject ObjectStore::find(std::string_view name) const {
    GameObject o = firstActive(byName_, name);
    return o.empty() ? miss('n', name) : o;
}

// Inactive objects count here too, and a failure gives a plain empty handle without a note.
GameObject ObjectStore::findAny(std::string_view name) const {
    auto it = byName_.find(name);
    if (it != byName_.end())
        for (GameObject o : it->second)
            if (data(o.id())) return o;
    return {};
}

GameObject ObjectStore::findWithTag(std::string_view tag) const {
    GameObject o;
    if (tag == kUntagged) {
        auto all = findAllWithTag(tag);
        if (!all.empty()) o = all.front();
    } else {
        o = firstActive(byTag_, tag);
    }
    return o.empty() ? miss('t', tag) : o;
}

std::vector<GameObject> ObjectStore::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject> out;
    if (tag == kUntagged) {
        // Nearly every object carries the default tag, so it has no index list (which would make
        // destroying a scene quadratic); asking for it walks the objects instead.
        std::vector<std::pair<uint64_t, GameObject>> found;
        for (uint32_t i = 0; i < objects_.size(); ++i) {
            const auto& slot = objects_[i];
            if (slot.data && slot.data->tag == kUntagged && slot.data->activeInHierarchy)
                found.emplace_back(slot.data->order, GameObject(SlotId{i, slot.generation}));
        }
        // Slots are reused, so the walk meets objects in slot order: one created last may sit in
        // slot 0. Sorting restores creation order, as the indexed tags have it.
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& f : found) out.push_back(f.second);
        return out;
    }
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject o : it->second)
        if (const ObjectData* d = data(o.id()); d && d->activeInHierarchy) out.push_back(o);
    return out;
}

std::vector<GameObject> ObjectStore::roots() const {
    return roots_;
}

void ObjectStore::rename(GameObject object, std::string name) {
    ObjectData& d = ObjectInternal::data(object);
    indexRemove(byName_, d.name, object);
    d.name = std::move(name);
    indexAdd(byName_, d.name, object);
}

void ObjectStore::retag(GameObject object, std::string tag) {
    ObjectData& d = ObjectInternal::data(object);
    if (d.tag != kUntagged) indexRemove(byTag_, d.tag, object);
    d.tag = std::move(tag);
    if (d.tag != kUntagged) indexAdd(byTag_, d.tag, object);
}

void ObjectStore::setActive(GameObject object, bool active) {
    ObjectData& d = ObjectInternal::data(object);
    if (d.activeSelf == active) return;
    d.activeSelf = active;
    bool parentActive = d.parent.empty() || data(d.parent.id())->activeInHierarchy;
    std::vector<GameObject> woke;
    refreshActive(object, parentActive, woke);
    if (!woke.empty()) flushAwake();  // creation callbacks of behaviours never awoken, now
}

void ObjectStore::refreshActive(GameObject o, bool parentActive, std::vector<GameObject>& woke) {
    ObjectData& d = *data(o.id());
    bool now = parentActive && d.activeSelf;
    // Children only change if this object changed; nothing below moves.
    if (now == d.activeInHierarchy) return;
    d.activeInHierarchy = now;
    if (now) {
        woke.push_back(o);
        awakeDue_ = true;
    }
    // Counted by index because an onEnable or onDisable hook may add a component to this object,
    // which would invalidate iterators.
    for (size_t i = 0; i < d.components.size(); ++i) {
        Component& c = *d.components[i];
        // Components not yet awoken are left alone; they go live through awakeComponent(), so that
        // onEnable() cannot come before awake().
        if (c.awoken_) setLive(c, now && c.enabled);
    }
    for (GameObject c : d.children) refreshActive(c, now, woke);
}

void ObjectStore::setParent(GameObject object, GameObject parent) {
    ObjectData& d = ObjectInternal::data(object);
    if (d.parent == parent) return;
    for (GameObject p = parent; !p.empty(); p = data(p.id())->parent)
        if (p == object)
            throw MissingObject(fmt::format("cannot make \"{}\" a child of its own descendant", d.name));
    if (d.parent.empty())
        std::erase(roots_, object);
    else
        std::erase(data(d.parent.id())->children, object);
    d.parent = parent;
    ++hierarchyVersion_;
    if (parent.empty()) {
        roots_.push_back(object);
    } else {
        data(parent.id())->children.push_back(object);
        d.persistent = false;
    }
    StoreInternal::poseChanged(*this, d);
    std::vector<GameObject> woke;
    refreshActive(object, parent.empty() || data(parent.id())->activeInHierarchy, woke);
    if (!woke.empty()) flushAwake();
}

// Marks the whole tree through its root, since destroying or keeping a root decides for its
// descendants as well. The object must be alive.
void ObjectStore::markPersistent(GameObject object) {
    GameObject root = object;
    while (!data(root.id())->parent.empty()) root = data(root.id())->parent;
    data(root.id())->persistent = true;
}

void ObjectStore::invalidatePose(ObjectData& d) {
    // A world matrix that is already out of date has out-of-date children too (they were marked with
    // it) and a version newer than any reader saw, so the walk stops there.
    d.worldValid = false;
    ++d.poseVersion;
    for (GameObject c : d.children)
        if (ObjectData* cd = data(c.id())) StoreInternal::poseChanged(*this, *cd);
}

// Scale applies first, then rotation, then translation: with scale 2 and position (10, 0, 0), the
// point (1, 0, 0) lands on (12, 0, 0). The recursion brings the parents up to date along with the
// child, so a valid matrix does not sit below an invalid one; the early stop in invalidatePose()
// relies on that.
const glm::mat4& ObjectStore::worldMatrix(const ObjectData& d) const {
    if (d.worldValid) return d.world;
    glm::mat4 local = glm::translate(glm::mat4(1.f), d.localPosition) * glm::mat4_cast(d.localRotation) *
                      glm::scale(glm::mat4(1.f), d.localScale);
    const ObjectData* p = d.parent.empty() ? nullptr : data(d.parent.id());
    d.world = p ? worldMatrix(*p) * local : local;
    d.worldValid = true;
    return d.world;
}

// ---- lifecycle ----------------------------------------------------------------------------------

void ObjectStore::enabledChanged(Component& c) {
    // Before awake() the flag is merely stored, and awakeComponent() reads it later. The id check
    // covers components that are not in the store or have already been released.
    if (!c.awoken_ || !component(c.id_)) return;
    const ObjectData* d = data(c.owner_.id());
    setLive(c, c.enabled && d && d->activeInHierarchy);
}

void ObjectStore::setLive(Component& c, bool live) {
    if (c.live_ == live) return;
    c.live_ = live;
    // Copied because the hook may destroy the component, after which c can no longer be read. The
    // new state is set before the hook, so a nested call with the same value does nothing.
    SlotId id = c.id_;
    if (live) {
        guarded(c, "onEnable", [&] { c.onEnable(); });
        if (!component(id)) return;
        for (ComponentObserver* o : std::vector(watchersOf(c))) o->enabled(c);
    } else {
        guarded(c, "onDisable", [&] { c.onDisable(); });
        if (!component(id)) return;
        for (ComponentObserver* o : std::vector(watchersOf(c))) o->disabled(c);
    }
}

void ObjectStore::awakeComponent(Component& c) {
    if (c.awoken_) return;
    // Set before the call, so that a flush started from inside awake() cannot awake the component
    // twice.
    c.awoken_ = true;
    SlotId id = c.id_;
    guarded(c, "awake", [&] { c.awake(); });
    if (!component(id)) return;
    for (ComponentObserver* o : std::vector(watchersOf(c))) o->joined(c);
    // Read again after the hooks: awake() may have switched off the component or its object, and
    // then onEnable() is not due. The observers have heard joined() by now, so enabled() follows
    // it.
    const ObjectData* d = data(c.owner_.id());
    if (component(id) && d && d->activeInHierarchy && c.enabled) setLive(c, true);
}

void ObjectStore::flushAwake() {
    // Creation callbacks may add components or activate objects; keep going until none is ready. The
    // components waiting on inactive objects (whole levels of a scene) are looked at again only once a
    // component was added or an object became active.
    while (awakeDue_) {
        // Cleared before the pass, so an add or activation made by a callback sets it again and
        // causes another round.
        awakeDue_ = false;
        std::vector<SlotId> ready, waiting;
        for (SlotId id : pendingAwake_) {
            Component* c = component(id);
            if (!c) continue;
            (data(c->owner_.id())->activeInHierarchy ? ready : waiting).push_back(id);
        }
        // The waiting list is put back before the first callback, so components added during
        // awake() are appended to it and not overwritten.
        pendingAwake_ = std::move(waiting);
        for (SlotId id : ready)
            if (Component* c = component(id)) awakeComponent(*c);
    }
}

void ObjectStore::releaseComponent(Component& c) {
    // Hooks first, while the component and its object are still whole.
    if (c.awoken_) {
        // A component that was never awoken skips this block and gets neither onDisable() nor
        // onDestroy().
        setLive(c, false);
        guarded(c, "onDestroy", [&] { c.onDestroy(); });
        for (ComponentObserver* o : std::vector(watchersOf(c))) o->left(c);
    }
    auto& slot = components_[c.id_.index];
    // From here on its ids are stale, though the component itself lives until its owner lets go of
    // it. The order lists still hold the dead id; compactPending_ asks flushDestroys() to sweep
    // them.
    slot.ptr = nullptr;
    slot.generation = 0;
    freeComponents_.push_back(c.id_.index);
    compactPending_ = true;
}

void ObjectStore::destroyNow(GameObject o, bool detach) {
    ObjectData* d = data(o.id());
    if (!d) return;
    // Children go with their parent, which is not asked to let go of them one by one.
    for (GameObject c : std::vector<GameObject>(d->children)) destroyNow(c, false);
    d = data(o.id());
    if (!d) return;  // a hook destroyed it at once
    for (size_t i = 0; i < d->components.size(); ++i)
        if (component(d->components[i]->id_)) releaseComponent(*d->components[i]);
    if (detach && !bulk_) {
        if (d->parent.empty())
            std::erase(roots_, o);
        else if (ObjectData* p = data(d->parent.id()))
            std::erase(p->children, o);
    }
    if (!bulk_) {
        indexRemove(byName_, d->name, o);
        if (d->tag != kUntagged) indexRemove(byTag_, d->tag, o);
    }
    auto& slot = objects_[o.id().index];
    ObjectData* doomed = std::exchange(slot.data, nullptr);  // components die after their slots are cleared
    slot.generation = 0;
    freeObjects_.push_back(o.id().index);
    --liveObjects_;
    pool_.release(doomed);
}

void ObjectStore::destroyComponentNow(Component& c) {
    ObjectData* d = data(c.owner_.id());
    // The hooks need the component whole, so it is released first. The erase below then deletes
    // it, and c must not be used after that.
    releaseComponent(c);
    if (d) std::erase_if(d->components, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void ObjectStore::flushDestroys() {
    // A hook may queue further destroys, so this repeats until both queues are empty. Each batch
    // is moved out first, which lets hooks append to the queues without disturbing the loop over
    // it.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (SlotId id : comps)
            if (Component* c = component(id)) destroyComponentNow(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject o : objs) destroyNow(o);
    }
    if (!compactPending_) return;
    compactPending_ = false;
    auto dead = [&](SlotId id) { return component(id) == nullptr; };
    std::erase_if(behaviourOrder_, dead);
    std::erase_if(tickers_, dead);
    std::erase_if(pendingAwake_, dead);
    for (auto& k : kinds_) std::erase_if(k.second.ids, dead);
}

// ---- components by kind -------------------------------------------------------------------------

ObjectStore::KindList& ObjectStore::kindOf(const Component& c) const {
    // Components come in runs of one type (a scene's renderers, a car's wheels): the last list asked
    // for is kept. The map's entries never move and are never erased.
    if (c.type_ == lastKindType_) return *lastKind_;
    auto [kind, fresh] = kinds_.try_emplace(c.type_);
    if (fresh) kindOrder_.push_back(&kind->second);
    lastKindType_ = c.type_;
    lastKind_ = &kind->second;
    return kind->second;
}

// The observers of a type are worked out once and cached, taking one component to stand for all of
// its type. Adding or removing a watch voids the cache, and the next call refills the list in
// place; callers copy it before calling observers, who may cause just that.
const std::vector<ComponentObserver*>& ObjectStore::watchersOf(const Component& c) const {
    KindList& k = kindOf(c);
    if (!k.watchersValid) {
        k.watchers.clear();
        for (const Watch& w : watches_)
            if (w.matches(c)) k.watchers.push_back(w.observer);
        k.watchersValid = true;
    }
    return k.watchers;
}

void ObjectStore::addWatch(ComponentObserver& o, std::function<bool(const Component&)> matches) {
    watches_.push_back(Watch{&o, std::move(matches)});
    for (auto& k : kinds_) k.second.watchersValid = false;
}

void ObjectStore::unobserve(ComponentObserver& o) {
    std::erase_if(watches_, [&](const Watch& w) { return w.observer == &o; });
    for (auto& k : kinds_) k.second.watchersValid = false;
}

// Numbers run upwards from 0 without gaps, so collect() can use them as indexes into kindQueries_.
size_t newKindNumber() {
    static std::atomic<size_t> next{0};
    return next++;
}

// Answers are remembered per kind number, so a number must always come with the same isA test.
std::vector<Component*> ObjectStore::collect(size_t kind, bool (*isA)(const Component&)) const {
    // Each type is asked once whether it is of the kind, through its first live component (every
    // component of one type is the same class); a type with none yet is asked again next time.
    if (kind >= kindQueries_.size()) kindQueries_.resize(kind + 1);
    KindQuery& q = kindQueries_[kind];
    // seen marks how far kindOrder_ has been read, so only types added since the last query join
    // the undecided ones.
    for (; q.seen < kindOrder_.size(); ++q.seen) q.undecided.push_back(kindOrder_[q.seen]);
    std::erase_if(q.undecided, [&](KindList* k) {
        for (SlotId id : k->ids)
            if (Component* first = component(id)) {
                if (isA(*first)) q.matching.push_back(k);
                // Once a live component has been asked, the type leaves the undecided list
                // whatever the answer.
                return true;
            }
        return false;
    });
    std::vector<Component*> out;
    int lists = 0;
    for (const KindList* k : q.matching) {
        const size_t before = out.size();
        for (SlotId id : k->ids)
            if (Component* c = component(id)) out.push_back(c);
        if (out.size() > before) ++lists;
    }
    // Each list is already in creation order. Only a mix needs sorting: orders 1 and 4 from one
    // type and 2 from another become 1, 2, 4.
    if (lists > 1)
        std::sort(out.begin(), out.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
    return out;
}

// ---- calling behaviours -------------------------------------------------------------------------

void ObjectStore::reportFault(const Component& c, std::string_view callback, std::string_view what) {
    const ObjectData* d = data(c.owner_.id());
    log().fault(fmt::format("{}: {}.{}: {}", d ? d->name : std::string("(destroyed)"), c.typeInfo().name,
                            callback, what));
}

bool ObjectStore::callOperation(Component& b, std::string_view op, const Value* arg,
                                std::string_view callback) {
    const OpInfo* info = b.typeInfo().op(op);
    if (!info) return false;
    guarded(b, callback, [&] {
        if (info->arg != ValueKind::None && !arg)
            throw MissingObject(fmt::format("operation {} needs an argument", op));
        info->call(&b, arg);
    });
    return true;
}

int ObjectStore::sendMessage(GameObject target, std::string_view op, const Value* arg) {
    ObjectData* d = data(target.id());
    if (!d || !d->activeInHierarchy) return 0;
    // Receivers are gathered first because an operation may add or destroy components. The enabled
    // flag is not looked at, and a stale or inactive target has none and returns 0.
    std::vector<SlotId> receivers;
    for (auto& c : d->components)
        if (c->type_->isBehaviour && c->type_->op(op)) receivers.push_back(c->id_);
    int n = 0;
    for (SlotId id : receivers)
        if (Component* c = component(id)) n += callOperation(*c, op, arg, op) ? 1 : 0;
    return n;
}

std::vector<BehaviourBase*> ObjectStore::behaviours() const {
    std::vector<BehaviourBase*> out;
    for (SlotId id : behaviourOrder_)
        if (Component* c = component(id)) out.push_back(static_cast<BehaviourBase*>(c));
    return out;
}

}  // namespace engine
