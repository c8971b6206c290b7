#pragma once
// The bot's plans: a level is a list of steps played in order, one frame at a time. A step is asked
// every frame whether it is done; before it is, it acts for that frame (holds actions, taps a button).
// Done steps are passed within the same frame, so a step that is already satisfied costs nothing.
//
// What a step sees is BotEyes: what a player can see on screen. What it does goes through the host's
// finger (BotContext::tap, one tap a frame) and the controls layer's actions.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/kits/drive/drive.h"
#include "harness/replay.h"

namespace patrol {

class BotEyes {
public:
    explicit BotEyes(PlayHost& host);

    engine::World& world();
    // The first object with that name (or A/B path), active or not; empty when there is none.
    engine::GameObject find(const std::string& name);
    static bool shown(engine::GameObject o);
    // A dialog has slid in: shown, at local x 0 (where the game's dialogs come to rest).
    bool dialogIn(const std::string& name);
    std::string sceneName();
    // The level clock as the player reads it ("m:ss"), in seconds.
    std::optional<int> clockSeconds();
    // The car on screen (the one the driving camera follows), or empty while the player is not driving.
    engine::GameObject drivenVehicle();
    engine::GameObject levelRoot(int level);
    // The gun sight on screen: the camera a live weapon shoots from, while its rig shows the crosshair.
    struct Sight {
        engine::Transform eye;
        float fov = 60.f;
        float range = 300.f;
    };
    std::optional<Sight> gunSight();
    // The enemies in sight of the player: shown, tagged "Enemy", with health left on their bar.
    std::vector<engine::GameObject> enemies();
    // The fill of the health bar shown over it (a child with an Image), if it has one.
    std::optional<float> healthBar(engine::GameObject o);
    // Where a shot at it hits: the middle of its box collider, else its position.
    glm::vec3 aimPoint(engine::GameObject o);
    // The level's authored route ("BotRoute" under its root: "Nav1", "Nav2", …), world positions.
    std::vector<glm::vec3> route(int level);
    // The world positions of the children "Nav1", "Nav2", … of an object, by number.
    static std::vector<glm::vec3> navPoints(engine::GameObject holder);

private:
    PlayHost& host_;
    std::map<std::string, std::pair<engine::GameObject, bool>, std::less<>> found_;
    engine::World* cachedWorld_ = nullptr;
    uint64_t cachedLoads_ = 0;
};

struct BotContext {
    PlayHost& host;
    BotEyes& eyes;
    int level = 0;
    double dt = 1.0 / 60.0;       // real seconds a frame
    double levelTime = 0;         // game seconds since the level's run was launched
    double stepStarted = 0;       // levelTime when the current step began
    long long framesInScene = 0;  // frames since the active scene changed
    bool tappedThisFrame = false;
    bool watchAds = false;    // a rewarded video is watched to the end (else skipped)
    bool offerTaken = false;  // the rewarded offer was taken and its reward granted
    bool finished = false;    // the run ends after this frame's steps

    // A tap on the object's on-screen control (false: not on screen, covered, or the finger is busy).
    bool tap(engine::GameObject o);
};

using Step = std::function<bool(BotContext&)>;

namespace steps {
// Done once that scene is active and a frame of it has run.
Step waitScene(std::string name);
// Done once the object's on-screen control has been tapped (tried every frame until it is on screen).
Step tap(std::string name);
// Drives the car on screen through the points (asked for once, when the car is first on screen); done
// once it has stopped at the last one.
// Aims the gun sight on screen at the enemy nearest its middle and holds fire while one is on screen;
// done once no enemy is left in range for `seconds` (the fight is over, or there is nothing to fight).
Step fight(double seconds = 3.0);
Step drive(std::function<std::vector<glm::vec3>(BotContext&)> points,
           engine::drive::RouteOptions options = {});

// ---- at a road check, on foot (bot_steps_foot.cpp) ----
// Drives the car on screen up beside the level's traffic vehicle of that name (on its driver's side) and
// taps the stop button once it shows with the two alongside; done once the officer is out of the car.
Step pullOver(std::string vehicle);
// Walks the officer on screen towards what `goal` names, with the move actions along the view he is seen
// through (stepping aside a moment when something holds him); done once `arrived` holds.
Step walkTo(std::function<engine::GameObject(BotContext&)> goal, std::function<bool(BotContext&)> arrived);
// Walks up to the driver who stepped out of that vehicle; done once the inspection has begun (the
// officer is off the screen).
Step walkToDriver(std::string vehicle);
// Done once the officer is back on screen (the driver was let go).
Step awaitVerdict();
// Walks back to the patrol car's open door; done once the enter-car button shows.
Step walkBackToCar();
// The whole road check: for each vehicle in turn, stop it, inspect its driver and get back in. An
// arrest (or the last driver) ends the level on the way; the steps left then wait for nothing.
std::vector<Step> roadCheck(const std::vector<std::string>& traffic);

// Vehicle missions (bot_steps_vehicle.cpp).
// Rams the fleeing cars named (the nearest one still on the minimap first) in the car on screen: drives
// at where each is going, hits it, backs off when the mission bar shows the hit, and comes again; done
// once `stops` of them have stopped (lost their minimap markers).
Step ram(std::vector<std::string> cars, int stops);
// Parks the car on screen in the bay `zone` (a trigger box, its long side the way in): drives into it
// from the end nearer the car and stops in its middle with all four wheels inside; done once the game
// has taken that car away (handed over the next one, or ended the level).
Step park(std::string zone);
}  // namespace steps

// The steps that win a level once its gameplay scene is on screen: its mission (game/level/level_facts.h).
std::vector<Step> levelPlan(int level);
// The level's authored route, then the goal: the object named `goal` under the level's root. A route
// that runs on past the goal (to a later stop) is driven from where the car is to the point nearest
// the goal.
std::function<std::vector<glm::vec3>(BotContext&)> routeTo(std::string goal);
// Into a trigger: no stop at the end, the trigger stops the car.
engine::drive::RouteOptions through();

// ---- losing (bot_lose.cpp) ----
// The ways the level on screen can be lost, from what its content holds: "road" (a zone tagged "road"
// under its root), "boat" (a "terrorists Boat…"), "forbidden" (tagged "tolven"), "traffic" (a car tagged
// "TrafficCar" in the town, for a level that starts at the wheel), "clock" (every level that does not
// start at the gun under fire), "officer" (a level with a shooting stage), and "offer" (the rewarded video
// in the clock's last half minute, then the win: for the levels whose mission is playable then).
std::vector<std::string> waysToLose(BotContext& c);
// The dialog a way ends on: "GameOverDialog", "TimeOverDialog", "LevelOverDialog", or, for "offer",
// "LevelCompleteDialog".
std::string loseDialog(const std::string& kind);
// The steps that lose the level that way, once its gameplay scene is on screen.
std::vector<Step> losePlan(int level, const std::string& kind);

}  // namespace patrol
