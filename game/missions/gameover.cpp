/*
 * Fails the level when the player's vehicle touches a listed boat or a forbidden object, or enters
 * a road zone. Both handlers raise gameover first and then decide from the other GameManager flags
 * whether the dialog may open. Over clears the pause controls, while freezeAndFail stops the sedan
 * and opens the dialog, and the branches differ in the order and conditions of these two.
 */
#include "game/missions/gameover.h"

#include "engine/kits/ui/button.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/state/game_manager.h"

namespace game {

void gameover::onCollisionEnter(const engine::Collision& collision) {
    GameManager& gm = GameManager::Instance();
    engine::GameObject touched = collision.gameObject;
    const std::string name = touched.name();

    const bool boat2 = name == "terrorists Boat1.2";
    const bool otherBoat =
        name == "terrorists Boat1.1" || name == "terrorists Boat1.3" || name == "terrorists Boat1.4";
    // The boat branches are tried first, so a boat that also carries this tag follows the boat
    // rules, where an open pause holds the dialog back.
    const bool forbidden = touched.compareTag("tolven");
    if (!boat2 && !otherBoat && !forbidden) return;

    log("tolven11");
    // Raised before the returns below, so a contact that opens no dialog still leaves the level
    // failed, and a later win in GameWin shows no animation.
    gm.gameover = true;
    if (boat2) {
        // This boat leaves the pause controls alone when it stops early.
        if (gm.gamewin || gm.pause || gm.crash) return;
        freezeAndFail();
        Over();
    } else if (otherBoat) {
        // Called ahead of the test, so the pause controls go even when no dialog follows.
        Over();
        if (gm.gamewin || gm.pause || gm.crash) return;
        freezeAndFail();
    } else {
        Over();
        if (gm.gamewin || gm.crash) return;  // a forbidden object fails even a paused level
        freezeAndFail();
    }
}

void gameover::onTriggerEnter(engine::Collider& other) {
    GameManager& gm = GameManager::Instance();
    // 1.
    if (!other.gameObject().compareTag("road")) return;
    // 2.
    log("tolven11");
    gm.gameover = true;
    Over();
    // 3.
    if (gm.gamewin || gm.pause || gm.crash) return;
    // 4. Off the road the car keeps its physics.
    find("PauseBtn").get<engine::Button>().enabled = false;
    find("GamePlay").get<GameController>().ShowGameOverDialog();
}

void gameover::freezeAndFail() {
    find("Model_Sedan").get<engine::Rigidbody>().isKinematic = true;
    find("PauseBtn").get<engine::Button>().enabled = false;
    find("GamePlay").get<GameController>().ShowGameOverDialog();
}

// Takes the same steps as GameWin::Completed, so a change to how the pause controls are hidden
// belongs in both.
void gameover::Over() {
    GameController& driver = find("GamePlay").get<GameController>();
    driver.PauseButton.transform().setLocalScale({0, 0, 0});
    driver.PauseDialog.setActive(false);
    driver.DrvCanvas.get<engine::Canvas>().enabled = false;
}

void gameover::describe(engine::Describe<gameover>& d) {
    d.op("Over", &gameover::Over).finds({"Model_Sedan", "PauseBtn", "GamePlay"});
}

}  // namespace game
