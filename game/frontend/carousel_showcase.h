#pragma once
// The main menu's street shows the vehicle its carousel shows: of the four `models` (in carousel order),
// every frame the one the carousel is on (MainMenu.truck_num, 1 … 4) is shown and the others hidden.
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

class CarouselShowcase final : public engine::Behaviour {
public:
    engine::GameObject menu;                 // the object with the MainMenu behaviour
    std::vector<engine::GameObject> models;  // one per carousel vehicle

    void update() override;

    static void describe(engine::Describe<CarouselShowcase>& d);
};

}  // namespace game
