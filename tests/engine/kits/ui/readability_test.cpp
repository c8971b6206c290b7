// Whether a frame's interface can be read: labels over labels, labels cut by pictures, labels that do
// not fit, controls that show nothing, and what an opaque dialog drawn between them forgives.
#include "engine/kits/ui/readability.h"

#include "engine/kits/ui/screen.h"
#include "engine/render/backend.h"
#include "engine/render/text_layout.h"
#include "render_scene.h"

using namespace engine;

namespace {

// Each call to faults() builds its own Screen over the store, and one backend both draws the frame
// and is handed to the check.
struct ReadabilityTest : enginetest::RenderFixture {
    // At this size a canvas unit is 80 pixels (720 / 9), so the screen runs from -8 to 8 across
    // and from -4.5 to 4.5 up.
    HeadlessRenderBackend backend{{1280, 720}};
    std::vector<std::string> faults() {
        Screen screen(store(), "", backend);
        // Presenting comes first because the check reads the interface part of the last frame
        // drawn.
        screen.present();
        return readabilityFaults(screen.layout(), screen.lastFrame().interface, backend);
    }
};

// Position and size are in canvas units about the centre: x 7.5 with the default width 3 spans 6
// to 9, past the screen's edge at 8. Name and text go into the JSON unescaped, so neither may hold
// a quote or a backslash.
std::string label(std::string_view name, float x, float y, std::string_view text, float w = 3.f,
                  float h = 0.9f) {
    // Doubled braces are fmt's escape for the single ones JSON needs.
    return fmt::format(
        R"({{ "name": "{}", "position": [{}, {}, 0], "components": [ {{ "type": "UiRect", "width": {}, "height": {} }},
                         {{ "type": "TextMesh", "text": "{}" }} ] }})",
        name, x, y, w, h, text);
}

// The children are objects already joined by commas, without brackets. They are passed as an
// argument, which fmt does not parse again, so their own braces stay single.
std::string canvas(std::string_view name, int order, const std::string& children) {
    return fmt::format(
        R"({{ "name": "{}", "components": [ {{ "type": "Canvas", "sortingOrder": {} }} ], "children": [ {} ] }})",
        name, order, children);
}

const std::string kPanel =
    R"({ "name": "Panel", "components": [ { "type": "UiRect", "width": 8, "height": 5 }, { "type": "Sprite", "color": [0.1, 0.1, 0.2, 1] } ] })";
// Only the alpha differs from kPanel, 0.4 against 1, so a different verdict on the same dialog can
// come only from its opacity.
const std::string kSeeThrough =
    R"({ "name": "Panel", "components": [ { "type": "UiRect", "width": 8, "height": 5 }, { "type": "Sprite", "color": [0.1, 0.1, 0.2, 0.4] } ] })";

}  // namespace

