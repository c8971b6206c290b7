#pragma once
// TextMesh: a text label drawn at its object.
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class TextMesh : public Component {
public:
    std::string text;
    Color color{1.f};

    static void describe(Describe<TextMesh>& d) {
        d.field("text", &TextMesh::text).field("color", &TextMesh::color);
    }
};

}  // namespace engine
