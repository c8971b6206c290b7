/*
 * Fires shots along a ray through the crosshair and briefly shows the feedback for them. Each
 * update runs down two timers, one for the feedback and one for the firing rate, before it looks
 * at the trigger. The trigger test builds on ready, which builds on inHand. Fire tests none of
 * these; it casts the ray, places the feedback and then passes the damage on.
 */
#include "engine/kits/rig/weapon.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/kits/rig/ray.h"
#include "engine/kits/rig/rig.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"

namespace engine {

namespace {

constexpr float kAspect = 16.f / 9.f;

// An object without a parent is its own top.
GameObject topOf(GameObject o) {
    while (!o.parent().empty()) o = o.parent();
    return o;
}

// The search starts at the object itself, so a handler there wins over one further up; null when
// there is none.
DamageHandler* handlerAbove(GameObject o) {
    for (GameObject at = o; !at.empty(); at = at.parent())
        if (auto* h = at.tryGet<DamageHandler>()) return h;
    return nullptr;
}

}  // namespace

// Hides feedback objects left active in the scene, which would otherwise show before the first
// shot.
void Weapon::awake() {
    for (GameObject o : {muzzleFlash, tracer, impact})
        if (!o.empty()) o.setActive(false);
}

bool Weapon::ready() const {
    if (!inHand()) return false;
    const auto* sight = crosshair.tryGet<Crosshair>();
    return sight && sight->enabled;
}

bool Weapon::inHand() const {
    if (!enabled || !gameObject().activeInHierarchy() || camera.empty() || crosshair.empty() ||
        !crosshair.activeInHierarchy())
        return false;
    switch (use) {
        case WeaponUse::Any:
            break;
        case WeaponUse::OnFoot:
            if (!crosshair.parent().empty()) return false;
            break;
        case WeaponUse::Seated:
            if (crosshair.parent().empty()) return false;
            break;
    }
    return crosshair.tryGet<Crosshair>() != nullptr;
}

bool Weapon::triggerHeld() const {
    // ready() has already found the Crosshair, so the order of the two tests matters for get.
    return ready() && crosshair.get<Crosshair>().firing;
}

void Weapon::update() {
    const float dt = deltaTime();
    // One timer serves all three objects, and they are hidden once, in the frame it runs out.
    if (shown_ > 0.f) {
        shown_ -= dt;
        if (shown_ <= 0.f)
            for (GameObject o : {muzzleFlash, tracer, impact})
                if (!o.empty()) o.setActive(false);
    }
    // Stops at zero, so time spent waiting does not save up extra shots.
    cooldown_ = std::max(0.f, cooldown_ - dt);
    if (dt <= 0.f || !triggerHeld() || cooldown_ > 0.f) return;
    Fire();
    // At 4 shots a second this is 0.25 s. A rate of zero or less sets no pause, and a held trigger
    // then fires every frame.
    cooldown_ = fireRate > 0.f ? 1.f / fireRate : 0.f;
}

void Weapon::Fire() {
    ++shots;
    const Transform eye = camera.transform();
    float fov = 60.f;
    if (auto* cam = camera.tryGet<Camera>()) fov = cam->fieldOfView;
    // Half the view's height and width one unit ahead of the eye: a field of view of 60 gives
    // 0.577 and 1.026. An aim of 1 therefore points at the edge of the view.
    const float tanY = std::tan(glm::radians(fov) * 0.5f), tanX = tanY * kAspect;
    float aimX = 0.f, aimY = 0.f;
    if (auto* sight = crosshair.empty() ? nullptr : crosshair.tryGet<Crosshair>())
        aimX = sight->aimX, aimY = sight->aimY;
    const glm::vec3 dir =
        glm::normalize(eye.forward() + eye.right() * (aimX * tanX) + eye.up() * (aimY * tanY));
    const glm::vec3 from = eye.position();

    const auto hit = rig::castPast(world().physics(), from, from + dir * range, topOf(camera));
    const glm::vec3 end = hit ? hit->point : from + dir * range;
    const GameObject struck = hit ? hit->collider->gameObject() : GameObject{};
    // A miss clears the name of the earlier hit.
    lastHit = hit ? struck.name() : std::string();

    if (!muzzleFlash.empty()) show(muzzleFlash);
    if (!tracer.empty()) {
        const Transform t = tracer.transform();
        // Scaling stretches an object both ways from its origin, so it sits half way: a shot from
        // z 0 to z 20 puts it at 10 with a length of 20.
        t.setPosition((from + end) * 0.5f);
        // A nearly vertical shot would be parallel to the usual up vector and leave the rotation
        // undefined, so z serves as up.
        const glm::vec3 up = std::abs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        t.setRotation(glm::quatLookAtLH(dir, up));
        glm::vec3 s = t.localScale();
        t.setLocalScale({s.x, s.y, glm::length(end - from)});
        show(tracer);
    }
    if (auto* source = gameObject().tryGet<AudioSource>(); source && !fireSound.empty())
        source->playOneShot(fireSound);
    // A miss still flashes, draws its tracer and sounds; the rest needs a hit.
    if (!hit) return;
    if (!impact.empty()) {
        impact.transform().setPosition(end);
        show(impact);
    }
    if (DamageHandler* target = handlerAbove(struck)) {
        ++hits;
        // The handler is looked up again by id inside the guarded call, so one that no longer
        // exists is skipped. The hit is counted either way.
        SlotId id = target->id();
        world().objects().guarded(*this, "shot", [&] {
            if (auto* h = static_cast<DamageHandler*>(world().objects().component(id)))
                h->ApplyDamage(damage);
        });
    }
}

void Weapon::show(GameObject o) {
    o.setActive(true);
    // Each call restarts the shared timer, so the objects of a new shot stay up for the full time.
    shown_ = flashTime;
}

void Weapon::describe(Describe<Weapon>& d) {
    d.ref("camera", &Weapon::camera)
        .ref<Crosshair>("crosshair", &Weapon::crosshair)
        .ref("muzzleFlash", &Weapon::muzzleFlash)
        .ref("tracer", &Weapon::tracer)
        .ref("impact", &Weapon::impact)
        .field("use", &Weapon::use)
        .field("damage", &Weapon::damage)
        .field("fireRate", &Weapon::fireRate)
        .field("range", &Weapon::range)
        .field("flashTime", &Weapon::flashTime)
        .field("fireSound", &Weapon::fireSound)
        .field("shots", &Weapon::shots)
        .field("hits", &Weapon::hits)
        .field("lastHit", &Weapon::lastHit)
        .op("Fire", &Weapon::Fire);
}

}  // namespace engine
