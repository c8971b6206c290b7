#include "engine/runtime/world.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/audio/listener.h"
#include "engine/core/behaviour_base.h"
#include "engine/core/object_store_internal.h"
#include "engine/physics/physics.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/controls.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/input_backend.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"

namespace engine {

World* World::current_ = nullptr;

namespace {
// The player hears from where he looks: the live camera drawn last (highest depth, the newest on ties),
// leaving out the camera that draws only the interface (it stands wherever the author put the canvas).
// A camera that fills the screen wins over one drawn into part of it: a minimap above the street or an
// inset is not where the player stands.
std::optional<glm::vec3> hearingPosition(const ObjectStore& store) {
    auto fills = [](const Camera* c) {
        return c->screenRect.empty() && c->rect.x <= 0.f && c->rect.y <= 0.f &&
               c->rect.x + c->rect.z >= 1.f && c->rect.y + c->rect.w >= 1.f;
    };
    const Camera* seen = nullptr;
    for (const Camera* c : store.all<Camera>()) {
        if (!c->live() || c->isInterfaceCamera()) continue;
        if (!seen || (fills(c) && !fills(seen)) || (fills(c) == fills(seen) && c->depth >= seen->depth))
            seen = c;
    }
    if (!seen) return std::nullopt;
    return seen->transform().position();
}
}  // namespace

World::World(WorldServices services)
    : services_(std::move(services)), store_(services_.registry, services_.log) {
    previous_ = current_;
    current_ = this;
    store_.provide(this);
    scheduler_ = std::make_unique<Scheduler>(store_, clock_);
    tweens_ = std::make_unique<TweenSystem>(store_, clock_);
    scenes_ = std::make_unique<SceneManager>(store_, services_.contentDir);
    device_ = std::make_unique<Device>();
    random_ = std::make_unique<Random>();
    input_ = std::make_unique<Input>();
    input_->controls().attach(services_.prefs);  // the player's bindings, as stored
    physics_ = std::make_unique<Physics>(store_, clock_, services_.settings);
    listener_ = std::make_unique<AudioListener>();
    store_.provide(listener_.get());
    audio_ = std::make_unique<AudioSystem>(store_, services_.audio);
    inputDevices_ = services_.inputDevices;
    if (!inputDevices_) {
        ownInputDevices_ = std::make_unique<ScriptedInput>();
        inputDevices_ = ownInputDevices_.get();
    }
}

World::~World() {
    // Scheduled work and tweens refer to objects; drop them first. The store goes last (a member
    // declared before the modules), taking every object and per-run service with it.
    scheduler_.reset();
    tweens_.reset();
    audio_.reset();
    physics_.reset();
    // Only the current world hands the place back; if a newer one is current, it stays so.
    if (current_ == this) current_ = previous_;
}

const AppSettings& World::settings() const {
    static const AppSettings none;
    return services_.settings ? *services_.settings : none;
}

World& World::current() {
    assert(current_ && "no world is running");
    // Where NDEBUG removes the assert, the missing world still surfaces as an exception instead of
    // a null dereference.
    if (!current_) throw MissingObject("no world is running");
    return *current_;
}

World* World::currentOrNull() {
    return current_;
}

World& World::of(const Component& component) {
    World* world = component.store() ? component.store()->module<World>() : nullptr;
    assert(world && "the component is not in a world");
    if (!world) throw MissingObject("the component is not in a world");
    return *world;
}

// ---- the frame ----------------------------------------------------------------------------------

void World::runStarts() {
    store_.flushAwake();
    const auto& order = store_.behaviourOrder();
    const size_t n = order.size();  // behaviours added by a start() wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = store_.component(order[i]);
        if (!c || c->started_ || !c->awoken_ || !c->enabled) continue;
        if (!StoreInternal::data(store_, c->owner_.id())->activeInHierarchy) continue;
        c->started_ = true;
        auto* b = static_cast<BehaviourBase*>(c);
        store_.guarded(*b, "start", [&] { b->start(); });
    }
}

void World::runPhysics() {
    physicsAccumulator_ += clock_.deltaTime();
    const double step = clock_.fixedDeltaTime();
    // A stall is not caught up on: what is left past the frame's most is dropped.
    const int most = std::max(1, static_cast<int>(std::ceil(kMaxPhysicsTime / step - 1e-9)));
    for (int steps = 0; physicsAccumulator_ + 1e-9 >= step; ++steps) {
        if (steps == most) {
            physicsAccumulator_ = std::fmod(physicsAccumulator_, step);
            break;
        }
        physicsAccumulator_ -= step;
        physics_->step();
    }
}

void World::runUpdates() {
    const auto& order = store_.behaviourOrder();
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = store_.component(order[i]);
        if (!c || !c->started_ || !c->enabled) continue;
        if (!StoreInternal::data(store_, c->owner_.id())->activeInHierarchy) continue;
        auto* b = static_cast<BehaviourBase*>(c);
        store_.guarded(*b, "update", [&] { b->update(); });
    }
}

void World::tickComponents() {
    const auto& tickers = store_.tickers();
    const size_t n = tickers.size();
    const float dt = clock_.deltaTime(), real = clock_.unscaledDeltaTime();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = store_.component(tickers[i])) c->tick(dt, real);
}

void World::frame() {
    frame(clock_.frameStep());
}

void World::frame(double unscaledDelta) {
    clock_.beginFrame(unscaledDelta);
    // Devices report before input begins its frame, so the changes are there for the start() and
    // update() calls below.
    inputDevices_->pump(*input_);
    input_->beginFrame();
    runStarts();
    runPhysics();
    runUpdates();
    scheduler_->runDue();
    tweens_->update();
    tickComponents();
    // Read after updates, tweens and ticks have moved the camera, and before the mix that uses it.
    listener_->position = hearingPosition(store_);
    audio_->mix();
    store_.flushDestroys();
    scenes_->flushPendingLoad();
    // The load may queue destroys of its own; this second flush carries them out now instead of
    // leaving them for the end of the next frame.
    store_.flushDestroys();
}

}  // namespace engine
