// The render layer: primitive shapes, model files, what a frame holds as components come and go, and
// what each camera draws.
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object_store_internal.h"
#include "engine/render/backend.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "render_scene.h"

using namespace engine;
using enginetest::RenderFixture;

// Runs every shape through every detail level. The checks build on each other: indices are proved
// in range before any triangle is read, and each level is compared with level 0 for size and with
// the level before it for triangle count.
TEST(Primitives, EveryFaceLooksOutwardAndTheBoundsHoldEveryVertexAtEveryDetail) {
    for (int detail = 0; detail < kDetailLevels; ++detail)
        for (std::string_view name : {"box", "plane", "cylinder", "sphere", "capsule", "cone", "wedge"}) {
            SCOPED_TRACE(fmt::format("{} at detail {}", name, detail));
            const Primitive* p = primitiveNamed(name);
            ASSERT_NE(p, nullptr);
            const Geometry& g = primitiveGeometry(*p, detail);
            ASSERT_FALSE(g.indices.empty());
            // Three indices make one triangle, so a remainder would leave the loop below reading
            // past the end. The range check that follows is an ASSERT for the same reason: the
            // positions are looked up through these indices.
            ASSERT_EQ(g.indices.size() % 3, 0u);
            for (uint32_t i : g.indices) ASSERT_LT(i, g.vertices.size());
            for (size_t i = 0; i < g.indices.size(); i += 3) {
                glm::vec3 a = g.vertices[g.indices[i]].position, b = g.vertices[g.indices[i + 1]].position,
                          c = g.vertices[g.indices[i + 2]].position;
                // The cross product points to the side from which a, b, c run counter-clockwise:
                // (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Its length is twice the triangle's
                // area.
                glm::vec3 n = glm::cross(b - a, c - a);
                // Where two corners share a position the area is zero and there is no direction to
                // test; the strict comparisons below would fail on such a triangle although
                // nothing of it is visible.
                if (glm::length(n) < 1e-7f) continue;  // the poles of round shapes
                // Counter-clockwise seen from outside: the winding normal points away from the centre, and so
                // does the shading normal of each corner.
                // (A point inside: the plane's "inside" is below it; the wedge's slope runs through the
                // origin.)
                glm::vec3 inside = name == "plane"   ? glm::vec3(0, -1, 0)
                                   : name == "wedge" ? glm::vec3(0, -0.25f, -0.25f)
                                                     : glm::vec3(0);
                // The vector from the inner point to the centroid must have a positive part along
                // the normal. A face lying in a plane through the inner point would give exactly 0
                // and fail, hence the separate inner points for the plane and the wedge.
                glm::vec3 centroid = (a + b + c) / 3.f;
                EXPECT_GT(glm::dot(n, centroid - inside), 0.f) << "triangle " << i / 3;
                // Shading normals may lean away from the face normal on round shapes, so only the
                // sign of the dot product is checked: less than 90 degrees apart.
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_GT(glm::dot(g.vertices[g.indices[i + k]].normal, n), 0.f) << "triangle " << i / 3;
            }
            for (auto& v : g.vertices) EXPECT_LE(glm::length(v.position), g.radius + 1e-5f);
            // Every level is the same size: a coarser one only has fewer triangles.
            EXPECT_NEAR(g.radius, primitiveGeometry(*p).radius, 1e-5f);
            if (detail > 0) {
                // Compared with the next finer level, not with level 0, so two neighbouring levels
                // with the same triangle count fail for a round shape. Flat-sided shapes have
                // nothing to drop and must keep their count.
                const size_t finer = primitiveGeometry(*p, detail - 1).indices.size();
                const bool round =
                    name == "cylinder" || name == "sphere" || name == "capsule" || name == "cone";
                if (round)
                    EXPECT_LT(g.indices.size(), finer);
                else
                    EXPECT_EQ(g.indices.size(), finer);
            }
        }
    // Unit sizes: a box 1 × 1 × 1, a capsule 2 tall.
    EXPECT_NEAR(primitiveGeometry(Primitive::Box).radius, std::sqrt(0.75f), 1e-5f);
    // The radius runs from the origin to the farthest vertex: half of 2 here, and for the box the
    // corner (0.5, 0.5, 0.5), which is sqrt(3 × 0.25), about 0.866, away.
    EXPECT_NEAR(primitiveGeometry(Primitive::Capsule).radius, 1.f, 1e-5f);
    // An unknown name gives null instead of a default shape, so a caller has to check before it
    // dereferences.
    EXPECT_EQ(primitiveNamed("cube"), nullptr);
    // The finest detail for what is large on screen, coarser as it shrinks, never past the last level.
    EXPECT_EQ(detailForPixels(400.f), 0);
    EXPECT_EQ(detailForPixels(2.f), kDetailLevels - 1);
    // Steps through 1, 1.3, 1.69 and so on past 400. A larger level number is coarser, so the
    // level at one size may not be below the level at a size 30% larger.
    for (float px = 1.f; px < 500.f; px *= 1.3f)
        EXPECT_GE(detailForPixels(px), detailForPixels(px * 1.3f)) << px;
}

