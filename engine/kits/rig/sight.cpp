/*
 * Picks the first weapon ready to fire each frame and fits the player's view and aiming marks to
 * it. The camera and the marks look it up separately, and only the camera remembers the last
 * weapon. A gun put away but still in hand therefore keeps the view while its marks are hidden.
 */
#include "engine/kits/rig/sight.h"

#include "engine/kits/rig/rig.h"
#include "engine/kits/rig/weapon.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"

namespace engine {

Weapon* liveWeapon(World& world) {
    for (Weapon* w : world.objects().all<Weapon>())
        if (w->ready()) return w;
    return nullptr;
}

void SightCamera::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    Weapon* weapon = liveWeapon(World::of(*this));
    // The remembered weapon counts only when none is ready, so another gun becoming ready takes
    // the view over at once.
    if (!weapon && shown_ && shown_->inHand()) weapon = &shown_.get();
    shown_ = weapon ? Handle<Weapon>(*weapon) : Handle<Weapon>{};
    live = weapon != nullptr;
    auto* view = gameObject().tryGet<Camera>();
    if (view && view->enabled != live) view->enabled = live;
    if (!live) return;
    const Transform eye = weapon->camera.transform();
    transform().setPosition(eye.position());
    transform().setRotation(eye.rotation());
    if (const auto* aim = weapon->camera.tryGet<Camera>(); aim && view) view->fieldOfView = aim->fieldOfView;
}

void SightCamera::describe(Describe<SightCamera>& d) {
    d.field("live", &SightCamera::live);
}

void CrosshairMark::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    const Weapon* weapon = liveWeapon(World::of(*this));
    const auto* sight = weapon ? weapon->crosshair.tryGet<Crosshair>() : nullptr;
    const bool live = sight != nullptr;
    if (!mark.empty() && mark.activeSelf() != live) mark.setActive(live);
    if (auto* canvas = panel.empty() ? nullptr : panel.tryGet<Canvas>(); canvas && canvas->enabled != live)
        canvas->enabled = live;
    // The area is 16 by 9 about its middle, so the aim is scaled by half of each: an aim of 0.5,
    // -1 puts the mark at 4, -4.5.
    if (sight && !mark.empty())
        mark.transform().setLocalPosition({sight->aimX * 8.f, sight->aimY * 4.5f, 0.f});
}

void CrosshairMark::describe(Describe<CrosshairMark>& d) {
    d.ref("mark", &CrosshairMark::mark).optionalRef("panel", &CrosshairMark::panel);
}

}  // namespace engine
