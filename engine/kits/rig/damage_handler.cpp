/*
 * Turns hits into lost health, and a fatal hit into a death that ends with the object deactivated
 * or brought back later. A hit flashes the pain overlays, runs the game's hook and, when fatal,
 * may start a routine that calls the named death event after a delay. Two counters, of fatal hits
 * and of the last death sent for removal, tell that routine whether removal has already begun.
 * Removal plays the effects first, then prefers a respawner to cleaning up.
 */
#include "engine/kits/rig/damage_handler.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine/audio/audio_source.h"
#include "engine/kits/rig/rig.h"
#include "engine/platform/random.h"
#include "engine/runtime/world.h"
#include "engine/scene/loader.h"

namespace engine {

namespace {

// Parsed spawn files of this run, by path; a file that did not load is remembered as such.
struct SpawnFiles {
    std::map<std::string, std::optional<SceneDef>> byPath;
};

// The returned pointer stays good while later files are added, since map entries do not move. A
// file that failed is kept as an empty entry, so its error is logged once a run and later deaths
// get null at once.
const SceneDef* spawnFile(World& w, const std::string& path) {
    auto& files = w.runLocal<SpawnFiles>().byPath;
    auto it = files.find(path);
    if (it == files.end()) {
        LoadError error;
        auto def = parsePrefabFile(path, w.registry(), w.contentDir(), error);
        if (!def) w.log().error(fmt::format("death spawn {}: {}", path, error.text()));
        it = files.emplace(path, std::move(def)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace

void DamageHandler::ApplyDamage(float amount) {
    if (!enabled || !gameObject().activeInHierarchy() || health <= 0.f) return;
    health = std::min(health - amount, maxHealth);
    for (PainOverlay* pain : gameObject().getAll<PainOverlay>()) pain->flash();
    for (GameObject child : gameObject().children())
        if (auto* pain = child.tryGet<PainOverlay>()) pain->flash();
    // Decided before afterHit runs, so a hook that changes health can neither undo nor cause this
    // death.
    const bool died = health <= 0.f;
    afterHit(amount);
    if (!died) return;
    ++deaths_;
    // The game's steps may have removed the object; the death plays out only on a handler still there.
    if (!deathEvent.empty() && gameObject().alive())
        startRoutine(playDeathOut(deathEventDelay), "deathEvent");
}

Routine DamageHandler::playDeathOut(float delay) {
    // The death's own number is held across the wait. For the second death it is 2: the 1 that the
    // first removal left in removals_ does not stop the event, but a dieLater since then sets 2
    // and does.
    const int death = deaths_;
    co_await seconds(delay);
    if (removals_ >= death) co_return;
    if (!world().objects().callOperation(*this, deathEvent, nullptr, deathEvent))
        world().log().error(
            fmt::format("{}: DamageHandler.deathEvent: no operation {}", gameObject().name(), deathEvent));
}

void DamageHandler::Die() {
    if (!enabled || !gameObject().activeInHierarchy()) return;
    playDeathEffects();
    if (respawn()) return;
    cleanUp();
    gameObject().setActive(false);
}

void DamageHandler::dieLater() {
    removals_ = deaths_;
    if (instaKill) {
        Die();
        return;
    }
    invoke("Die", world().random().range(minDieDelay, maxDieDelay));
}

void DamageHandler::playDeathEffects() {
    World& w = world();
    if (auto* source = gameObject().tryGet<AudioSource>(); source && !deathSound.empty()) {
        source->pitch = w.clock().timeScale();
        source->playOneShot(deathSound);
    }
    const Transform here = transform();
    for (const std::string& path : deathSpawns) {
        const SceneDef* def = spawnFile(w, path);
        if (!def) continue;
        for (GameObject root : instantiate(w.objects(), *def)) {
            root.transform().setPosition(here.position());
            root.transform().setRotation(here.rotation());
        }
    }
    // Comes after the roots are placed, so that what wakes here, such as a Respawner storing its
    // start pose, finds the object where the death happened.
    w.objects().flushAwake();
}

bool DamageHandler::respawn() {
    auto* respawner = gameObject().tryGet<Respawner>();
    if (!respawner) return false;
    respawner->scheduleRespawn();
    return true;
}

void DamageHandler::cleanUp() {
    std::vector<GameObject> holes;
    for (GameObject child : gameObject().children())
        if (child.compareTag("BulletHole")) holes.push_back(child);
    for (GameObject hole : holes) destroy(hole);
}

void Respawner::awake() {
    startPosition = transform().position();
    startRotation = transform().rotation();
}

void Respawner::scheduleRespawn() {
    gameObject().setActive(false);
    invoke("Respawn", delay);  // delayed calls reach an inactive object too
}

void Respawner::Respawn() {
    transform().setPosition(startPosition);
    transform().setRotation(startRotation);
    // Health is restored before the object is shown, because ApplyDamage ignores hits while health
    // is 0 or below.
    if (auto* handler = gameObject().tryGet<DamageHandler>()) handler->health = handler->maxHealth;
    gameObject().setActive(true);
}

void Respawner::describe(Describe<Respawner>& d) {
    d.field("delay", &Respawner::delay).op("Respawn", &Respawner::Respawn);
}

}  // namespace engine
