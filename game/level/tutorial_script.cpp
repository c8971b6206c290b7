/*
 * Decides at scene start whether the player sees the tutorial or the game. The choice rests on the
 * stored FIRSTTIME value, which the first start sets to 0 at once, so leaving without skipping
 * still uses up the tutorial. TutorialBegins swaps the gameplay objects for the panel and starts a
 * routine that brings up the skip button after four seconds; skipButtonfunction swaps them back.
 */
#include "game/level/tutorial_script.h"

#include "engine/audio/audio_source.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "game/frontend/sounds_manager.h"

namespace game {

namespace {
struct Statics {
    engine::Handle<TutorialScript> instance;
};
}  // namespace

TutorialScript* TutorialScript::instance() {
    auto& h = engine::World::current().runLocal<Statics>().instance;
    // Null until start has run, and again once the registered object is gone, so callers must test
    // the result.
    return h.alive() ? &h.get() : nullptr;
}

void TutorialScript::start() {
    // 1.
    world().runLocal<Statics>().instance = *this;
    // 2.
    engine::Prefs& prefs = world().prefs();
    if (prefs.getInt("FIRSTTIME", 1) == 1) {
        // This has to precede TutorialBegins: its routine sets the scale back to 1 straight away,
        // and in the reverse order the clock would stay at 0.
        world().clock().setTimeScale(0);
        prefs.setInt("Controls", 0);
        SkipButton.setActive(false);
        TutorialBegins();
        prefs.setInt("FIRSTTIME", 0);
        return;
    }
    // 3.
    Gameplay.setActive(true);
    GameplayAllData.setActive(true);
    Player.setActive(true);
}

void TutorialScript::TutorialBegins() {
    TutorialPanel.setActive(true);
    Gameplay.setActive(false);
    GameplayAllData.setActive(false);
    Player.setActive(false);
    startRoutine(SkipButtonDelay(), "SkipButtonDelay");
}

engine::Routine TutorialScript::SkipButtonDelay() {
    // The first step runs as the routine starts, so the start-up freeze lasts no longer than that call.
    world().clock().setTimeScale(1);
    co_await engine::seconds(4.f);
    SkipButton.setActive(true);
}

void TutorialScript::skipButtonfunction() {
    buttonClick();
    TutorialPanel.setActive(false);
    SkipButton.setActive(false);
    Player.setActive(true);
    Gameplay.setActive(true);
    GameplayAllData.setActive(true);
}

void TutorialScript::buttonClick() {
    // Without a sounds manager the click is silent and the skip still goes through.
    if (auto* sounds = SoundsManager::instance()) sounds->ButtonSound.get<engine::AudioSource>().play();
}

void TutorialScript::describe(engine::Describe<TutorialScript>& d) {
    d.ref("TutorialPanel", &TutorialScript::TutorialPanel)
        .ref("SkipButton", &TutorialScript::SkipButton)
        .ref("Gameplay", &TutorialScript::Gameplay)
        .ref("GameplayAllData", &TutorialScript::GameplayAllData)
        .ref("Player", &TutorialScript::Player)
        .op("TutorialBegins", &TutorialScript::TutorialBegins)
        .op("skipButtonfunction", &TutorialScript::skipButtonfunction)
        .op("buttonClick", &TutorialScript::buttonClick);
}

}  // namespace game
