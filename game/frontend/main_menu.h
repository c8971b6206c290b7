#pragma once
// The main menu, on the object "MainMenu" of scene 0: the privacy notice on the very first opening (with
// the world frozen until it is closed), the five menu buttons flying in, the menu music, the ads start-up
// and the banner a second later; play, rate, more games, privacy, settings and the quit dialog; and the
// carousel of four vehicles whose buttons choose one and go on to the selection scene.
//
// Dialogs (privacy, settings, quit) hide every `menuPanel` object and show them again when they close; the
// audio service's settings panel does that through instance().
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

class MainMenu final : public engine::Behaviour {
public:
    // The main menu of the loaded menu scene, or null.
    static MainMenu* instance();

    // Scene references.
    std::vector<engine::GameObject>
        menuPanel;                        // buttons and panels hidden while a dialog is open (at least 3)
    std::vector<engine::GameObject> bgs;  // the two backgrounds (sprites)
    std::vector<engine::GameObject> busOrder;    // the four vehicles of the carousel (sprites)
    std::vector<engine::GameObject> levelpanel;  // a panel drawn above the rest (sprites, at least 1)
    std::vector<engine::GameObject> quit_Panel;  // the three parts of the quit dialog (sprites)
    engine::GameObject PolicyPanel;              // the privacy notice with its accept and web buttons

    int truck_num = 1;  // the vehicle the carousel shows, 1 … 4

    void start() override;

    void buttonClick();
    void PlayBtnUp();
    void RateBtnUp();
    void FunBtnUp();
    void policy();
    void accept();
    void visitweb();
    void setting();
    void ExitButton();
    void quit_No();
    void quit_Yes();
    void rightArrow();
    void leftArrow();
    void car1();
    void car2();
    void car3();
    void car4();
    void backBUtton();
    void CustumDisplayBanner();

    static void describe(engine::Describe<MainMenu>& d);

private:
    void showMenuPanel(bool shown);
    void chooseVehicle(int number);
    void loadScene(int buildIndex);
};

}  // namespace game
