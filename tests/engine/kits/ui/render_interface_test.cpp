// The interface on screen: where anchored elements land from 4:3 to 21:9, what is drawn in which order,
// and which control a touch at a screen point reaches.
#include "engine/core/object_store_internal.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/interface_layout.h"
#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/toggle.h"
#include "engine/render/canvas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "render_scene.h"

using namespace engine;

namespace {

std::vector<std::string>* journal = nullptr;

struct Menu : Behaviour {
    void Play() { journal->push_back("Play"); }
    void Back() { journal->push_back("Back"); }
    void Pause() { journal->push_back("Pause"); }
    void Sound(bool on) { journal->push_back(on ? "Sound(on)" : "Sound(off)"); }
    void Music(float v) { journal->push_back(fmt::format("Music({:.2f})", v)); }
    static void describe(Describe<Menu>& d) {
        d.op("Play", &Menu::Play)
            .op("Back", &Menu::Back)
            .op("Pause", &Menu::Pause)
            .op("Sound", &Menu::Sound)
            .op("Music", &Menu::Music);
    }
};

struct InterfaceTest : enginetest::RenderFixture {
    std::vector<std::string> calls;
    void SetUp() override {
        journal = &calls;
        tw.registry.add<Menu>("Menu");
        RenderFixture::SetUp();
    }
    void TearDown() override { journal = nullptr; }
    InterfaceLayout layout(glm::vec2 screen, ScreenInsets insets = {}) {
        return layoutInterface(
            liveCanvases(store()), screen,
            [](std::string_view t, std::string_view, float px) {
                return 0.5f * px * static_cast<float>(t.size());
            },
            nullptr, insets);
    }
    const UiElement* element(const InterfaceLayout& l, std::string_view name) {
        for (auto& e : l.elements)
            if (e.object.name() == name) return &e;
        return nullptr;
    }
    // A tap at a point given in canvas units from the screen's centre (+y up).
    Component* tap(glm::vec2 screen, glm::vec2 canvasPoint) {
        InterfaceLayout l = layout(screen);
        return tapAt(l, screen * 0.5f + glm::vec2(canvasPoint.x, -canvasPoint.y) * l.unit);
    }
};

// A menu like the game's: a backdrop, a play button, a back button in the top-left corner, a sound
// toggle and a music slider; a pause dialog on a canvas above it, hidden at first.
const char* kMenu = R"(
    { "name": "Menu", "id": "menu", "components": [ { "type": "Menu" } ] },
    { "name": "Canvas", "components": [ { "type": "Canvas" } ],
      "children": [
        { "name": "Backdrop", "components": [ { "type": "UiRect", "anchor": "Stretch", "width": 0, "height": 0, "blocksTouches": false },
                                             { "type": "Sprite", "shape": "Rect", "color": [0.1, 0.2, 0.4, 1] } ] },
        { "name": "PlayBtn", "position": [0, -2, 0],
          "components": [ { "type": "Sprite" }, { "type": "Button", "target": "#menu", "message": "Play" },
                          { "type": "UiRect", "width": 4, "height": 1.2 } ],
          "children": [ { "name": "PlayLabel", "components": [ { "type": "TextMesh", "text": "PLAY" } ] } ] },
        { "name": "BackBtn", "position": [-7, 4, 0],
          "components": [ { "type": "UiRect", "anchor": "TopLeft", "width": 1, "height": 1 },
                          { "type": "Sprite", "shape": "Back" }, { "type": "Button", "target": "#menu", "message": "Back" } ] },
        { "name": "SoundToggle", "position": [-3, 0, 0],
          "components": [ { "type": "Toggle", "target": "#menu", "message": "Sound" } ] },
        { "name": "MusicSlider", "position": [3, 0, 0],
          "components": [ { "type": "UiRect", "width": 4, "height": 0.5, "hitPadding": 0 },
                          { "type": "Slider", "target": "#menu", "message": "Music" } ] },
        { "name": "PauseBtn", "position": [7, 4, 0],
          "components": [ { "type": "UiRect", "anchor": "TopRight", "width": 1, "height": 1 }, { "type": "MeshRenderer" },
                          { "type": "Sprite", "shape": "Pause" }, { "type": "Button", "target": "#menu", "message": "Pause" } ] } ] },
    { "name": "PauseDialog", "position": [20, 0, 0], "components": [ { "type": "Canvas", "sortingOrder": 1 } ],
      "children": [
        { "name": "PausePanelBg", "components": [ { "type": "UiRect", "width": 8, "height": 6 }, { "type": "Sprite" } ] },
        { "name": "ResumeBtn", "components": [ { "type": "Button", "target": "#menu", "message": "Back" } ] } ] })";

}  // namespace

