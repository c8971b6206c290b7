/*
 * Counts the wheels in a parking zone and, once all four are in, wins the level or moves level 8
 * on to its next vehicle. Entries and exits change scl and redraw the bar, then leave the decision
 * to a delayed wait1 or wait3, which see the count as it is by then. In level 8 wait1 schedules
 * wait or wait2 to switch the scene over. The zones share gm.b and gm.i through GameManager, while
 * scl, level8 and onetime belong to each zone.
 */
#include "game/missions/parkingbar.h"

#include <fmt/format.h>

#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"
#include "engine/time/tween.h"
#include "game/level/game_controller.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

bool parkingbar::isWheel(const std::string& name) {
    return name == "trye" || name == "trye1" || name == "trye2" || name == "trye3";
}

// Changes the drawing only: level 8 empties the bar this way while scl still stands at 1.
void parkingbar::showFill(float x) {
    engine::tween::scaleLocalX(find("bar"), x, 0.f).ease(engine::Ease::OutQuad);
}

void parkingbar::start() {
    level8 = false;
    onetime = false;
}

// Any collider runs the whole handler: one that is no wheel still shows the display and schedules
// a check, but leaves scl alone.
void parkingbar::onTriggerEnter(engine::Collider& other) {
    GameManager& gm = GameManager::Instance();
    GameObject entering = other.gameObject();

    // 1.
    log("1");
    log(entering.name());
    log(entering.tag());
    world().log().error("?");

    // 2.
    parking.setActive(true);

    // 3. A zone of the level-8 chain arms itself once the chain has reached its stage.
    if (gm.i_CurrentLevel == 8) {
        // onetime lets a zone lower level8 here only once. After the zone has handed over and
        // raised level8 again, later entries cannot reopen it.
        if (gm.i == 2 && !onetime) {
            log("ggg");
            log(fmt::format("{}", gm.b));
            level8 = false;
            onetime = true;
        }
        if (gm.i == 3 && !onetime) {
            log("ggg");
            log(fmt::format("{}", gm.b));
            level8 = false;
            onetime = true;
        }
    }

    // 4.
    if (scl != 1.0f && isWheel(entering.name())) {
        // Quarters are exact in a float, so four wheels make exactly 1 and the == tests in wait1
        // and wait3 hold. The condition above stops the count at 1.
        scl += 0.25f;
        log(fmt::format("{}", scl));
        if (entering.name() == "trye") log("aya1");
    }

    // 5.
    showFill(scl);

    // 6.
    invoke("wait1", 1.f);
}

void parkingbar::onTriggerExit(engine::Collider& other) {
    // 1.
    if (scl > 0) {
        // 2.
        if (isWheel(other.gameObject().name())) {
            // One wheel leaving a full zone gives 0.75. The enclosing test keeps the count from
            // falling below 0.
            scl -= 0.25f;
            log(fmt::format("{}", scl));
        }
        showFill(scl);
    }
    // 3.
    invoke("wait3", 1.f);
}

// A wheel that came in during the delay leaves scl above 0, and the display stays.
void parkingbar::wait3() {
    if (scl == 0) parking.setActive(false);
}

