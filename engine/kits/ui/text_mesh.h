#pragma once
// TextMesh: a text label drawn at its object, in `font` (a font family of the system's DejaVu set:
// "DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", ...) `fontSize` canvas units tall, aligned in its
// element's rectangle.
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/kits/ui/ui_shape.h"

namespace engine {

class TextMesh : public Component {
public:
    std::string text;
    Color color{1.f};
    std::string font = "DejaVuSans-Bold";
    float fontSize = 0.45f;
    TextAlign alignment = TextAlign::Center;

    static void describe(Describe<TextMesh>& d) {
        d.field("text", &TextMesh::text)
            .field("color", &TextMesh::color)
            .field("font", &TextMesh::font)
            .field("fontSize", &TextMesh::fontSize)
            .field("alignment", &TextMesh::alignment);
    }
};

}  // namespace engine
