#include "game/frontend/sound.h"

#include "engine/audio/audio_source.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/runtime/world.h"

namespace game {

void sound::describe(engine::Describe<sound>& d) {
    d.ref("wa", &sound::wa)
        .ref("wat", &sound::wat)
        .op("up", &sound::up)
        .op("down", &sound::down)
        .findsOnceShown({"Model_Trucks_Flatbed"});
}

engine::GameObject sound::truck() const {
    return find("Model_Trucks_Flatbed");
}

void sound::update() {
    engine::GameObject t = truck();
    // While its level keeps the truck hidden it is not driving: the effects stay off.
    bool fast = t && t.get<engine::VehicleController>().speed >= 10.f;
    wa.setActive(fast);
    wat.setActive(fast);
}

void sound::up() {
    truck().get<engine::AudioSource>().stop();
}

void sound::down() {
    truck().get<engine::AudioSource>().play();
}

}  // namespace game
