/*
 * Owns the game objects and components of a running world and drives them frame by frame. Both
 * live in slot tables and are reached by an index plus a generation, so an id kept after its
 * target is gone resolves to null instead of to whatever reuses the slot. New components wait in
 * pendingAwake_ until their object is active, then go through awake, start and update. The destroy
 * calls only queue, and flushDestroys does the removal late in the frame. Callbacks can change the
 * world, so loops around them hold ids or indices and look each component up again.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>

#include "engine/audio/listener.h"
#include "engine/kits/analytics/analytics.h"
#include "engine/platform/app_settings.h"
#include "engine/physics/physics.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"

namespace engine {

// One counter serves all slots of all worlds, so a reused slot does not repeat its earlier
// generation short of a wrap. Zero is kept for freed slots.
uint32_t nextGeneration() {
    static std::atomic<uint32_t> counter{0};
    uint32_t g = ++counter;
    if (g == 0) g = ++counter;  // wrapped after four billion allocations: skip the empty value
    return g;
}

World* World::current_ = nullptr;

namespace {
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

World::World(WorldServices services) : services_(std::move(services)) {
    // Worlds may nest: the one replaced here is put back by the destructor.
    previous_ = current_;
    current_ = this;
    // Modules are made after the world is current: they may look at it.
    scheduler_ = std::make_unique<Scheduler>(*this);
    tweens_ = std::make_unique<TweenSystem>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    device_ = std::make_unique<Device>();
    random_ = std::make_unique<Random>();
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<Physics>(*this);
    listener_ = std::make_unique<AudioListener>();
    // An instance is made only when the services did not bring one.
    if (!services_.analytics) ownAnalytics_ = std::make_unique<Analytics>();
}

World::~World() {
    // Scheduled work and tweens refer to objects; drop them first, then every object.
    scheduler_.reset();
    tweens_.reset();
    // Done while this world is still current, so destructors of components can still reach it
    // through current().
    for (auto& slot : objects_) slot.data.reset();
    runLocals_.clear();
    // If a newer world has become current meanwhile, it is left in place.
    if (current_ == this) current_ = previous_;
}

const AppSettings& World::settings() const {
    static const AppSettings none;
    // Without settings in the services, callers get a shared default-constructed record, so the
    // reference is valid either way.
    return services_.settings ? *services_.settings : none;
}

World& World::current() {
    assert(current_ && "no world is running");
    // With asserts compiled out, the missing world still surfaces as an exception.
    if (!current_) throw MissingObject("no world is running");
    return *current_;
}

World* World::currentOrNull() { return current_; }

// ---- objects ------------------------------------------------------------------------------------

namespace {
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
    // The fresh generation cuts off old ids. If an id says slot 3, generation 41, and the slot is
    // reused with generation 57, data() returns nullptr for the old id.
    slots[index].generation = nextGeneration();
    return index;
}
}  // namespace

GameObject World::createObject(std::string name, GameObject parent) {
    uint32_t index = allocateSlot(objects_, freeObjects_);
    // The slot is looked up after the allocation, which can grow the table.
    auto& slot = objects_[index];
    slot.data = std::make_unique<ObjectData>();
    slot.data->name = std::move(name);
    // Slots are reused, so an index says nothing about age. This rising number is what the name
    // and tag lists sort by.
    slot.data->order = nextOrder_++;
    GameObject o(SlotId{index, slot.generation});
    ++liveObjects_;
    // indexAdd reads the order through the object's id, so the slot's data must be in place by
    // now.
    indexAdd(byName_, slot.data->name, o);
    // New objects are untagged; the default tag is not indexed (see findAllWithTag).
    roots_.push_back(o);
    // Every object begins as a root. setParent then takes it out of roots_ and may change its
    // active state.
    if (!parent.empty()) setParent(o, parent);
    return o;
}

Component& World::addComponent(GameObject object, const TypeInfo& type) {
    assert(type.create && "type cannot be instantiated");
    ObjectData& d = object.data();
    // Created before a slot is taken, so a constructor that throws leaves the tables untouched.
    // The owner, id and type are set only afterwards and are not available inside the constructor.
    std::unique_ptr<Component> c = type.create();
    uint32_t index = allocateSlot(components_, freeComponents_);
    auto& slot = components_[index];
    slot.ptr = c.get();
    c->owner_ = object;
    c->id_ = SlotId{index, slot.generation};
    c->type_ = &type;
    if (type.isBehaviour) behaviourOrder_.push_back(c->id_);
    if (c->ticks()) tickers_.push_back(c->id_);
    // awake does not run here. The component waits for the next flushAwake that finds its object
    // active.
    pendingAwake_.push_back(c->id_);
    Component& ref = *c;
    d.components.push_back(std::move(c));
    return ref;
}

void World::destroy(GameObject object) {
    ObjectData* d = data(object.id());
    // A stale id or a second request does nothing. The object stays findable and keeps running
    // until flushDestroys.
    if (!d || d->destroyQueued) return;
    d->destroyQueued = true;
    destroyQueue_.push_back(object);
}

// Queues the id rather than the pointer, so a repeated request finds nothing the second time and
// is skipped.
void World::destroy(Component& component) { destroyComponentQueue_.push_back(component.id()); }

// Works at once, without the queue. Only roots are tested for persistence, because markPersistent
// puts the flag on the root and a whole tree stays or goes together.
void World::destroySceneObjects() {
    std::vector<GameObject> doomed;
    for (GameObject r : roots_)
        if (!data(r.id())->persistent) doomed.push_back(r);
    // The doomed roots were collected first because destroyNow erases from roots_. The lookup
    // skips one that an earlier destruction already took away.
    for (GameObject r : doomed)
        if (data(r.id())) destroyNow(r);
}

ObjectData* World::data(SlotId id) {
    if (id.index >= objects_.size()) return nullptr;
    auto& s = objects_[id.index];
    return (s.generation == id.generation && s.data) ? s.data.get() : nullptr;
}

const ObjectData* World::data(SlotId id) const { return const_cast<World*>(this)->data(id); }

Component* World::component(SlotId id) const {
    if (id.index >= components_.size()) return nullptr;
    auto& s = components_[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
}

void World::indexAdd(NameIndex& idx, const std::string& key, GameObject o) {
    auto& list = idx[key];
    // Keep creation order: a renamed object may be older than the ones already listed.
    uint64_t order = data(o.id())->order;
    if (list.empty() || data(list.back().id())->order < order) {
        list.push_back(o);  // the usual case, a new object: no search (loading repeats names by the thousand)
        return;
    }
    // Inserts before the first younger object: with orders 2 and 7 listed, order 5 lands between
    // them.
    auto it = std::find_if(list.begin(), list.end(), [&](GameObject x) { return data(x.id())->order > order; });
    list.insert(it, o);
}

void World::indexRemove(NameIndex& idx, const std::string& key, GameObject o) {
    auto it = idx.find(key);
    if (it == idx.end()) return;
    std::erase(it->second, o);
    // Dropping empty lists is what lets findAny call front() without a test.
    if (it->second.empty()) idx.erase(it);
}

// The lists are in creation order, so this yields the oldest object active in the hierarchy, or an
// empty handle.
GameObject World::firstActive(const NameIndex& idx, std::string_view key) const {
    auto it = idx.find(key);
    if (it == idx.end()) return {};
    for (GameObject o : it->second)
        if (data(o.id())->activeInHierarchy) return o;
    return {};
}

GameObject World::find(std::string_view name) const { return firstActive(byName_, name); }

// Unlike find, this also returns inactive objects.
GameObject World::findAny(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? GameObject{} : it->second.front();
}

GameObject World::findWithTag(std::string_view tag) const {
    if (tag == kUntagged) {
        auto all = findAllWithTag(tag);
        return all.empty() ? GameObject{} : all.front();
    }
    return firstActive(byTag_, tag);
}

std::vector<GameObject> World::findAllWithTag(std::string_view tag) const {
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
        // The walk visits slots in index order, which reuse has detached from age, so creation
        // order is restored here.
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& f : found) out.push_back(f.second);
        return out;
    }
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject o : it->second)
        if (data(o.id())->activeInHierarchy) out.push_back(o);
    return out;
}

std::vector<GameObject> World::roots() const { return roots_; }

void World::rename(GameObject object, std::string name) {
    ObjectData& d = object.data();
    // Removal needs the old name as its key, so it comes before the assignment.
    indexRemove(byName_, d.name, object);
    d.name = std::move(name);
    indexAdd(byName_, d.name, object);
}

void World::retag(GameObject object, std::string tag) {
    ObjectData& d = object.data();
    if (d.tag != kUntagged) indexRemove(byTag_, d.tag, object);
    d.tag = std::move(tag);
    if (d.tag != kUntagged) indexAdd(byTag_, d.tag, object);
}

void World::setActive(GameObject object, bool active) {
    ObjectData& d = object.data();
    if (d.activeSelf == active) return;
    d.activeSelf = active;
    // An object under an inactive parent stays inactive in the hierarchy even when its own flag is
    // set. It wakes once the parent does.
    bool parentActive = d.parent.empty() || data(d.parent.id())->activeInHierarchy;
    std::vector<GameObject> woke;
    refreshActive(object, parentActive, woke);
    if (!woke.empty()) flushAwake();  // creation callbacks of behaviours never awoken, now
}

void World::refreshActive(GameObject o, bool parentActive, std::vector<GameObject>& woke) {
    ObjectData& d = *data(o.id());
    // When a parent wakes, a child with its own flag off computes false, which it already was, and
    // its whole subtree is skipped.
    bool now = parentActive && d.activeSelf;
    if (now == d.activeInHierarchy) {
        // Children only change if this object changed; nothing below moves.
        return;
    }
    d.activeInHierarchy = now;
    if (now) woke.push_back(o);
    for (GameObject c : d.children) refreshActive(c, now, woke);
}

void World::setParent(GameObject object, GameObject parent) {
    ObjectData& d = object.data();
    if (d.parent == parent) return;
    // Climbs from the new parent to the root. Meeting the object itself means a cycle, which would
    // make walks such as markPersistent endless. Passing the object as its own parent is caught
    // too, and nothing has changed yet when this throws.
    for (GameObject p = parent; !p.empty(); p = data(p.id())->parent)
        if (p == object) throw MissingObject(fmt::format("cannot make \"{}\" a child of its own descendant", d.name));
    if (d.parent.empty())
        std::erase(roots_, object);
    else
        std::erase(data(d.parent.id())->children, object);
    d.parent = parent;
    if (parent.empty()) {
        roots_.push_back(object);
    } else {
        data(parent.id())->children.push_back(object);
        // Persistence belongs to roots, so an object that becomes a child gives up its own flag
        // and follows its new root.
        d.persistent = false;
    }
    std::vector<GameObject> woke;
    refreshActive(object, parent.empty() || data(parent.id())->activeInHierarchy, woke);
    if (!woke.empty()) flushAwake();
}

void World::markPersistent(GameObject object) {
    // Marking a child keeps its whole tree, since the flag goes on the topmost ancestor.
    GameObject root = object;
    while (!data(root.id())->parent.empty()) root = data(root.id())->parent;
    data(root.id())->persistent = true;
}

void World::destroyNow(GameObject o) {
    ObjectData* d = data(o.id());
    if (!d) return;
    // Iterates over a copy because each call erases the child from d->children.
    for (GameObject c : std::vector<GameObject>(d->children)) destroyNow(c);
    for (auto& c : d->components) {
        auto& slot = components_[c->id_.index];
        // With the pointer cleared and the generation zero, ids of these components stop resolving
        // before any destructor runs.
        slot.ptr = nullptr;
        slot.generation = 0;
        freeComponents_.push_back(c->id_.index);
    }
    if (d->parent.empty())
        std::erase(roots_, o);
    else if (ObjectData* p = data(d->parent.id()))
        std::erase(p->children, o);
    // The lookups dereference every listed object without a null check, so a dead one must not
    // stay in an index.
    indexRemove(byName_, d->name, o);
    if (d->tag != kUntagged) indexRemove(byTag_, d->tag, o);
    auto& slot = objects_[o.id().index];
    auto doomed = std::move(slot.data);  // components die after their slots are cleared
    slot.generation = 0;
    freeObjects_.push_back(o.id().index);
    --liveObjects_;
    // The destructors run last, when lists, indexes and slots no longer mention the object.
    doomed.reset();
}

void World::destroyComponentNow(Component& c) {
    ObjectData* d = data(c.owner_.id());
    auto& slot = components_[c.id_.index];
    slot.ptr = nullptr;
    slot.generation = 0;
    freeComponents_.push_back(c.id_.index);
    // Erasing the owning pointer deletes the component, so c must not be used after this.
    if (d) std::erase_if(d->components, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void World::flushDestroys() {
    // Destructors may queue more work. Each round moves the queues into locals, new requests
    // collect in the members, and the loop ends when both are empty.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (SlotId id : comps)
            if (Component* c = component(id)) destroyComponentNow(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject o : objs) destroyNow(o);
    }
    // The order lists may hold dead ids until this point, so they are pruned in one pass each
    // instead of at every removal.
    auto dead = [&](SlotId id) { return component(id) == nullptr; };
    std::erase_if(behaviourOrder_, dead);
    std::erase_if(tickers_, dead);
    std::erase_if(pendingAwake_, dead);
}

// ---- calling behaviours -------------------------------------------------------------------------

void World::reportFault(const Component& c, std::string_view callback, std::string_view what) {
    const ObjectData* d = data(c.owner_.id());
    log().fault(fmt::format("{}: {}.{}: {}", d ? d->name : std::string("(destroyed)"), c.typeInfo().name,
                            callback, what));
}

bool World::callOperation(Behaviour& b, std::string_view op, const Value* arg, std::string_view callback) {
    // The result only says whether the operation exists: a missing argument or a failure inside it
    // still returns true.
    const OpInfo* info = b.typeInfo().op(op);
    if (!info) return false;
    SlotId id = b.id();
    guarded(b, callback, [&] {
        if (info->arg != ValueKind::None && !arg) throw MissingObject(fmt::format("operation {} needs an argument", op));
        info->call(&b, arg);
    });
    (void)id;
    return true;
}

int World::sendMessage(GameObject target, std::string_view op, const Value* arg) {
    ObjectData* d = data(target.id());
    if (!d || !d->activeInHierarchy) return 0;
    // Ids are gathered before any call because an operation may add or remove components. Each one
    // is looked up again, and only those reached count.
    std::vector<SlotId> receivers;
    for (auto& c : d->components)
        if (c->type_->isBehaviour && c->type_->op(op)) receivers.push_back(c->id_);
    int n = 0;
    for (SlotId id : receivers)
        if (Component* c = component(id)) n += callOperation(static_cast<Behaviour&>(*c), op, arg, op) ? 1 : 0;
    return n;
}

std::vector<Behaviour*> World::behaviours() const {
    std::vector<Behaviour*> out;
    for (SlotId id : behaviourOrder_)
        if (Component* c = component(id)) out.push_back(static_cast<Behaviour*>(c));
    return out;
}

// ---- frame --------------------------------------------------------------------------------------

void World::awakeComponent(Component& c) {
    if (c.awoken_) return;
    // Set before the call, since awake may activate objects and so re-enter flushAwake.
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
}

void World::flushAwake() {
    // Creation callbacks may add components or activate objects; keep going until none is ready.
    for (bool progress = true; progress;) {
        progress = false;
        std::vector<SlotId> ready, waiting;
        for (SlotId id : pendingAwake_) {
            Component* c = component(id);
            if (!c) continue;
            (data(c->owner_.id())->activeInHierarchy ? ready : waiting).push_back(id);
        }
        // Stored before the callbacks run, so components they add join this list and are seen by
        // the next pass. Those on inactive objects stay waiting and do not count as progress.
        pendingAwake_ = std::move(waiting);
        for (SlotId id : ready)
            if (Component* c = component(id)) {
                awakeComponent(*c);
                progress = true;
            }
    }
}

void World::runStarts() {
    flushAwake();
    // The count is fixed up front: behaviours added by a start callback wait for the next frame.
    // Indexing stays valid while the list grows.
    const size_t n = behaviourOrder_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = component(behaviourOrder_[i]);
        // Disabled or inactive behaviours are passed over without being marked, so they start in a
        // later frame once ready.
        if (!c || c->started_ || !c->awoken_ || !c->enabled) continue;
        if (!data(c->owner_.id())->activeInHierarchy) continue;
        c->started_ = true;
        auto* b = static_cast<Behaviour*>(c);
        guarded(*b, "start", [&] { b->start(); });
    }
}

void World::runUpdates() {
    const size_t n = behaviourOrder_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = component(behaviourOrder_[i]);
        // runStarts comes earlier in the frame, so a behaviour gets its first update in the same
        // frame as its start.
        if (!c || !c->started_ || !c->enabled) continue;
        if (!data(c->owner_.id())->activeInHierarchy) continue;
        auto* b = static_cast<Behaviour*>(c);
        guarded(*b, "update", [&] { b->update(); });
    }
}

void World::tickComponents() {
    const size_t n = tickers_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = component(tickers_[i])) c->tick(*this);
}

void World::frame() { frame(clock_.frameStep()); }

void World::frame(double unscaledDelta) {
    clock_.beginFrame(unscaledDelta);
    input_->beginFrame();
    runStarts();
    physicsAccumulator_ += clock_.deltaTime();
    const double step = clock_.fixedDeltaTime();
    // Physics advances in whole fixed steps and carries the rest over. With a step of 0.02, a
    // delta of 0.05 runs two steps and keeps 0.01. The next 0.05 makes 0.06 and runs three. The
    // 1e-9 stops rounding from delaying a step that is due.
    while (physicsAccumulator_ + 1e-9 >= step) {
        physicsAccumulator_ -= step;
        physics_->step();
    }
    runUpdates();
    scheduler_->runDue();
    tweens_->update();
    tickComponents();
    // Removals queued this frame finish before a pending scene load begins. The second flush
    // clears what the load itself queued and prunes the order lists again.
    flushDestroys();
    scenes_->flushPendingLoad();
    flushDestroys();
}

}  // namespace engine