// First a model that must parse, read back part by part, then a table of texts that must each fail
// with a message naming the place of the error.
TEST(MeshModels, AModelPlacesPartsWithTheirSlotsAndRefusesWhatItCannotRead) {
    Mesh m;
    std::string error;
    ASSERT_TRUE(MeshLibrary::parseModel(R"({ "parts": [
        { "shape": "box", "position": [0, 0.5, 0], "scale": [2, 1, 4] },
        { "shape": "cylinder", "position": [1, 0, 1.5], "rotation": [0, 0, 90], "scale": [0.6, 0.3, 0.6], "material": 2 },
        { "shape": "cylinder", "color": [0.1, 0.1, 0.1, 1] } ] })",
                                        m, error))
        << error;
    ASSERT_EQ(m.parts.size(), 3u);
    EXPECT_EQ(m.parts[1].shape, Primitive::Cylinder);
    EXPECT_EQ(m.parts[1].material, 2);
    // The second part gives a slot and no color, the third a color and no slot; ownColor records
    // which of the two decides how the part is drawn.
    EXPECT_FALSE(m.parts[1].ownColor);
    EXPECT_TRUE(m.parts[2].ownColor) << "a tyre keeps its black whatever the slots say";
    // Column 3 of a glm matrix holds the translation, so this is the y of the part's "position".
    EXPECT_NEAR(m.parts[0].local[3].y, 0.5f, 1e-6f);
    // The first part spans x ±1, y 0 to 1 and z ±2, so its farthest corner is sqrt(1 + 1 + 4),
    // about 2.45, from the origin.
    EXPECT_GT(m.radius, 2.f);  // the 4 m long body is inside the bounds

    // The error is a fragment that the message must contain; part numbers in the paths count from
    // 0. The three large numbers fail for different reasons: 1e999 does not fit a double, 1e39
    // fits a double but not a float, and -1e31 fits a float but lies outside ±10000.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({ "parts": [ { "shape": "cube" } ] })", "/parts/0/shape: expected one of box"},
        {R"({ "parts": [ { "shape": "box" }, { "shape": "box", "material": -1 } ] })", "/parts/1/material"},
        {R"({ "parts": [ { "shape": "box", "colour": [1, 0, 0, 1] } ] })", "/parts/0/colour: unknown key"},
        {R"({ "parts": [ { "shape": "box", "position": [0, 1] } ] })",
         "/parts/0/position: expected [x, y, z]"},
        {R"({ "parts": [] })", "/parts: expected a list"},
        {R"({ "parts": [ { "shape": "box", "color": [1, 0, 0] } ] })",
         "/parts/0/color: expected [r, g, b, a]"},
        {R"({ "parts": [ )", "invalid JSON"},
        {R"({ "parts": [ { "shape": "box", "position": [0, 1e999, 0] } ] })",
         "/parts/0/position"},                                                                  // fuzzing
        {R"({ "parts": [ { "shape": "box", "shape": "cone" } ] })", "invalid JSON at line 1"},  // a key twice
        {R"({ "parts": [ { "shape": "box", "position": [0, 1e39, 0] } ] })",
         "/parts/0/position: expected [x, y, z]"},
        {R"({ "parts": [ { "shape": "box", "position": [0, 0, -1e31] } ] })",
         "each within ±10000"},  // fuzzing
    };
    for (auto& c : cases) {
        Mesh bad;
        // Emptied for each case, or a message left by the case before could satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(MeshLibrary::parseModel(c.text, bad, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(MeshModels, AMissingOrUnknownMeshIsDrawnAsABoxAfterOneErrorLine) {
    DevLog log;
    MemorySink lines;
    log.addSink(&lines);
    // Its own folder: other test processes may run this test at the same time.
    auto dir =
        std::filesystem::temp_directory_path() / ("patrol_render_meshes_" + std::to_string(::getpid()));
    // An ofstream creates a file but not its folders, so the folder has to exist before the next
    // line.
    std::filesystem::create_directories(dir / "meshes");
    // Readable JSON with an unknown shape, so this file fails in the model parser, while
    // missing.json below fails at opening.
    std::ofstream(dir / "meshes" / "broken.json") << R"({ "parts": [ { "shape": "pyramid" } ] })";
    MeshLibrary lib(dir.string(), &log);
    // The second round asks for the same three names again. All six lookups must return a usable
    // mesh, but only the first three may log.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lib.get("meshes/broken.json")->parts.size(), 1u);
        EXPECT_EQ(lib.get("meshes/missing.json")->parts.front().shape, Primitive::Box);
        EXPECT_EQ(lib.get("pyramid")->parts.front().shape, Primitive::Box);
    }
    ASSERT_EQ(lines.lines().size(), 3u) << "one line per bad name, not per use";
    // The lines stand in the order of the first lookups: broken file, missing file, unknown name.
    // The fragment also shows that the parser's path is logged behind the file name.
    EXPECT_NE(lines.lines()[0].text.find("broken.json: /parts/0/shape"), std::string::npos)
        << lines.lines()[0].text;
    EXPECT_NE(lines.lines()[1].text.find("missing.json: cannot open"), std::string::npos);
    // A primitive's name is a mesh name by itself and needs no file in the folder.
    EXPECT_EQ(lib.get("cone")->parts.front().shape, Primitive::Cone);
    std::filesystem::remove_all(dir);
}

