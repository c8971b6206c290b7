#pragma once
// Sprite: a flat picture drawn at its object; higher sorting order draws on top. Pictures are drawn in
// code: a shape (Rect, Rounded with corners of `cornerRadius` canvas units, Circle) or an icon (Pause,
// Play, Back, Replay, Home, Gear, Lock, Star, Cross, Check, Sound, Music, Wheel, Arrow). A white sprite
// (the default) is painted for its role: a panel deep blue, a shape on a button, toggle or slider bright
// blue (a toggle that is off grey), an icon white; any other colour is drawn as given.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/kits/ui/ui_shape.h"

namespace engine {

class Sprite : public Component {
public:
    int sortingOrder = 0;
    Color color{1.f};
    UiShape shape = UiShape::Rounded;
    float cornerRadius = 0.2f;

    static void describe(Describe<Sprite>& d) {
        d.field("sortingOrder", &Sprite::sortingOrder)
            .field("color", &Sprite::color)
            .field("shape", &Sprite::shape)
            .field("cornerRadius", &Sprite::cornerRadius);
    }
};

}  // namespace engine