TEST_F(InterfaceTest, AnchoredElementsStayOnEveryScreenFromFourByThreeToTwentyOneByNine) {
    load(kMenu);
    struct Case {
        glm::vec2 screen;
    } cases[] = {{{1024, 768}}, {{1280, 720}}, {{2560, 1080}}, {{720, 1280}}};
    for (auto& c : cases) {
        InterfaceLayout l = layout(c.screen);
        SCOPED_TRACE(fmt::format("{}x{}", c.screen.x, c.screen.y));
        // The 16 × 9 reference area always fits: every element placed inside it is on screen.
        for (auto& e : l.elements) {
            if (e.object.name() == "PausePanelBg" || e.object.name() == "ResumeBtn" ||
                e.object.name() == "PauseDialog")
                continue;
            EXPECT_GE(e.min.x, -0.5f) << e.object.name();
            EXPECT_GE(e.min.y, -0.5f) << e.object.name();
            EXPECT_LE(e.max.x, c.screen.x + 0.5f) << e.object.name();
            EXPECT_LE(e.max.y, c.screen.y + 0.5f) << e.object.name();
        }
        // Corner anchors keep their distance from their corner: half a unit from the top and the side.
        const UiElement* pause = element(l, "PauseBtn");
        const UiElement* back = element(l, "BackBtn");
        ASSERT_TRUE(pause && back);
        EXPECT_NEAR(c.screen.x - pause->max.x, 0.5f * l.unit, 0.5f);
        EXPECT_NEAR(pause->min.y, 0.f, 0.5f);  // y 4 of 4.5, half a unit tall
        EXPECT_NEAR(back->min.x, 0.5f * l.unit, 0.5f);
        // The backdrop stretches over the whole screen; the centred play button stays centred.
        const UiElement* bg = element(l, "Backdrop");
        EXPECT_NEAR(bg->min.x, 0.f, 0.5f);
        EXPECT_NEAR(bg->max.x, c.screen.x, 0.5f);
        EXPECT_NEAR(bg->max.y, c.screen.y, 0.5f);
        const UiElement* play = element(l, "PlayBtn");
        EXPECT_NEAR((play->min.x + play->max.x) * 0.5f, c.screen.x * 0.5f, 0.5f);
        EXPECT_NEAR(play->max.x - play->min.x, 4 * l.unit, 0.5f);
    }
}

// A banner across the top (or the bottom): the interface lays out in the rest of the screen, its
// corners below the strip, and a tap reaches a control where it is now drawn.
TEST_F(InterfaceTest, TheInterfaceStepsOutOfABannersWay) {
    load(kMenu);
    const glm::vec2 screen(1280, 720);
    for (ScreenInsets insets : {ScreenInsets{58.f, 0.f}, ScreenInsets{0.f, 58.f}}) {
        SCOPED_TRACE(fmt::format("top {} bottom {}", insets.top, insets.bottom));
        InterfaceLayout l = layout(screen, insets);
        EXPECT_NEAR(l.unit, (720.f - 58.f) / 9.f, 0.01f);
        for (auto& e : l.elements) {
            if (e.object.name() == "PausePanelBg" || e.object.name() == "ResumeBtn" ||
                e.object.name() == "PauseDialog")
                continue;
            EXPECT_GE(e.min.y, insets.top - 0.5f) << e.object.name();
            EXPECT_LE(e.max.y, screen.y - insets.bottom + 0.5f) << e.object.name();
        }
        const UiElement* pause = element(l, "PauseBtn");
        EXPECT_NEAR(pause->min.y, insets.top, 0.5f);
        const UiElement* play = element(l, "PlayBtn");
        calls.clear();
        tapAt(l, (play->min + play->max) * 0.5f);
        EXPECT_EQ(calls, std::vector<std::string>{"Play"});
    }
    EXPECT_NEAR(element(layout(screen, {800.f, 800.f}), "PlayBtn")->min.y, 720.f, 1.f)
        << "insets past the screen";
}

