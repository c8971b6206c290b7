#pragma once
// A query that finds the local player within sight of this object.
#include <optional>

#include "engine/runtime/behaviour.h"

namespace game {

// Nothing in the game calls the query yet; it is there for enemies that should notice the officer.
class LookPlayer final : public engine::Behaviour {
public:
    float ViewRange = 10;    // radius of the search sphere
    float AimSpeed = 50;     // unused
    float WakeInterval = 2;  // unused
    float FireAngle = 10;    // unused

    void awake() override;

    // The transform of the first player collider (layer 30) within ViewRange, in the order the physics
    // returns them, to which a line from this object aimed 1 unit above the collider's origin is clear
    // or meets that collider first; nothing when there is none.
    std::optional<engine::Transform> ScanForLocalPlayer() const;

    static void describe(engine::Describe<LookPlayer>& d);

private:
    std::optional<engine::Transform> m_Transform;  // where the search is made from: this object
};

}  // namespace game
