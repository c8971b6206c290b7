#pragma once
// The rig kit's damage handler: every object that can be hurt (the officer's rig, soldiers, vehicles,
// boats) carries one. It keeps the object's own health, takes hits, and plays the object's death out.
//
// A hit (ApplyDamage) is ignored while the handler is disabled, its object inactive in the hierarchy, or
// its health already at 0 or below. Otherwise health drops by the amount (never above maxHealth; a
// negative amount heals), the pain overlay of the rig, if it has one, flashes, and afterHit() runs: the
// place where a game adds its own steps. The hit that takes health to 0 or below then starts the death:
// when `deathEvent` names an operation, it is called on this handler alone (never on other behaviours
// of the object) `deathEventDelay` seconds later, as an animation event at the end of a death animation
// would — unless the removal is already on its way by then (dieLater ran since that hit: something
// else played the death out first).
//
// Die() removes the dead object; the kit's own version plays the death sound, spawns the death effects
// and then either hands the object to its Respawner or cleans it up and deactivates it. A game that
// extends the handler replaces Die() and builds it from the same steps (playDeathEffects, respawn,
// cleanUp). dieLater() sends Die at once for an insta-kill, else after a random delay between the two
// death delays.
//
// The handler is a behaviour so that Die, the death event and a game's own steps can be called by name
// (buttons, delayed calls, the scenario language's `call`).
#include <string>
#include <vector>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace engine {

class DamageHandler : public Behaviour {
public:
    float health = 100.f;
    float maxHealth = 100.f;
    float minDieDelay = 0.f;  // seconds: bounds of the random wait before Die
    float maxDieDelay = 0.f;
    bool instaKill = false;                // die at once instead of after the delay
    std::string deathSound;                // clip played once on the object's AudioSource
    std::vector<std::string> deathSpawns;  // prefab files spawned where the object died
    std::string deathEvent;                // operation of this handler called when the death has played out
    float deathEventDelay = 0.f;

    // One hit (see above).
    void ApplyDamage(float amount);
    bool dead() const { return health <= 0.f; }

    // The removal step; see above.
    virtual void Die();

    static void describe(Describe<DamageHandler>& d) { describeKit(d); }

protected:
    // The kit's fields and operations, for a game's derived handler to describe too.
    template <class T>
    static void describeKit(Describe<T>& d) {
        d.template field<float>("health", &T::health)
            .template field<float>("maxHealth", &T::maxHealth)
            .template field<float>("minDieDelay", &T::minDieDelay)
            .template field<float>("maxDieDelay", &T::maxDieDelay)
            .template field<bool>("instaKill", &T::instaKill)
            .template field<std::string>("deathSound", &T::deathSound)
            .template field<std::vector<std::string>>("deathSpawns", &T::deathSpawns)
            .template field<std::string>("deathEvent", &T::deathEvent)
            .template field<float>("deathEventDelay", &T::deathEventDelay);
        d.op("Die", static_cast<void (T::*)()>(&T::Die));
    }

    virtual void afterHit(float /*amount*/) {}

    // Die now (insta-kill) or after a random delay between minDieDelay and maxDieDelay.
    void dieLater();
    // The death sound, once, at the pitch of the time scale; the death spawns at the handler's position and
    // rotation. A spawn file that does not load writes one error line naming it and spawns nothing.
    void playDeathEffects();
    // When the object has a Respawner: asks it to bring the object back, and returns true.
    bool respawn();
    // Removes what the fight left on the object (its bullet holes: children tagged "BulletHole").
    void cleanUp();

private:
    Routine playDeathOut(float delay);
    int deaths_ = 0;    // fatal hits taken
    int removals_ = 0;  // the death that dieLater last sent Die for
};

// Brings a dead object back: when its handler removes it, the object is hidden, and `delay` seconds later
// put back where it stood when it was created, with full health, and shown again.
class Respawner : public Behaviour {
public:
    float delay = 5.f;

    void awake() override;
    void Respawn();  // now: full health, the starting pose, active

    static void describe(Describe<Respawner>& d);

private:
    friend class DamageHandler;
    void scheduleRespawn();
    glm::vec3 startPosition{0.f};
    glm::quat startRotation{1.f, 0.f, 0.f, 0.f};
};

}  // namespace engine