// A button's listeners send their messages after its own, and `patrol check` names a message that
// nothing on its receiver offers.
TEST_F(InterfaceTest, AButtonsListenersFollowItsMessageAndEveryMessageHasAReceiver) {
    load(R"({ "name": "Menu", "id": "menu", "components": [ { "type": "Menu" } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas" } ],
          "children": [
            { "name": "PlayBtn", "components": [ { "type": "Sprite" }, { "type": "Button", "target": "#menu", "message": "Play" },
                                                 { "type": "ButtonListener", "target": "#menu", "message": "Pause" },
                                                 { "type": "ButtonListener", "target": "#menu", "message": "Back" } ] },
            { "name": "Typo", "position": [0, -3, 0],
              "components": [ { "type": "Sprite" }, { "type": "Button", "target": "#menu", "message": "Plya" },
                              { "type": "ButtonListener", "message": "Back" } ] } ] })");
    named("PlayBtn").get<Button>().press();
    EXPECT_EQ(calls, (std::vector<std::string>{"Play", "Pause", "Back"}));
    named("PlayBtn").getAll<ButtonListener>()[0]->enabled = false;
    calls.clear();
    named("PlayBtn").get<Button>().press();
    EXPECT_EQ(calls, (std::vector<std::string>{"Play", "Back"}));

    auto problems = [&](const Component& c) { return c.typeInfo().checkValues(c); };
    EXPECT_TRUE(problems(named("PlayBtn").get<Button>()).empty());
    EXPECT_TRUE(problems(*named("PlayBtn").getAll<ButtonListener>()[1]).empty());
    const ValueProblems typo = problems(named("Typo").get<Button>());
    ASSERT_EQ(typo.size(), 1u);
    EXPECT_EQ(typo[0].second, "nothing on \"Menu\" offers \"Plya\"; name an operation of a behaviour there");
    const ValueProblems own = problems(named("Typo").get<ButtonListener>());  // no target: its own object
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].second, "nothing on \"Typo\" offers \"Back\"; name an operation of a behaviour there");
}

TEST_F(InterfaceTest, AStretchedPanelIsTheScreenToWhatItHoldsAndAPictureHoldsItsOneLineLabel) {
    load(R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ],
      "children": [
        { "name": "Hud", "components": [ { "type": "UiRect", "anchor": "Stretch", "width": 0, "height": 0 } ],
          "children": [
            { "name": "Corner", "position": [-7, 4, 0], "components": [ { "type": "UiRect", "anchor": "TopLeft", "width": 1, "height": 1 }, { "type": "Sprite" } ] } ] },
        { "name": "Short", "position": [0, 2, 0], "components": [ { "type": "Sprite" }, { "type": "TextMesh", "text": "Go back to your car" } ] },
        { "name": "Long", "position": [0, -2, 0], "scale": [6, 2, 1],
          "components": [ { "type": "Sprite" }, { "type": "TextMesh", "text": "a line of text far too long for one line on any screen, so it wraps" } ] } ] })");
    for (glm::vec2 screen : {glm::vec2(1024, 768), glm::vec2(1280, 720), glm::vec2(2560, 1080)}) {
        SCOPED_TRACE(fmt::format("{}x{}", screen.x, screen.y));
        InterfaceLayout l = layout(screen);
        const UiElement* corner = element(l, "Corner");
        ASSERT_TRUE(corner);
        EXPECT_NEAR(corner->min.x, 0.5f * l.unit, 0.5f);
        EXPECT_NEAR(corner->min.y, 0.f, 0.5f);
        // The measure here gives half the font size a letter: 19 letters of 0.45 units.
        const UiElement* shortLabel = element(l, "Short");
        EXPECT_GE(shortLabel->max.x - shortLabel->min.x, 19 * 0.5f * 0.45f * l.unit);
        const UiElement* longLabel = element(l, "Long");
        EXPECT_NEAR(longLabel->max.x - longLabel->min.x, 6 * l.unit, 0.5f);
    }
}

