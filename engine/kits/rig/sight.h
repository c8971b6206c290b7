#pragma once
// What the player aims with: the view along the gun in use and the marks over it.
//
// The rigs' own cameras stay off (a rig's camera on lets the rig walk), and a weapon shoots from its
// `camera` object whether that camera draws or not. So:
//   SightCamera   on a camera object of its own: every frame (after the behaviours' updates) its Camera
//                 is on while a weapon is ready to fire (liveWeapon), standing where that weapon's
//                 `camera` stands, turned as it is and, when that object has a Camera, with its field
//                 of view; with no weapon ready its Camera is off. A weapon it showed that is only
//                 put away (still in hand, its Crosshair switched off: the game paused at the gun)
//                 keeps the view, so pausing leaves the player looking where he looked.
//   CrosshairMark on an interface element that stays active: while a weapon is ready its child `mark`
//                 is shown at the weapon's aim point (aimX, aimY from -1 to 1 across the 16 × 9 area, as
//                 the weapon's ray takes them) and the Canvas of its child `panel` (the fire button, the
//                 officer's health) is on; with none the mark is hidden and the panel's Canvas off (its
//                 objects stay active: the game finds the health bar by name whenever he is hit).
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/handle.h"

namespace engine {

class World;
class Weapon;

// The first weapon, in creation order, that is ready to fire (Weapon::ready), or null.
Weapon* liveWeapon(World& world);

class SightCamera final : public Component {
public:
    bool live = false;  // this frame: the camera shows a weapon's view

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<SightCamera>& d);

private:
    Handle<Weapon> shown_;  // the weapon whose view it showed last
};

class CrosshairMark final : public Component {
public:
    GameObject mark;
    GameObject panel;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<CrosshairMark>& d);
};

}  // namespace engine
