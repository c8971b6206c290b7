/*
 * Tells whether any listed dialog is on screen, passing over those that are gone, inactive or on a
 * disabled canvas.
 */
#include "engine/kits/ui/hidden_under.h"

#include <cmath>

#include "engine/core/object_store.h"
#include "engine/render/canvas.h"

namespace engine {

bool HiddenUnder::covered() const {
    for (GameObject dialog : dialogs) {
        if (dialog.empty() || !dialog.alive() || !dialog.activeInHierarchy()) continue;
        if (const auto* c = dialog.tryGet<Canvas>(); c && !c->enabled) continue;
        const glm::vec3 at = dialog.transform().localPosition();
        // Both axes must lie strictly inside: in an area 16 wide, x 7.9 covers and x 20 does not.
        if (std::abs(at.x) < 0.5f * kCanvasReferenceWidth && std::abs(at.y) < 0.5f * kCanvasReferenceHeight)
            return true;
    }
    return false;
}

}  // namespace engine