TEST_F(InterfaceTest, LabelsDrawOverThePicturesBeforeThemAndHigherCanvasesOnTop) {
    load(kMenu);
    named("PauseDialog").transform().setLocalPosition({0, 0, 0});
    InterfaceLayout l = layout({1280, 720});
    std::vector<std::string> order;
    for (auto& d : l.draws)
        order.push_back(StoreInternal::data(store(), d.object)->name +
                        (d.kind == UiDraw::Kind::Text ? ":text" : ""));
    // A switch draws its track and knob, a slider its track and knob (no fill at its lowest value).
    EXPECT_EQ(order, (std::vector<std::string>{"Backdrop", "PlayBtn", "PlayLabel:text", "BackBtn",
                                               "SoundToggle", "SoundToggle", "MusicSlider", "MusicSlider",
                                               "PauseBtn", "PausePanelBg"}));
    // The switch is on: its knob sits at the right end of its track.
    EXPECT_GT(l.draws[5].min.x, 0.5f * (l.draws[4].min.x + l.draws[4].max.x));
    // The label sits in its button's rectangle, its size in canvas units.
    const UiDraw& label = l.draws[2];
    EXPECT_EQ(label.text, "PLAY");
    EXPECT_NEAR(label.fontPixels, 0.45f * l.unit, 1e-3f);

    // White pictures are painted for their role; a colour of the author's own is drawn as given.
    auto colourOf = [&](std::string_view name) {
        for (auto& d : l.draws)
            if (StoreInternal::data(store(), d.object)->name == name && d.kind == UiDraw::Kind::Shape)
                return d.color;
        return Color(-1.f);
    };
    EXPECT_GT(colourOf("PlayBtn").z, colourOf("PlayBtn").x) << "a button is blue";
    EXPECT_LT(colourOf("PausePanelBg").z, 0.5f) << "a panel is dark";
    EXPECT_EQ(colourOf("PauseBtn"), Color(1.f)) << "an icon is white";
    EXPECT_EQ(colourOf("Backdrop"), Color(0.1f, 0.2f, 0.4f, 1.f));

    // A hidden renderer hides its element; a disabled canvas hides everything on it.
    named("PauseBtn").get<MeshRenderer>().enabled = false;
    named("PauseDialog").get<Canvas>().enabled = false;
    l = layout({1280, 720});
    for (auto& d : l.draws) {
        EXPECT_NE(StoreInternal::data(store(), d.object)->name, "PauseBtn");
        EXPECT_NE(StoreInternal::data(store(), d.object)->name, "PausePanelBg");
    }
}

TEST_F(InterfaceTest, ATouchReachesTheTopmostLiveControlUnderIt) {
    load(kMenu);
    const glm::vec2 screen{1280, 720};
    // Buttons send their message; the hit area reaches a little past the picture.
    EXPECT_EQ(tap(screen, {0, -2}), &named("PlayBtn").get<Button>());
    EXPECT_TRUE(tap(screen, {2.05f, -2}));
    EXPECT_FALSE(tap(screen, {2.3f, -2}));
    EXPECT_FALSE(tap(screen, {0, 2})) << "the backdrop takes no touches: nothing is there";
    // The toggle flips and says so; the slider takes the value under the finger.
    tap(screen, {-3, 0});
    tap(screen, {-3, 0});
    tap(screen, {4, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"Play", "Play", "Sound(off)", "Sound(on)", "Music(0.75)"}));
    EXPECT_NEAR(named("MusicSlider").get<Slider>().value, 0.75f, 1e-4f);

    // Disabled, inactive and hidden controls are passed over.
    calls.clear();
    named("PlayBtn").get<Button>().enabled = false;
    EXPECT_FALSE(tap(screen, {0, -2}));
    named("PlayBtn").get<Button>().enabled = true;
    named("PlayBtn").setActive(false);
    EXPECT_FALSE(tap(screen, {0, -2}));
    named("PlayBtn").setActive(true);
    named("PauseBtn").get<MeshRenderer>().enabled = false;
    InterfaceLayout l = layout(screen);
    glm::vec2 corner{screen.x - l.unit, l.unit};
    EXPECT_FALSE(tapAt(l, corner));
    named("PauseBtn").get<MeshRenderer>().enabled = true;
    EXPECT_TRUE(tapAt(layout(screen), corner));
    EXPECT_EQ(calls, std::vector<std::string>{"Pause"});

    // The pause dialog slides in over the menu: its panel takes the touches that would have reached
    // the play button, and its own button wins over the toggle beneath it.
    calls.clear();
    named("PauseDialog").transform().setLocalPosition({0, 0, 0});
    EXPECT_FALSE(tap(screen, {0, -2}));
    EXPECT_EQ(tap(screen, {0, 0}), &named("ResumeBtn").get<Button>());
    EXPECT_EQ(calls, std::vector<std::string>{"Back"});
    // Esc presses the topmost cancel button on screen: the dialog's resume button over the pause button.
    named("PauseBtn").get<Button>().cancel = true;
    named("ResumeBtn").get<Button>().cancel = true;
    EXPECT_EQ(cancelButton(layout(screen)), &named("ResumeBtn").get<Button>());
    named("ResumeBtn").setActive(false);
    EXPECT_EQ(cancelButton(layout(screen)), &named("PauseBtn").get<Button>());
    named("ResumeBtn").setActive(true);
    // ... and when its canvas is switched off the menu is reachable again.
    named("PauseDialog").get<Canvas>().enabled = false;
    EXPECT_EQ(tap(screen, {0, -2}), &named("PlayBtn").get<Button>());
}

