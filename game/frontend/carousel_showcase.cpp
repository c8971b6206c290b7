/*
 * Each frame, copies the carousel position of MainMenu onto the active flags of the models.
 */
#include "game/frontend/carousel_showcase.h"

#include "engine/runtime/world.h"  // reference checks of Describe::ref
#include "game/frontend/main_menu.h"

namespace game {

void CarouselShowcase::update() {
    const auto* carousel = menu.tryGet<MainMenu>();
    if (!carousel) return;
    for (size_t i = 0; i < models.size(); ++i) {
        // Indexes count from 0 and truck_num from 1, so models[2] is shown at 3. setActive runs
        // only on a change.
        const bool shown = static_cast<int>(i) + 1 == carousel->truck_num;
        if (!models[i].empty() && models[i].activeSelf() != shown) models[i].setActive(shown);
    }
}

void CarouselShowcase::describe(engine::Describe<CarouselShowcase>& d) {
    d.ref<MainMenu>("menu", &CarouselShowcase::menu).ref("models", &CarouselShowcase::models, 4);
}

}  // namespace game