namespace {

struct RenderWorldTest : RenderFixture {
    std::unique_ptr<RenderWorld> rw;
    RenderFrame frame;
    void SetUp() override {
        RenderFixture::SetUp();
        // Made before a test loads its scene, so this view sees components arrive one by one. The
        // test with the late view covers the other order.
        rw = std::make_unique<RenderWorld>(store(), "");
    }
    // The camera test derives its viewport numbers from this 1280 × 720 target.
    void build() { rw->build(frame, 1280, 720); }
    // Finds a draw by its object's name, and gives null when the object is not drawn. The pointer
    // goes into frame.meshes, which the next build() fills again, so look it up anew after each
    // build.
    const MeshDraw* meshOf(std::string_view name) {
        for (auto& m : frame.meshes)
            if (StoreInternal::data(store(), m.object)->name == name) return &m;
        return nullptr;
    }
};

}  // namespace

// One scene is changed step by step and built again after each change; a step relies on the state
// the one before it left.
TEST_F(RenderWorldTest, RenderersComeAndGoWithTheirEnabledFlagActivityAndDestruction) {
    load(R"({ "name": "Road", "position": [0, 0, 10], "scale": [8, 0.1, 100],
              "components": [ { "type": "MeshRenderer", "mesh": "plane", "texture": "Stripes", "materials": [[0.2, 0.2, 0.2, 1]] } ] },
            { "name": "Lamp", "children": [ { "name": "Bulb", "position": [0, 5, 0],
              "components": [ { "type": "MeshRenderer", "mesh": "sphere" } ] } ] },
            { "name": "Hud", "components": [ { "type": "Canvas" } ],
              "children": [ { "name": "TimerBg", "components": [ { "type": "MeshRenderer" } ] } ] })");
    build();
    ASSERT_EQ(frame.meshes.size(), 2u) << "a renderer under a canvas is the element's switch, not a mesh";
    const MeshDraw* road = meshOf("Road");
    ASSERT_TRUE(road);
    EXPECT_EQ(road->mesh->parts.front().shape, Primitive::Plane);
    EXPECT_EQ(road->texture, TextureKind::Stripes);
    EXPECT_NEAR(road->colors[0].x, 0.2f, 1e-6f);

    MeshRenderer& bulb = named("Bulb").get<MeshRenderer>();
    bulb.enabled = false;
    build();
    EXPECT_FALSE(meshOf("Bulb"));
    bulb.enabled = true;
    // Only the parent is switched off. The bulb's own enabled flag is true again by now, so its
    // absence can only come from the hierarchy.
    named("Lamp").setActive(false);
    build();
    EXPECT_FALSE(meshOf("Bulb")) << "inactive in the hierarchy";
    named("Lamp").setActive(true);
    build();
    ASSERT_TRUE(meshOf("Bulb"));
    EXPECT_NEAR(meshOf("Bulb")->model[3].y, 5.f, 1e-5f);

    // The world pose is read again only when it may have moved, and then it is the new one.
    named("Lamp").transform().setLocalPosition({3, 0, 0});
    build();
    // Only the lamp moved, to x = 3. The bulb keeps its local (0, 5, 0), so its world position
    // must become (3, 5, 0), in the model matrix and in the bounds centre alike.
    EXPECT_NEAR(meshOf("Bulb")->model[3].x, 3.f, 1e-5f);
    EXPECT_NEAR(meshOf("Bulb")->center.y, 5.f, 1e-5f);

    // Destroying the lamp takes its child with it. The flush carries the destruction out before
    // the build, and the bulb reference above must not be used from here on.
    store().destroy(named("Lamp"));
    store().flushDestroys();
    build();
    EXPECT_FALSE(meshOf("Bulb"));
    EXPECT_EQ(rw->liveRenderers(), 2u);  // the road and the canvas element's switch
}

