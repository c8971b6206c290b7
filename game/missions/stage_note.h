#pragma once
// A short note when a level moves on to its next stage and the player has something new in hand.
//
// Every frame it reads what the player controls: the gun (a seated weapon ready to fire), his feet (a
// walker's figure shown) or a car (the one a live driving camera follows). When that changes to
// something else, after the level has run `settle` seconds of game time (the set-up of a level moves
// cameras and cars about first), the object `note` shows for `showTime` seconds of game time with what to
// do now:
//   another car            "Now park the SUV" in a level that parks each car it hands over (level 8),
//                          else "Now drive the SUV" (the car's short name: bus, SUV, van, car)
//   the gun                "Now shoot the enemies"
//   on foot                "Now walk to the driver"
//   back in a car          "Now drive on"
// Between stages (a cut-scene: none of the three) nothing changes; the note stays away while the game
// is paused, over or won. It changes no rule: it only reads.
#include <string>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class StageNote final : public engine::Behaviour {
public:
    engine::GameObject note;  // with a TextMesh
    float settle = 1.f;       // seconds
    float showTime = 3.f;     // seconds
    std::string stage;        // what the player controls now: "gun", "foot", "car Model_Bus", ... or ""
    std::string text;         // the note's text while it shows, else empty

    void start() override;
    void update() override;

    static void describe(engine::Describe<StageNote>& d);

private:
    std::string controlled() const;
    std::string noteFor(const std::string& from, const std::string& to) const;
    void show(bool shown);

    float run_ = 0.f;   // game time since start
    float left_ = 0.f;  // the note's time left
};

}  // namespace game
