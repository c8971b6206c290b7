#pragma once
// Image: an on-screen picture, filled from 0 (nothing shown) to 1 (whole) — progress bars and timers.
// The fill shows the picture from its left edge; the picture is a shape as for Sprite (a white one is
// painted a bar's green).
#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/kits/ui/ui_shape.h"

namespace engine {

class Image : public Component {
public:
    Color color{1.f};
    UiShape shape = UiShape::Rect;
    float cornerRadius = 0.1f;

    float fillAmount() const { return fill_; }
    // Clamped to 0 … 1; a value that is not a number leaves the fill as it was.
    void setFillAmount(float f) {
        if (!std::isnan(f)) fill_ = std::clamp(f, 0.f, 1.f);
    }

    static void describe(Describe<Image>& d) {
        d.prop("fillAmount", &Image::fillAmount, &Image::setFillAmount)
            .field("color", &Image::color)
            .field("shape", &Image::shape)
            .field("cornerRadius", &Image::cornerRadius);
    }

private:
    float fill_ = 1.f;
};

}  // namespace engine