TEST_F(InterfaceTest, TheScreenTakesNoTouchesWhileItsInterfaceCameraIsHidden) {
    load(kMenu);
    load(
        R"({ "name": "hudCamera", "components": [ { "type": "Camera", "depth": 2, "clearFlags": "Depth", "cullingMask": 32 } ] },
            { "name": "World", "components": [ { "type": "Camera" } ] })");
    HeadlessRenderBackend headless({1280, 720});
    Screen screen(store(), "", headless);
    const glm::vec2 play{640, 360 + 2 * 80};
    EXPECT_TRUE(screen.tap(play));
    screen.present();
    EXPECT_TRUE(headless.drew("PlayBtn"));
    ASSERT_EQ(headless.last().cameras.size(), 2u);
    EXPECT_TRUE(headless.last().cameras[1].interface);

    named("hudCamera").setActive(false);
    EXPECT_FALSE(screen.tap(play));
    screen.present();
    EXPECT_FALSE(headless.drew("PlayBtn"));
    EXPECT_EQ(calls, std::vector<std::string>{"Play"});
}

TEST_F(InterfaceTest, AWorldSpaceTagStandsWhereItsObjectIsSeenAndShrinksWithDistance) {
    load(R"({ "name": "Eye", "position": [0, 2, 0], "components": [ { "type": "Camera" } ] },
            { "name": "Tags", "position": [0, 2, 20], "components": [ { "type": "Canvas", "renderMode": "WorldSpace", "worldScale": 0.5 } ],
              "children": [ { "name": "Tag", "components": [ { "type": "Sprite" }, { "type": "TextMesh", "text": "Stop here" },
                                                             { "type": "Button", "target": "#menu", "message": "Play" } ] } ] },
            { "name": "Menu", "id": "menu", "components": [ { "type": "Menu" } ] })");
    RenderWorld rw(store(), "");
    RenderFrame frame;
    auto tagAt = [&](glm::vec3 canvasAt) {
        named("Tags").transform().setLocalPosition(canvasAt);
        rw.build(frame, 1280, 720);
        InterfaceLayout l = layoutInterface(rw.canvases(), {1280, 720}, nullptr, &frame.cameras[0]);
        const UiElement* e = element(l, "Tag");
        return e ? *e : UiElement{};
    };
    UiElement near = tagAt({0, 2, 20});
    EXPECT_NEAR((near.min.x + near.max.x) * 0.5f, 640.f, 1.f) << "straight ahead: the middle of the screen";
    EXPECT_NEAR((near.min.y + near.max.y) * 0.5f, 360.f, 1.f);
    UiElement far = tagAt({0, 2, 40});
    EXPECT_NEAR(far.max.x - far.min.x, (near.max.x - near.min.x) * 0.5f, 1.f) << "twice as far, half as big";
    UiElement right = tagAt({5, 2, 20});
    EXPECT_GT(right.min.x, near.max.x - 1.f) << "to the right in the world, to the right on screen";
    EXPECT_FALSE(right.touchable) << "tags in the world take no touches";
    EXPECT_FALSE(tagAt({0, 2, -10}).object) << "behind the camera: not drawn";
}
