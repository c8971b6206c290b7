#pragma once
// Weapons of the rig: the handgun on foot and the mounted machine gun.
//
// Once per frame (its update, in game time) while the weapon is enabled and active, and its `crosshair`
// (the object with the rig's Crosshair) has the crosshair enabled and firing (fire held, or the rig's
// touch fire button), the weapon fires `fireRate` shots a second (the first at once; never more than one a
// frame, and none at time scale 0). Where it may fire is its `use`: anywhere, only on foot (the
// crosshair's rig a root object) or only seated (the rig parented to a vehicle).
//
// A shot is a ray from `camera` through the crosshair's aim point on the screen (aimX, aimY from -1 to 1
// across the view of the camera's field of view; a 16:9 screen), `range` metres long, that passes through
// the shooter's own colliders (everything below the top object the camera hangs from) and stops at the
// first solid collider. The nearest damage handler on the hit object or above it takes a hit of
// `damage` (inside the world's error boundary, named "<weapon object>: Weapon.shot").
//
// Feedback the window draws, each shown for `flashTime` seconds after the shot: `muzzleFlash` (shown
// where it is), `tracer` (placed half way along the shot, turned along it, its local z scale the shot's
// length) and `impact` (moved to the hit point; only when the shot hit something). `fireSound` is
// played once per shot on the weapon's AudioSource, if it has one. `shots` and `hits` count.
#include <string>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace engine {

enum class WeaponUse { Any, OnFoot, Seated };

template <>
struct EnumNames<WeaponUse> {
    static constexpr std::string_view names[] = {"Any", "OnFoot", "Seated"};
};

class Weapon : public Behaviour {
public:
    GameObject camera;     // the eye the shot starts from
    GameObject crosshair;  // the object with the rig's Crosshair (and, maybe, its touch input)
    GameObject muzzleFlash, tracer, impact;  // optional feedback objects
    WeaponUse use = WeaponUse::Any;
    float damage = 10.f;
    float fireRate = 4.f;  // shots per second
    float range = 300.f;
    float flashTime = 0.06f;
    std::string fireSound;

    int shots = 0, hits = 0;
    std::string lastHit;  // the name of the object the last shot hit, or empty

    void awake() override;
    void update() override;
    // One shot now, whatever the trigger and the rate.
    void Fire();
    // Whether it would fire now if the trigger were held: in hand (below) with its Crosshair enabled.
    bool ready() const;
    // In hand: enabled and active, with a camera, and its crosshair's rig active, on foot or seated as
    // `use` asks; its Crosshair may be switched off (a paused game puts the sight away).
    bool inHand() const;

    static void describe(Describe<Weapon>& d);

private:
    bool triggerHeld() const;
    void show(GameObject o);
    float cooldown_ = 0.f;
    float shown_ = 0.f;  // seconds the feedback stays up
};

}  // namespace engine
