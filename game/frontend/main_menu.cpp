/*
 * Runs the main menu: start() layers the sprites, flies the buttons in and starts the ads, and the
 * operations registered in describe() answer the buttons. The privacy, settings and quit
 * operations hide the menu panels through showMenuPanel(). The privacy notice of a first opening
 * also stops the clock, which holds back the scaled button tweens until it is closed. Scene
 * changes go through loadScene(), which sets the clock running again first. truck_num is shared
 * state: the arrows change it and CarouselShowcase reads it every frame.
 */
#include "game/frontend/main_menu.h"

#include "engine/kits/ui/sprite.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/tween.h"
#include "game/frontend/sounds_manager.h"
#include "game/frontend/store_pages.h"
#include "game/services/analytics_palvex.h"
#include "game/services/mob_ads_network.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {
// Kept in the world's run-local storage rather than in a global, and filled by start(); before
// that instance() finds no live menu.
struct Statics {
    engine::Handle<MainMenu> instance;
};

void setSortingOrder(GameObject o, int order) {
    o.get<engine::Sprite>().sortingOrder = order;
}

// Each button moves along the world x axis only.
void flyTo(GameObject button, float x, float delay) {
    engine::tween::moveX(button, x, 0.5f).delay(delay).ease(engine::Ease::OutElastic);
}
}  // namespace

// Gives null when there is no current world, or when the stored handle no longer refers to a
// living menu, so callers must test the result.
MainMenu* MainMenu::instance() {
    auto* w = engine::World::currentOrNull();
    if (!w) return nullptr;
    auto& h = w->runLocal<Statics>().instance;
    return h.alive() ? &h.get() : nullptr;
}

void MainMenu::describe(engine::Describe<MainMenu>& d) {
    // start() reads menuPanel[0] to [2] and levelpanel[0], and ExitButton() reads quit_Panel[0] to
    // [2], so these lists need at least 3, 1 and 3 entries.
    d.ref<engine::Sprite>("menuPanel", &MainMenu::menuPanel, 3)
        .ref<engine::Sprite>("bgs", &MainMenu::bgs, 2)
        .ref<engine::Sprite>("busOrder", &MainMenu::busOrder, 4)
        .ref<engine::Sprite>("levelpanel", &MainMenu::levelpanel, 1)
        .ref<engine::Sprite>("quit_Panel", &MainMenu::quit_Panel, 3)
        .ref("PolicyPanel", &MainMenu::PolicyPanel)
        .field("truck_num", &MainMenu::truck_num)
        .op("buttonClick", &MainMenu::buttonClick)
        .op("PlayBtnUp", &MainMenu::PlayBtnUp)
        .op("RateBtnUp", &MainMenu::RateBtnUp)
        .op("FunBtnUp", &MainMenu::FunBtnUp)
        .op("policy", &MainMenu::policy)
        .op("accept", &MainMenu::accept)
        .op("visitweb", &MainMenu::visitweb)
        .op("setting", &MainMenu::setting)
        .op("ExitButton", &MainMenu::ExitButton)
        .op("quit_No", &MainMenu::quit_No)
        .op("quit_Yes", &MainMenu::quit_Yes)
        .op("rightArrow", &MainMenu::rightArrow)
        .op("leftArrow", &MainMenu::leftArrow)
        .op("car1", &MainMenu::car1)
        .op("car2", &MainMenu::car2)
        .op("car3", &MainMenu::car3)
        .op("car4", &MainMenu::car4)
        .op("backBUtton", &MainMenu::backBUtton)
        .op("CustumDisplayBanner", &MainMenu::CustumDisplayBanner)
        .finds({"BtnPlay", "BtnRate", "BtnPolicy", "BtnSetting", "BtnExit", "Quitpanel", "Experiment",
                "MobAdsNetwork"});
}

void MainMenu::start() {
    // 1.
    world().runLocal<Statics>().instance = *this;
    world().device().setSleepTimeout(engine::Device::NeverSleep);

    // 2. The very first opening: the privacy notice, with the world frozen until the player closes it.
    engine::Prefs& prefs = world().prefs();
    // The default of 1 makes an absent key count as a first opening. The key is set to 0 as soon
    // as the notice is shown, not when it is accepted, so later starts skip it.
    if (prefs.getInt("FIRSTTIMEOPENING", 1) == 1) {
        log("First Time Opening");
        PolicyPanel.setActive(true);
        world().clock().setTimeScale(0);
        prefs.setInt("FIRSTTIMEOPENING", 0);
    } else {
        log("NOT First Time Opening");
        PolicyPanel.setActive(false);
    }

    // 3.
    truck_num = 1;

    // 4.
    for (GameObject bg : bgs) setSortingOrder(bg, 0);
    // Sorting orders used here: backgrounds 0, menu panels 1, vehicles 2, level panel 6.
    // ExitButton() later gives the quit panels 3, between the vehicles and the level panel.
    for (int k = 0; k < 3; ++k) setSortingOrder(menuPanel[k], 1);
    for (GameObject bus : busOrder) setSortingOrder(bus, 2);
    setSortingOrder(levelpanel[0], 6);

    // 5. The fly-in waits while the world is frozen.
    flyTo(find("BtnPlay"), 0.f, 0.25f);
    flyTo(find("BtnRate"), -2.75f, 0.5f);
    flyTo(find("BtnPolicy"), 2.75f, 0.5f);
    flyTo(find("BtnSetting"), -3.3f, 0.5f);
    flyTo(find("BtnExit"), -3.3f, 0.5f);

    // 6.
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::MainMenu);

    // 7. The ad manager belongs in this scene; without it the line below is a scene fault.
    MobAdsNetwork& ads = find("MobAdsNetwork").get<MobAdsNetwork>();
    // ConcentAndPolicy calls InitializeAds() too, so the flag is tested to avoid starting the ads
    // again here.
    if (!ads.initialized) ads.InitializeAds();

    // 8.
    invoke("CustumDisplayBanner", 1.f);
}

