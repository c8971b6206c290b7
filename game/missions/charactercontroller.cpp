#include "game/missions/charactercontroller.h"

#include "engine/platform/input.h"
#include "engine/runtime/world.h"

namespace game {

using engine::Key;

void charactercontroller::update() {
    const engine::Input& keys = world().input();
    const float dt = deltaTime();
    engine::Transform t = transform();

    // 1. Left wins when both are held.
    float turn = 0;
    if (keys.getKey(Key::Left) || keys.getKey(Key::A))
        turn = -4 * itsVelocity * dt;
    else if (keys.getKey(Key::Right) || keys.getKey(Key::D))
        turn = 4 * itsVelocity * dt;
    if (turn != 0) t.setLocalRotation(t.localRotation() * engine::quatFromEuler({0, turn, 0}));

    // 2. and 3. Both may apply in one frame and cancel.
    if (keys.getKey(Key::Down) || keys.getKey(Key::S))
        t.setPosition(t.position() - t.forward() * (itsVelocity * dt));
    if (keys.getKey(Key::Up) || keys.getKey(Key::W))
        t.setPosition(t.position() + t.forward() * (itsVelocity * dt));

    // 4. z first, then x; y is never changed.
    glm::vec3 p = t.position();
    if (p.z >= 50)
        p.z = 50;
    else if (p.z <= -50)
        p.z = -50;
    if (p.x >= 50)
        p.x = 50;
    else if (p.x <= -50)
        p.x = -50;
    t.setPosition(p);
}

void charactercontroller::describe(engine::Describe<charactercontroller>& d) {
    d.field("itsVelocity", &charactercontroller::itsVelocity);
}

}  // namespace game