TEST_F(RenderWorldTest, AViewMadeOnARunningWorldTakesWhatIsAlreadyLive) {
    load(R"({ "name": "Box", "components": [ { "type": "MeshRenderer" } ] },
            { "name": "Cam", "components": [ { "type": "Camera" } ] })");
    // The scene was loaded before this view existed, so it must collect the live components
    // itself. The fixture's own view is on the same store, so two views also have to work side by
    // side.
    RenderWorld late(store(), "");
    RenderFrame f;
    late.build(f, 640, 480);
    EXPECT_EQ(f.meshes.size(), 1u);
    EXPECT_EQ(f.cameras.size(), 1u);
}

TEST_F(RenderWorldTest, CamerasDrawInDepthOrderIntoTheirViewportsAndTheInterfaceGoesWithTheInterfaceCamera) {
    load(R"({ "name": "Minimap", "position": [0, 80, 0], "rotation": [90, 0, 0],
              "components": [ { "type": "Camera", "depth": 1, "rect": [0.75, 0.7, 0.25, 0.3], "clearFlags": "SolidColor" } ] },
            { "name": "Drive", "components": [ { "type": "Camera", "depth": 0, "farClipPlane": 250 } ] },
            { "name": "hudCamera", "components": [ { "type": "Camera", "depth": 2, "clearFlags": "Depth", "cullingMask": 32 } ] })");
    build();
    ASSERT_EQ(frame.cameras.size(), 3u);
    // The scene lists Minimap first, so this order can only come from depth: 0, 1, 2.
    EXPECT_EQ(StoreInternal::data(store(), frame.cameras[0].object)->name, "Drive");
    EXPECT_EQ(StoreInternal::data(store(), frame.cameras[1].object)->name, "Minimap");
    // The rect holds fractions of the target: 0.75 × 1280 = 960, 0.7 × 720 = 504, 0.25 × 1280 =
    // 320 and 0.3 × 720 = 216. The y is not flipped; measured from the opposite edge it would be
    // 0.
    EXPECT_EQ(frame.cameras[1].viewport.x, 960);
    EXPECT_EQ(frame.cameras[1].viewport.y, 504);
    EXPECT_EQ(frame.cameras[1].viewport.width, 320);
    EXPECT_EQ(frame.cameras[1].viewport.height, 216);
    EXPECT_EQ(frame.cameras[0].farPlane, 250.f);
    EXPECT_TRUE(frame.cameras[2].drawsInterface);
    EXPECT_FALSE(frame.interfaceOverlay);
    EXPECT_TRUE(frame.interfaceShown);

    // The cut-scene hides the interface camera, and with it the interface.
    named("hudCamera").setActive(false);
    build();
    EXPECT_EQ(frame.cameras.size(), 2u);
    // An inactive interface camera is not the same as none: while it exists but is off the
    // interface is hidden, and once it is destroyed the interface comes back as an overlay.
    EXPECT_FALSE(frame.interfaceShown);
    // A scene without an interface camera draws its interface over everything.
    store().destroy(named("hudCamera"));
    store().flushDestroys();
    build();
    EXPECT_TRUE(frame.interfaceShown);
    EXPECT_TRUE(frame.interfaceOverlay);
}