void MainMenu::buttonClick() {
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::ButtonSound);
}

void MainMenu::PlayBtnUp() {
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::PlayBtnSoun);
    loadScene(1);
    AnalyticsPalvex::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::PlayButtonClicked);
}

void MainMenu::RateBtnUp() {
    buttonClick();
    openPage(world(), "RateBtnUp", storeAppPage(world().settings()));
}

void MainMenu::FunBtnUp() {
    buttonClick();
    openPage(world(), "FunBtnUp", storeDeveloperPage(world().settings()));
}

// Unlike the first opening, this leaves the clock running; the menu panels are hidden instead.
void MainMenu::policy() {
    PolicyPanel.setActive(true);
    showMenuPanel(false);
}

// Closes the notice for both ways of opening it. After a first opening, setting the time scale to
// 1 also lets the delays of the waiting button tweens begin to count.
void MainMenu::accept() {
    buttonClick();
    PolicyPanel.setActive(false);
    world().clock().setTimeScale(1);
    showMenuPanel(true);
}

void MainMenu::visitweb() {
    buttonClick();
    openPage(world(), "visitweb", privacyPage(world().settings()));
    PolicyPanel.setActive(false);
    world().clock().setTimeScale(1);
    showMenuPanel(true);
}

void MainMenu::setting() {
    buttonClick();
    if (auto* sounds = SoundsManager::instance()) {
        sounds->SettingsPanel();
        sounds->Play_Sound(SoundsLocation::ButtonSound);
    }
    showMenuPanel(false);
}

// Only x and y are scaled, so the panel's z scale stays as it is and the third target value is
// ignored.
void MainMenu::ExitButton() {
    engine::tween::scaleLocal(find("Quitpanel"), {1.f, 1.f, 1.f}, 0.5f, engine::Axes::XY)
        .ease(engine::Ease::OutElastic);
    showMenuPanel(false);
    for (int k = 0; k < 3; ++k) setSortingOrder(quit_Panel[k], 3);
}

void MainMenu::quit_No() {
    buttonClick();
    // Shrinks the panel to nothing instead of deactivating it. Being another scale request on the
    // same object, it replaces an opening tween still running and starts from the size reached so
    // far.
    engine::tween::scaleLocal(find("Quitpanel"), {0.f, 0.f, 0.f}, 0.5f, engine::Axes::XY)
        .ease(engine::Ease::OutElastic);
    showMenuPanel(true);
}

void MainMenu::quit_Yes() {
    world().device().quit();
    AnalyticsPalvex::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::QuitedGame);
}

// Steps first, then clamps: at 4 the number becomes 5, is put back to 4, and the carousel stays
// put. Otherwise the carousel slides 14 units towards negative x, for example from 0 to -14, while
// truck_num already names the new vehicle.
void MainMenu::rightArrow() {
    truck_num += 1;
    if (truck_num > 4) {
        truck_num = 4;
        return;
    }
    GameObject carousel = find("Experiment");
    engine::tween::moveX(carousel, carousel.transform().position().x - 14.f, 0.2f)
        .ease(engine::Ease::OutElastic);
}

// Mirror of rightArrow(): at 1 the number falls to 0 and is put back to 1 without a move.
void MainMenu::leftArrow() {
    truck_num -= 1;
    if (truck_num <= 0) {
        truck_num = 1;
        return;
    }
    GameObject carousel = find("Experiment");
    engine::tween::moveX(carousel, carousel.transform().position().x + 14.f, 0.2f)
        .ease(engine::Ease::OutElastic);
}

// The four car operations pass a fixed number, independent of truck_num.
void MainMenu::car1() {
    chooseVehicle(1);
}
void MainMenu::car2() {
    chooseVehicle(2);
}
void MainMenu::car3() {
    chooseVehicle(3);
}
void MainMenu::car4() {
    chooseVehicle(4);
}

// Sends the buttons out to world x -7, the play button last. These moves replace any fly-in still
// waiting or running on the same buttons.
void MainMenu::backBUtton() {
    flyTo(find("BtnPlay"), -7.f, 0.5f);
    flyTo(find("BtnRate"), -7.f, 0.25f);
    flyTo(find("BtnPolicy"), -7.f, 0.25f);
    flyTo(find("BtnSetting"), -7.f, 0.25f);
    flyTo(find("BtnExit"), -7.f, 0.25f);
}

// Does nothing without an ad manager, whereas start() requires one in the scene.
void MainMenu::CustumDisplayBanner() {
    if (auto* ads = MobAdsNetwork::instance()) ads->showBanner();
}

void MainMenu::showMenuPanel(bool shown) {
    for (GameObject panel : menuPanel) panel.setActive(shown);
}

void MainMenu::chooseVehicle(int number) {
    // The choice is stored in GameManager before the load is requested, so it is in place for the
    // next scene.
    GameManager::Instance().bus_Number = number;
    loadScene(1);
}

// A new scene never starts frozen: the privacy notice of the first opening may still hold the world.
void MainMenu::loadScene(int buildIndex) {
    world().clock().setTimeScale(1);
    world().scenes().requestLoad(buildIndex);
}

}  // namespace game
