#pragma once
// Where to go, seen from afar and on the minimap: the marks that help the guidance arrow.
//
//   DestinationBeacon  a tall beacon (`beacon`, with its minimap marker) stands on the destination the
//                      guidance arrow points at, while the arrow is shown; hidden when the level has none.
//   OnFootMarks        while the officer is on foot, a mark floats over the driver to inspect (the first
//                      of `drivers` shown that is not yet done: done is the one nearest him when the
//                      level said to go back) until the level says to go back; then over the car to get
//                      back into (the first of `cars` shown: its entry trigger).
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

class DestinationBeacon final : public engine::Behaviour {
public:
    engine::GameObject beacon;
    engine::GameObject arrow;  // the guidance arrow: the beacon shows with it

    void update() override;

    static void describe(engine::Describe<DestinationBeacon>& d);
};

class OnFootMarks final : public engine::Behaviour {
public:
    engine::GameObject mark;
    engine::GameObject officer;  // the officer on foot: the marks show while he is shown
    engine::GameObject goBack;   // the "go back to your car" message
    std::vector<engine::GameObject> drivers;
    std::vector<engine::GameObject> cars;
    float height = 2.6f;  // metres above what it marks

    void update() override;

    static void describe(engine::Describe<OnFootMarks>& d);

private:
    std::vector<bool> reached_;  // by driver: inspected
    bool wasBack_ = false;       // the go-back message showed last frame
};

}  // namespace game