TEST_F(RenderWorldTest, ACameraDrawsWhatIsInItsLayersAndBetweenItsPlanes) {
    // The mask -33 has every bit set but bit 5 (value 32), which leaves out layer 5. PastFar lies
    // at 120, beyond the far plane at 100. BigAndNear has its centre 3 behind the camera, but at
    // scale 20 it reaches to z = 7, so a test of centres alone would wrongly drop it.
    load(
        R"({ "name": "Cam", "position": [0, 2, 0], "components": [ { "type": "Camera", "farClipPlane": 100, "cullingMask": -33 } ] },
            { "name": "Ahead", "position": [0, 2, 50], "components": [ { "type": "MeshRenderer" } ] },
            { "name": "PastFar", "position": [0, 2, 120], "components": [ { "type": "MeshRenderer" } ] },
            { "name": "Behind", "position": [0, 2, -20], "components": [ { "type": "MeshRenderer" } ] },
            { "name": "OffToTheSide", "position": [200, 2, 50], "components": [ { "type": "MeshRenderer" } ] },
            { "name": "BigAndNear", "position": [0, 2, -3], "scale": [20, 20, 20], "components": [ { "type": "MeshRenderer" } ] },
            { "name": "OnUiLayer", "layer": 5, "position": [0, 2, 10], "components": [ { "type": "MeshRenderer" } ] },
            { "name": "Right", "position": [10, 2, 30], "components": [ { "type": "MeshRenderer" } ] })");
    HeadlessRenderBackend headless;
    build();
    headless.draw(frame);
    ASSERT_EQ(headless.last().cameras.size(), 1u);
    // Comparing whole lists also catches an object drawn twice or in another order, which asking
    // for single names would miss.
    EXPECT_EQ(headless.last().cameras[0].meshes, (std::vector<std::string>{"Ahead", "BigAndNear", "Right"}));
    EXPECT_TRUE(headless.drew("Ahead"));
    EXPECT_FALSE(headless.drew("PastFar"));

    // +x is to the right of a camera looking along +z: it lands on the right half of the screen.
    const CameraView& v = frame.cameras[0];
    // Dividing by w turns clip coordinates into screen ones, where 0 is the middle of the
    // viewport, so the sign alone tells the half.
    glm::vec4 clip = v.projection * v.view * glm::vec4(10, 2, 30, 1);
    EXPECT_GT(clip.x / clip.w, 0.f);
    // The camera stands at y = 2, so this point is 8 above its line of sight.
    clip = v.projection * v.view * glm::vec4(0, 10, 30, 1);
    EXPECT_GT(clip.y / clip.w, 0.f) << "+y is up";
}