// A wheel that has slipped out since the entry makes scl 0.75, and nothing happens. Every entry
// schedules its own check, so the third wheel's check may already find the fourth: if that one
// came 0.9 s later, the zone counts as full after only 0.1 s.
void parkingbar::wait1() {
    GameManager& gm = GameManager::Instance();

    // 1.
    if (scl != 1.0f) return;

    const int level = gm.i_CurrentLevel;
    if (level >= 1 && level <= 7) {
        // 2. The vehicle each level parks.
        const char* vehicle = nullptr;
        // The test above lets through 1 to 7 and each has a case, so vehicle is not null at the
        // find below.
        switch (level) {
            case 1:
                vehicle = "Model_Bus";
                break;
            case 2:
                vehicle = "Model_Cars_Van_Deliver";
                break;
            case 3:
                vehicle = "Model_Cars_SUV";
                break;
            case 4:
                vehicle = "Model_Cars_Van_Hummer";
                break;
            case 5:
                vehicle = "Model_Bus";
                break;
            case 6:
                vehicle = "Model_Cars_Van_Deliver";
                break;
            case 7:
                vehicle = "Model_Cars_SUV";
                break;
        }
        // The vehicle is frozen even after a gameover; only the win is withheld then.
        find(vehicle).get<engine::Rigidbody>().isKinematic = true;
        parking.setActive(false);
        if (!gm.gameover) {
            gm.gamewin = true;
            find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
        }
    } else if (level == 8 && !level8) {
        // 3. Each test reads the stage as it stands then.
        if (gm.b == 1) {
            // gm.b changes only in the delayed wait, 0.15 s from now, so the test for 2 below
            // cannot also pass in this call.
            showFill(0);
            log(fmt::format("{}", scl));
            find("drp8").get<parkingbar>().enabled = false;
            find("Model_Bus").get<engine::Rigidbody>().isKinematic = true;
            invoke("wait", 0.15f);
        }
        if (gm.b == 2) {
            showFill(0);
            GameObject zone = find("colider9");
            zone.get<parkingbar>().enabled = false;
            zone.get<engine::BoxCollider>().enabled = false;
            invoke("wait2", 0.13f);
            find("Model_Cars_SUV").get<engine::Rigidbody>().isKinematic = true;
        }
        if (gm.b == 3) {
            // The last stage schedules no hand-over; it ends the level as levels 1 to 7 do.
            find("Model_Cars_Van_Deliver").get<engine::Rigidbody>().isKinematic = true;
            parking.setActive(false);
            if (!gm.gameover) {
                gm.gamewin = true;
                find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
            }
        }
    }
    // 4. Levels 9 and 10 park nothing.
}

// Raising level8 closes the zone just finished to any check that comes later. The next zone's
// collider is enabled here, and gm.i at 2 lets that zone arm itself on its first entry.
void parkingbar::wait() {
    GameManager& gm = GameManager::Instance();
    // 1.
    gm.b = 2;
    // 2.
    parking.setActive(false);
    plan.setActive(false);
    plan1.setActive(true);
    car.setActive(true);
    bus.setActive(false);
    // 3.
    GameObject suv = find("Model_Cars_SUV");
    find("DrvMainCamera").get<engine::FollowCamera>().target = suv;
    // 4.
    suv.transform().setLocalPosition({-27.4f, -2.2f, 346.54f});
    // The turn is not set through the local call used for the position, so the two are not
    // relative to the same thing.
    suv.transform().setEulerAngles({0, 90, 0});
    // 5.
    find("colider9").get<engine::BoxCollider>().enabled = true;
    // 6.
    gm.i = 2;
    level8 = true;
}

// The same hand-over one stage on: with gm.i at 3 it is the second arming test in onTriggerEnter
// that applies to the next zone.
void parkingbar::wait2() {
    GameManager& gm = GameManager::Instance();
    // 1.
    gm.b = 3;
    // 2.
    parking.setActive(false);
    plan1.setActive(false);
    plan2.setActive(true);
    van.setActive(true);
    car.setActive(false);
    // 3.
    GameObject deliveryVan = find("Model_Cars_Van_Deliver");
    find("DrvMainCamera").get<engine::FollowCamera>().target = deliveryVan;
    // 4.
    deliveryVan.transform().setLocalPosition({-136.4f, -1.75f, 198.8f});
    deliveryVan.transform().setEulerAngles({0, -90, 0});
    // 5.
    find("drp10").get<engine::BoxCollider>().enabled = true;
    // 6.
    gm.i = 3;
    level8 = true;
}

void parkingbar::describe(engine::Describe<parkingbar>& d) {
    d.ref("parking", &parkingbar::parking)
        .ref("bus", &parkingbar::bus)
        .ref("car", &parkingbar::car)
        .ref("van", &parkingbar::van)
        .ref("plan", &parkingbar::plan)
        .ref("plan1", &parkingbar::plan1)
        .ref("plan2", &parkingbar::plan2)
        .field("scl", &parkingbar::scl)
        .field("level8", &parkingbar::level8)
        .field("onetime", &parkingbar::onetime)
        .op("wait1", &parkingbar::wait1)
        .op("wait3", &parkingbar::wait3)
        .op("wait", &parkingbar::wait)
        .op("wait2", &parkingbar::wait2)
        .finds({"bar", "Model_Bus", "Model_Cars_Van_Deliver", "Model_Cars_SUV", "Model_Cars_Van_Hummer",
                "drp8", "colider9", "drp10", "DrvMainCamera", "GamePlay"});
}

}  // namespace game
