/*
 * Matches what was entered by tag, then by name and current level together, and asks the
 * GameController for the ending before hiding that level's root. Entering a trigger clears
 * b_IsDialogOpened before the tag is looked at, so even an unrelated trigger does that much. The
 * GameController is looked up only for tagged checkpoints.
 */
#include "game/missions/character_collider.h"

#include "engine/physics/collider.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/state/game_manager.h"

namespace game {

void characterCollider::onTriggerEnter(engine::Collider& other) {
    GameManager& gm = GameManager::Instance();
    engine::GameObject checkpoint = other.gameObject();

    // 1.
    log("BEFORE CONDITIOn" + checkpoint.name());
    // 2.
    gm.b_IsDialogOpened = false;
    // 3.
    if (!checkpoint.compareTag("MissionCollider")) return;
    // 4.
    log("Arrowhandler is false>>");

    // 5.
    const std::string name = checkpoint.name();
    const int level = gm.i_CurrentLevel;
    GameController& driver = find("GamePlay").get<GameController>();
    // Name and level must both fit: Collider4 entered in level 3 matches no branch, so nothing is
    // shown and no root is hidden.
    if (name == "Collider3" && level == 3) {
        driver.ShowAnimation();
        gm.go_Level3.setActive(false);
    } else if (name == "Collider4" && level == 4) {
        driver.ShowAnimation();
        gm.go_Level4.setActive(false);
    } else if (name == "Collider5" && level == 5) {
        driver.ShowAnimation();
        gm.go_Level5.setActive(false);
    } else if (name == "Collider6" && level == 6) {
        driver.ShowAnimation();
        gm.go_Level6.setActive(false);
    } else if (name == "Collider7" && level == 7) {
        driver.ShowAnimation();
        gm.go_Level7.setActive(false);
    } else if (name == "Collider8" && level == 8) {
        driver.ShowLevelCompleteDialog();
        gm.go_Level8.setActive(false);
    }
}

void characterCollider::describe(engine::Describe<characterCollider>& d) {
    d.finds("GamePlay");
}

}  // namespace game