TEST_F(ReadabilityTest, EachFaultIsFoundAndAnOpaqueDialogBetweenForgivesWhatItHides) {
    struct Case {
        const char* what;
        std::string objects;
        // Overlap messages name the element drawn later first, then the one beneath it.
        std::vector<std::string> faults;
    } cases[] = {
        {"two labels apart", canvas("C", 0, label("A", -3, 0, "Left") + "," + label("B", 3, 0, "Right")), {}},
        {"two labels partly one over the other",
         canvas("C", 0, label("A", 0, 0, "Steer") + "," + label("B", 0.3f, 0.2f, "Gas")),
         {"B \"Gas\" lies over A \"Steer\""}},
        {"a label under an opaque dialog on a canvas above",
         canvas("Hud", 0, label("Hint", 0, 0, "Accelerate")) + "," +
             canvas("Dialog", 1, kPanel + "," + label("Title", 0, 0.2f, "Paused")),
         {}},
        {"a label under a see-through dialog",
         canvas("Hud", 0, label("Hint", 0, 0, "Accelerate")) + "," +
             canvas("Dialog", 1, kSeeThrough + "," + label("Title", 0, 0.2f, "Paused")),
         {"Title \"Paused\" lies over Hint \"Accelerate\""}},
        {"a label half under a panel",
         canvas("Hud", 0, label("Hint", 4, 0, "Accelerate")) + "," + canvas("Dialog", 1, kPanel),
         {"Hint \"Accelerate\" is cut by Panel"}},
        {"a label too long for its button",
         canvas("C", 0, label("Long", 0, 0, "Stop the vehicle and inspect the driver", 2.f)),
         {"Long \"Stop the vehicle and inspect the driver\" does not fit its element"}},
        {"a label half off the screen",
         canvas("C", 0, label("Edge", 7.5f, 0, "Menu")),
         {"Edge \"Menu\" runs off the screen"}},
        {"a label wholly off the screen (a carousel's next page)",
         canvas("C", 0, label("Away", 30, 0, "Menu")),
         {}},
        {"a blank button and one with an icon",
         canvas(
             "C", 0,
             R"({ "name": "Blank", "position": [-3, 0, 0], "components": [ { "type": "UiRect", "width": 1, "height": 1 }, { "type": "Sprite" },
                                { "type": "Button" } ] },
                            { "name": "Turn", "position": [3, 0, 0], "components": [ { "type": "UiRect", "width": 1, "height": 1 },
                                { "type": "Sprite", "shape": "Left" }, { "type": "Button" } ] },
                            { "name": "Labelled", "position": [0, -3, 0], "components": [ { "type": "UiRect", "width": 3, "height": 1 },
                                { "type": "Sprite" }, { "type": "Button" } ],
                              "children": [ { "name": "Caption", "components": [ { "type": "TextMesh", "text": "OK" } ] } ] })"),
         {"Blank is a control with neither a label nor an icon"}},
        {"two buttons one partly over the other",
         canvas(
             "C", 0,
             R"({ "name": "Skip", "position": [0, 0, 0], "components": [ { "type": "UiRect", "width": 3, "height": 1 }, { "type": "Sprite" },
                                { "type": "Button" }, { "type": "TextMesh", "text": "Skip" } ] },
                            { "name": "Brake", "position": [1.8, 0, 0], "components": [ { "type": "UiRect", "width": 1.2, "height": 1.2 }, { "type": "Sprite" },
                                { "type": "Button" }, { "type": "TextMesh", "text": "B", "fontSize": 0.3 } ] })"),
         {"Brake lies over the control Skip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, or the canvases of the case before would add their own
        // faults.
        tw.makeWorld();
        load(c.objects);
        // The whole list is compared, so an extra fault fails the case just as a missing one does.
        EXPECT_EQ(faults(), c.faults);
    }
}

TEST(TextLayout, LinesBreakAtSpacesInWideElementsAndShrinkInNarrowOnes) {
    HeadlessRenderBackend backend;
    UiDraw u;
    u.kind = UiDraw::Kind::Text;
    u.font = "DejaVuSans-Bold";
    u.fontPixels = 36.f;
    u.min = {0, 0};
    u.max = {500, 130};
    u.text = "Brake and accelerate with the pedals";
    // The box has height for a second line, so the text wraps and keeps its 36 pixels.
    PlacedText wide = placeText(u, backend);
    EXPECT_EQ(wide.lineCount, 2);
    EXPECT_EQ(wide.pixels, 36);
    EXPECT_FALSE(wide.clipped);
    EXPECT_LE(wide.width, 500.f);
    // The newline takes the place of the space after "accelerate", at index 20, so no blank is
    // left at the line's end.
    EXPECT_EQ(wide.lines.find('\n'), std::string("Brake and accelerate").size());

    u.text = "Steer with the wheel\nor the arrows";  // the author's break holds
    EXPECT_EQ(placeText(u, backend).lineCount, 2);

    u.max = {200, 60};  // a button: one line, smaller
    u.text = "Stop the car";
    PlacedText narrow = placeText(u, backend);
    EXPECT_EQ(narrow.lineCount, 1);
    // The size gives way before the line breaks, but at 23 pixels or more the label is still
    // whole.
    EXPECT_LT(narrow.pixels, 36);
    EXPECT_GE(narrow.pixels, 23);
    EXPECT_FALSE(narrow.clipped);
    // The box runs from 0 to 200, so the two edges of text centred on 100 add up to 200.
    EXPECT_NEAR(narrow.min.x + narrow.max.x, 200.f, 1.f);  // centred

    // The advance widths are those of the font as drawn: "Welcome to Patrol. We keep" is 15.988 em wide.
    EXPECT_NEAR(dejaVuWidth("Welcome to Patrol. We keep", "DejaVuSans-Bold", 1000.f), 15988.f, 1.f);
    // At 1000 pixels to the em the width reads in thousandths of an em. The regular face is
    // narrower: at 36 pixels this text takes about 511 pixels against 576 in bold, so measuring
    // with the wrong face would move line breaks.
    EXPECT_NEAR(dejaVuWidth("Welcome to Patrol. We keep", "DejaVuSans", 1000.f), 14184.f, 1.f);
}
