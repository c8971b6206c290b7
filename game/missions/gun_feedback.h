#pragma once
// What the player sees and hears of a fight besides the fight itself: none of it changes a rule, each
// reads the fight's own state.
//
//   HitMarker      on the crosshair: when a shot of the player's lands on an enemy still in the fight,
//                  the crosshair's marks (the Sprites of `marks`) turn `color` for
//                  `flashTime` seconds of game time, and the object's AudioSource plays its clip from
//                  the start. The damage step tells it of every hit an enemy takes (landed); a hit on a
//                  vehicle already wrecked (its bar empty: the fight still counts such hits) shows nothing.
//   TargetHealth   near the crosshair: while a weapon is ready and its aim ray (the ray its next shot
//                  would take) ends on an enemy still in the fight, `bar` is shown, its Image `fill` filled
//                  by what is left of that enemy (enemyHealth); otherwise it is hidden.
//   HitEdge        over the screen: when an enemy's shot lands on the officer (shotFrom, from the gunner),
//                  the edge of the screen on the side it came from, as seen through the view the player
//                  has (the ready weapon's camera, else the officer's own facing), shows, its Sprite's
//                  alpha from `strength` down to 0 over `fadeTime` seconds of game time; `side` names it.
//   EnemiesLeft    at the gun: while a seated weapon is ready in a level that fights vehicles, its
//                  TextMesh reads "Enemies left: N", the kills still needed to end the fight (the count of
//                  the vehicle health bars, healthcontroller); otherwise its object `text` is hidden.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class DamageHandler;

class HitMarker final : public engine::Behaviour {
public:
    std::vector<engine::GameObject> marks;  // the crosshair's marks, each with a Sprite
    glm::vec4 color{1.f, 0.15f, 0.1f, 1.f};
    float flashTime = 0.2f;  // seconds
    int hits = 0;            // markers shown, for the scenarios
    bool flashing = false;

    // Tells the marker that `enemy` took a hit, before the damage step counts it.
    static void landed(const DamageHandler& enemy);

    void start() override;
    void update() override;

    static void describe(engine::Describe<HitMarker>& d);

private:
    void show();
    void paint(bool hit);
    std::vector<glm::vec4> colors_;  // the marks' own colours
    float left_ = 0.f;
};

class TargetHealth final : public engine::Behaviour {
public:
    engine::GameObject bar;   // shown while aimed at an enemy
    engine::GameObject fill;  // in it, an Image filled by the enemy's health
    std::string target;       // the enemy aimed at, or empty

    // What is left of an enemy, 0 … 1, as the fight counts it: a vehicle and the soldiers riding it by
    // the vehicle's bar, the enemy boat by its bar `four`, anyone else by its own health; below 0 for the
    // officer (no enemy).
    float enemyHealth(const DamageHandler& enemy) const;

    void update() override;

    static void describe(engine::Describe<TargetHealth>& d);
};

class HitEdge final : public engine::Behaviour {
public:
    engine::GameObject left, right, top, bottom;  // the four edges, each with a Sprite
    float strength = 0.6f;                        // alpha when the hit lands
    float fadeTime = 0.6f;                        // seconds
    std::string side;   // "left", "right", "top" or "bottom": the edge shown, while it shows
    float alpha = 0.f;  // its alpha now
    int hits = 0;

    static HitEdge* instance();
    // An enemy shot from `from` (world) lands on the officer now.
    void shotFrom(glm::vec3 from);

    void start() override;
    void update() override;

    static void describe(engine::Describe<HitEdge>& d);

private:
    engine::GameObject edge(const std::string& name) const;
    void paint(float a);
    float left_ = 0.f;
};

class EnemiesLeft final : public engine::Behaviour {
public:
    engine::GameObject text;  // a TextMesh
    int count = -1;           // the number shown, -1 while hidden

    void update() override;

    static void describe(engine::Describe<EnemiesLeft>& d);
};

}  // namespace game
