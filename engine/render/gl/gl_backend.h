#pragma once
// GlRenderBackend: draws RenderFrames with OpenGL 3.3 core (or OpenGL ES 3.0: the same calls and
// shaders; see gl_shaders.h) into the current context's default framebuffer. It needs a current
// context made by the window (engine/platform/sdl) and never makes or swaps one itself.
//
// A frame, in order: the shadow map of the sun (the first live directional light with shadows) around
// the first camera that draws the default layer — what stands still kept from earlier frames, what
// moves drawn over a copy of it; then every camera in draw order (but one that a later camera paints
// over, viewport and all) — its viewport cleared as its clear
// flags say, its meshes culled by layer and view, placed in world space on the CPU (round shapes with
// the detail their size on screen needs) and drawn in one call per surface pattern, nearest first (a
// software rasteriser pays per draw and per instance far more than per vertex, and a pixel hidden by a
// nearer one is never shaded), the sky where nothing was drawn — and the interface after the interface
// camera (or over everything when the scene has none), uploaded once and drawn in runs of the same kind
// of picture.
//
// Each pattern, with and without shadows, and each kind of interface picture has a program of its own:
// on a software rasteriser a shader pays for every branch it has, taken or not.
#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/backend.h"
#include "engine/render/gl/gl_text.h"
#include "engine/render/mesh_library.h"

namespace engine::gl {

class GlRenderBackend final : public RenderBackend {
public:
    // A shadow caster that has not moved for this many frames is drawn into the map of what stands still,
    // which is kept from frame to frame; the others are drawn every frame over a copy of it.
    static constexpr int kStillFrames = 10;

    struct Stats {
        int drawCalls = 0;
        int instances = 0;  // mesh parts drawn, over every camera
        int shadowInstances = 0;
        int shadowRedraws = 0;  // of the map of casters that stand still
        int vertices = 0;
    };

    // Compiles the shaders and makes the buffers in the current context; null with `error` filled
    // when the context cannot run them.
    static std::unique_ptr<GlRenderBackend> create(std::function<glm::ivec2()> drawableSize,
                                                   std::string& error);
    ~GlRenderBackend() override;

    glm::ivec2 drawableSize() const override { return size_(); }
    void draw(const RenderFrame& frame) override;
    float textWidth(std::string_view text, std::string_view font, float pixels) override;

    // The pixels of the last drawn frame (before the window swaps), RGBA, top row first.
    std::vector<uint8_t> readPixels(glm::ivec2& size) const;
    const Stats& stats() const { return stats_; }
    // Loading screens drawn so far.
    uint64_t loadingFrames() const { return loadingFrames_; }

private:
    struct Program {
        GLuint id = 0;
        GLint uniform(const char* name) const { return glGetUniformLocation(id, name); }
    };
    struct WorldVertex {
        float position[3];
        float normal[3];
        uint8_t color[4];  // rgb, pattern tint
        float pattern[3];  // u, v, stripe
    };
    struct UiVertex {
        float pixel[2], local[2], uv[2], color[4], shape[4], kind[2];
    };
    struct Stream {
        GLuint vao = 0, vertices = 0, indices = 0;
    };
    struct Placed {
        const MeshDraw* mesh;
        const MeshPart* part;
        float distance2;
        int group;   // world: 2 × the pattern's place in the order drawn, + 1 when point lights reach it
        int detail;  // of round shapes
    };
    // Which mesh program draws a run: one per pattern, with or without the shadow lookup, with or
    // without point lights (the shader's variants come in that order).
    struct MeshVariant {
        TextureKind pattern = TextureKind::None;
        bool shadowed = false;
        bool pointLit = false;
        size_t program() const {
            return static_cast<size_t>(pattern) + (shadowed ? 4u : 0u) + (pointLit ? 8u : 0u);
        }
    };
    struct IndexRange {
        MeshVariant variant;
        size_t first = 0, count = 0;
    };
    // A run of interface quads drawn with one program and texture.
    struct UiRun {
        int mode = 0;  // 0 shapes, 1 icons, 2 text
        GLuint texture = 0;
        size_t first = 0, count = 0;
    };

    explicit GlRenderBackend(std::function<glm::ivec2()> drawableSize);
    bool init(std::string& error);
    // Draws a small frame made in code that takes every program in every state a frame sets up, then
    // forgets it; see the definition.
    void warmUp();
    // Where a shadow caster was last seen, and since when it has stood still.
    struct CasterState {
        const Mesh* mesh = nullptr;
        glm::mat4 model{0.f};
        uint64_t stillSince = 0, seen = 0;
    };
    // Half the side of the square the shadow map covers, in metres.
    static constexpr float kShadowRadius = 50.f;

    void allocateShadowMaps();
    void drawShadowMap(const RenderFrame& frame, const LightDraw& sun, const CameraView& view);
    void drawShadowCasters(int map, bool clear);
    // The frame's meshes placed for one view: for the shadow map (`shadowCasters`), the casters that
    // drawShadowMap marked with `casterPass` (1 still, 2 moving).
    // For the world, `toLight` (towards the sun) when the view's shadows are drawn.
    void collect(const RenderFrame& frame, const CameraView& view, bool shadowCasters,
                 const std::vector<const LightDraw*>& points, uint8_t casterPass = 0,
                 const glm::vec3* toLight = nullptr);
    void upload(bool forShadow);
    void drawWorld(const RenderFrame& frame, const CameraView& view, const LightDraw* sun, bool shadows);
    void drawSky(const RenderFrame& frame, const CameraView& view);
    void drawInterface(const RenderFrame& frame);
    void quad(glm::vec2 lo, glm::vec2 hi, const Color& c, glm::vec4 shape, float kind, int mode,
              GLuint texture);

    std::function<glm::ivec2()> size_;
    std::array<Program, 16> mesh_;  // by MeshVariant::program()
    std::array<Program, 3> ui_;     // by UiRun mode
    Program shadow_, sky_;
    Stream world_, shadowStream_, ui_stream_;
    std::vector<UiVertex> uiVertices_;
    std::vector<UiRun> uiRuns_;
    std::vector<Placed> placed_;
    std::vector<IndexRange> ranges_;
    std::vector<WorldVertex> vertices_;
    std::vector<float> shadowVertices_;
    std::vector<uint32_t> indices_;
    std::vector<uint32_t> unshadowed_;  // the current run's triangles outside the shadow map
    GLuint emptyVao_ = 0;
    // The shadow maps: [0] the casters that stand still, [1] that copied and the moving ones over it.
    GLuint shadowFbos_[2] = {}, shadowTextures_[2] = {}, noiseTexture_ = 0;
    GLuint shadowSample_ = 0;  // the one the world samples this frame
    glm::mat4 lightVp_{1.f};
    uint64_t staticKey_ = 0;
    std::unordered_map<uint64_t, CasterState> casters_;
    std::vector<uint8_t> casterPass_;  // by the frame's meshes
    int shadowSize_ = 832, shadowAllocated_ = 0;
    TextCache text_;
    Stats stats_;
    uint64_t frame_ = 0, loadingFrames_ = 0;
};

}  // namespace engine::gl
