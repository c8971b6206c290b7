#pragma once
// The mission checkpoints, on the player's vehicle. Entering a trigger tagged "MissionCollider" counts a
// lap, silences and stops the driven vehicle and then, by the checkpoint's name and the level, either wins
// the level or starts a shooting stage: the car frozen where it stands, the officer and the machine gun
// at its gun seat, the shooting controls and the health display shown. `Lap` is odd while a shooting
// stage is on; the rewarded offer and the fights read it through instance().
#include <string_view>
#include <vector>

#include "engine/runtime/behaviour.h"
#include "engine/time/routine.h"

namespace game {

class GameController;

class GameWin final : public engine::Behaviour {
public:
    // The GameWin of the loaded gameplay scene once it has started; null before and after.
    static GameWin* instance();

    // Scene references. `stop` and `coll` are indexed by stage: 0 level 2, 1 level 3, 2 level 4,
    // 3 level 5, 4 level 8's first stop ("Collider8"), 5 its second ("Collider81").
    std::vector<engine::GameObject> stop;  // the stop markers of the shooting stages
    std::vector<engine::GameObject> coll;  // the checkpoints of the shooting stages
    engine::GameObject root;               // the shooting controls
    engine::GameObject healthbar;          // the health display of a shooting stage
    engine::GameObject ReferencePlayer;    // where the car stands for the level-5 stage

    int Lap = 0;  // mission checkpoints entered in this scene

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    // Hides the level driver's pause controls and switches the dashboard off.
    void Completed();

    static void describe(engine::Describe<GameWin>& d);

private:
    enum class Pose { Level2, Level3, Level4, Level5, Level8 };

    engine::Routine ShowStopMarker();
    void winA();
    void winB();
    void winC();
    // `marker` names the minimap marker object a level-8 stop takes off the map.
    void shootingStage(size_t k, Pose pose, std::string_view marker = {});
    GameController& gamePlay() const;
};

}  // namespace game
