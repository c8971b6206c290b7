#pragma once
// Sprite: a flat picture drawn at its object; higher sorting order draws on top.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Sprite : public Component {
public:
    int sortingOrder = 0;
    Color color{1.f};

    static void describe(Describe<Sprite>& d) {
        d.field("sortingOrder", &Sprite::sortingOrder).field("color", &Sprite::color);
    }
};

}  // namespace engine
