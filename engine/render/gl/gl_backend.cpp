#include "engine/render/gl/gl_backend.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/hash.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/text_layout.h"

namespace engine::gl {

namespace {

#ifdef PATROL_GLES
constexpr Dialect kDialect = Dialect::Essl300;
#else
constexpr Dialect kDialect = Dialect::Glsl330;
#endif

GLuint compile(const ShaderText& s, std::string_view defines, std::string& error) {
    GLuint id = glCreateShader(s.stage == Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    std::string source = shaderSource(s, kDialect, defines);
    const char* text = source.c_str();
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(id, sizeof log, nullptr, log);
        error = fmt::format("shader {} ({}) does not compile: {}", s.name, defines, log);
        glDeleteShader(id);
        return 0;
    }
    return id;
}

bool link(GLuint& program, std::string_view vert, std::string_view frag, std::string& error,
          std::string_view defines = {}) {
    GLuint v = compile(shaderNamed(vert), defines, error);
    if (!v) return false;
    GLuint f = compile(shaderNamed(frag), defines, error);
    if (!f) return false;
    program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = fmt::format("shaders {} and {} do not link: {}", vert, frag, log);
        return false;
    }
    return true;
}

glm::vec3 rgb(const Color& c) {
    return glm::vec3(c);
}

// Whether `outer` covers every pixel of `inner`.
bool covers(const Viewport& outer, const Viewport& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

}  // namespace

GlRenderBackend::GlRenderBackend(std::function<glm::ivec2()> drawableSize) : size_(std::move(drawableSize)) {}

std::unique_ptr<GlRenderBackend> GlRenderBackend::create(std::function<glm::ivec2()> drawableSize,
                                                         std::string& error) {
    std::unique_ptr<GlRenderBackend> b(new GlRenderBackend(std::move(drawableSize)));
    if (!b->init(error)) return nullptr;
    return b;
}

bool GlRenderBackend::init(std::string& error) {
    const ShaderText& meshFrag = shaderNamed("mesh.frag");
    for (size_t i = 0; i < mesh_.size(); ++i)
        if (!link(mesh_[i].id, "mesh.vert", "mesh.frag", error, meshFrag.variants.at(i))) return false;
    const ShaderText& uiFrag = shaderNamed("ui.frag");
    for (size_t i = 0; i < ui_.size(); ++i)
        if (!link(ui_[i].id, "ui.vert", "ui.frag", error, uiFrag.variants.at(i))) return false;
    if (!link(shadow_.id, "shadow.vert", "shadow.frag", error) ||
        !link(sky_.id, "sky.vert", "sky.frag", error))
        return false;
    auto stream = [](Stream& st, bool full) {
        glGenVertexArrays(1, &st.vao);
        glBindVertexArray(st.vao);
        glGenBuffers(1, &st.vertices);
        glGenBuffers(1, &st.indices);
        glBindBuffer(GL_ARRAY_BUFFER, st.vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st.indices);
        if (!full) {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
            return;
        }
        auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              at(offsetof(WorldVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              at(offsetof(WorldVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldVertex),
                              at(offsetof(WorldVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              at(offsetof(WorldVertex, pattern)));
    };
    stream(world_, true);
    stream(shadowStream_, false);
    glGenVertexArrays(1, &ui_stream_.vao);
    glBindVertexArray(ui_stream_.vao);
    glGenBuffers(1, &ui_stream_.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, ui_stream_.vertices);
    {
        const GLint sizes[] = {2, 2, 2, 4, 4, 2};
        size_t offset = 0;
        for (GLuint i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                                  reinterpret_cast<void*>(offset));
            offset += sizeof(float) * static_cast<size_t>(sizes[i]);
        }
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao_);

    glGenFramebuffers(2, shadowFbos_);
    glGenTextures(2, shadowTextures_);

    // Value noise repeating every 64 units: a grid of 64 × 64 random values at 8 texels a cell, and a
    // finer octave of 4 × 4 times as many cells (a third of the weight) added in, smoothly interpolated
    // in code and then by the texture filter: the grass and sand pattern, in one lookup.
    {
        const int cells = 64, scale = 8, size = cells * scale;
        uint32_t seed = 12345;
        auto grid = [&](int n) {
            std::vector<uint8_t> g(static_cast<size_t>(n) * n);
            for (auto& v : g) {
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<uint8_t>(seed >> 24);
            }
            return g;
        };
        const std::vector<uint8_t> coarse = grid(cells), fine = grid(cells * 4);
        auto smooth = [](float t) { return t * t * (3.f - 2.f * t); };
        // The grid of n × n cells sampled at texel (x, y), `texels` a cell.
        auto value = [&](const std::vector<uint8_t>& g, int n, int texels, int x, int y) {
            int cx = x / texels, cy = y / texels;
            float fx = smooth(static_cast<float>(x % texels) / static_cast<float>(texels)),
                  fy = smooth(static_cast<float>(y % texels) / static_cast<float>(texels));
            auto at = [&](int i, int j) {
                return static_cast<float>(g[static_cast<size_t>((j + n) % n) * n + (i + n) % n]);
            };
            float top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx;
            float bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx;
            return top + (bottom - top) * fy;
        };
        std::vector<uint8_t> texels(static_cast<size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                texels[static_cast<size_t>(y) * size + x] =
                    static_cast<uint8_t>(std::clamp(0.65f * value(coarse, cells, scale, x, y) +
                                                        0.35f * value(fine, cells * 4, scale / 4, x, y),
                                                    0.f, 255.f));
        glGenTextures(1, &noiseTexture_);
        glBindTexture(GL_TEXTURE_2D, noiseTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // One mip level a lookup: on noise the step between levels does not show.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    if (glGetError() != GL_NO_ERROR) {
        error = "the GL context refused the backend's buffers";
        return false;
    }
    warmUp();
    return true;
}

// A software rasteriser (llvmpipe) compiles a program to machine code for each set of states it is
// first drawn with, a few milliseconds each; left to the first frame of a scene, that frame takes
// three times as long as the others. So the backend draws, once, a frame that needs every program:
// a box of each surface pattern inside and outside the shadow map, with and without a point light,
// the sky, and a shape, an icon and a line of text in the interface. Then it forgets the frame.
void GlRenderBackend::warmUp() {
    const glm::ivec2 size = size_();
    if (size.x <= 0 || size.y <= 0) return;
    Mesh box;
    box.parts.push_back(MeshPart{});
    box.radius = primitiveGeometry(Primitive::Box).radius;
    const Color white(1.f);
    RenderFrame f;
    f.width = size.x;
    f.height = size.y;
    f.interfaceOverlay = false;
    CameraView& cam = f.cameras.emplace_back();
    cam.position = glm::vec3(0.f, 2.f, 0.f);
    cam.forward = glm::vec3(0.f, 0.f, 1.f);
    cam.view =
        glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::translate(glm::mat4(1.f), -cam.position);
    cam.setViewport(Viewport{0, 0, size.x, size.y});
    cam.drawsInterface = true;
    LightDraw& sun = f.lights.emplace_back();
    sun.direction = glm::normalize(glm::vec3(0.3f, -1.f, 0.4f));
    sun.shadows = true;
    for (float z : {10.f, 200.f}) {
        LightDraw& lamp = f.lights.emplace_back();
        lamp.type = LightType::Point;
        lamp.position = glm::vec3(0.f, 2.f, z);
        lamp.range = 6.f;
    }
    // Near the camera (in the map) and 200 m ahead (outside it), beside a lamp and away from it.
    for (int pattern = 0; pattern < 4; ++pattern)
        for (float z : {10.f, 200.f})
            for (float x : {-30.f, 0.f}) {
                MeshDraw& m = f.meshes.emplace_back();
                m.mesh = &box;
                m.texture = static_cast<TextureKind>(pattern);
                m.colors = &white;
                m.colorCount = 1;
                m.center = glm::vec3(x + static_cast<float>(pattern), 0.5f, z);
                m.model = glm::translate(glm::mat4(1.f), m.center);
                m.radius = box.radius;
            }
    for (UiShape shape : {UiShape::Rounded, UiShape::Star}) {
        UiDraw& u = f.interface.emplace_back();
        u.shape = shape;
        u.max = glm::vec2(8.f);
    }
    UiDraw& text = f.interface.emplace_back();
    text.kind = UiDraw::Kind::Text;
    text.text = "0";
    text.font = "DejaVuSans";
    text.fontPixels = 12.f;
    text.max = glm::vec2(40.f, 16.f);
    draw(f);
    // Forget it: the first real frame starts from nothing, as without the warm-up.
    casters_.clear();
    staticKey_ = 0;
    frame_ = 0;
    stats_ = Stats{};
    text_.collect(~uint64_t{0} >> 1, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

GlRenderBackend::~GlRenderBackend() {
    for (Stream* st : {&world_, &shadowStream_, &ui_stream_}) {
        glDeleteBuffers(1, &st->vertices);
        glDeleteBuffers(1, &st->indices);
        glDeleteVertexArrays(1, &st->vao);
    }
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteFramebuffers(2, shadowFbos_);
    glDeleteTextures(2, shadowTextures_);
    glDeleteTextures(1, &noiseTexture_);
    for (const Program& p : mesh_)
        if (p.id) glDeleteProgram(p.id);
    for (const Program& p : ui_)
        if (p.id) glDeleteProgram(p.id);
    for (GLuint p : {shadow_.id, sky_.id})
        if (p) glDeleteProgram(p);
}

float GlRenderBackend::textWidth(std::string_view text, std::string_view font, float pixels) {
    float w = text_.width(text, font, static_cast<int>(std::lround(pixels)));
    return w > 0.f ? w : RenderBackend::textWidth(text, font, pixels);
}

namespace {

// The order the patterns are drawn in: plain and striped walls first, the wide noisy ground last, so
// that most of the ground a wall hides fails the depth test before it is shaded.
constexpr int kPatternGroup[] = {0, 2, 1, 3};  // by TextureKind: None, Checker, Stripes, Noise
constexpr int kGroupPattern[] = {0, 2, 1, 3};  // by group

}  // namespace

void GlRenderBackend::collect(const RenderFrame& frame, const CameraView& view, bool shadowCasters,
                              const std::vector<const LightDraw*>& points, uint8_t casterPass,
                              const glm::vec3* toLight) {
    placed_.clear();
    unshadowed_.clear();
    vertices_.clear();
    shadowVertices_.clear();
    indices_.clear();
    ranges_.clear();
    const glm::vec3 eye = view.position;
    // What lies wholly past the end of the fog (which goes by the view depth) is the fog's own colour, as
    // the horizon behind it is.
    const Environment& env = frame.environment;
    const float fogged = env.fog && !shadowCasters ? std::max(env.fogEnd, env.fogStart) : -1.f;
    // Pixels (of the viewport, or texels of the shadow map) a metre at unit distance, or everywhere when
    // the view is orthographic.
    const bool perspective = view.projection[3][3] == 0.f;
    const float halfHeight =
        0.5f * static_cast<float>(shadowCasters ? shadowSize_ : view.viewport.height) * view.projection[1][1];
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& m = frame.meshes[i];
        if (shadowCasters && casterPass_[i] != casterPass) continue;
        if (!shadowCasters && !meshVisible(view, m)) continue;
        const glm::vec3 d = m.center - eye;
        if (fogged > 0.f && glm::dot(d, view.forward) - m.radius > fogged) continue;
        // Only what a point light reaches pays for the point lights.
        bool lit = false;
        for (const LightDraw* l : points)
            lit = lit || glm::length(l->position - m.center) < l->range + m.radius;
        const int group =
            shadowCasters ? 0
                          : 2 * kPatternGroup[std::clamp(static_cast<int>(m.texture), 0, 3)] + (lit ? 1 : 0);
        // Round parts get the detail their size on screen needs.
        const float pixelsPerMetre =
            perspective ? halfHeight / std::max(glm::length(d), view.nearPlane) : halfHeight;
        for (const MeshPart& part : m.mesh->parts) {
            const glm::mat3 m3(m.model * part.local);
            const float scale =
                std::sqrt(std::max({glm::dot(m3[0], m3[0]), glm::dot(m3[1], m3[1]), glm::dot(m3[2], m3[2])}));
            const int detail = detailForPixels(primitiveGeometry(part.shape).radius * scale * pixelsPerMetre);
            placed_.push_back(Placed{&m, &part, glm::dot(d, d), group, detail});
        }
    }
    // Nearest first within each pattern: what is hidden behind a near wall then fails the depth test
    // before it is shaded, which on a software rasteriser is most of a street's cost.
    if (!shadowCasters)
        std::sort(placed_.begin(), placed_.end(), [](const Placed& a, const Placed& b) {
            return a.group != b.group ? a.group < b.group : a.distance2 < b.distance2;
        });

    // The world's triangles go in runs of one program. Within a pattern's run, what can be in the sun's
    // shadow comes first with the program that looks the shadow up; then what lies wholly outside the
    // shadow map's square (where the shadow has faded out), with the one that does not: a lookup is a
    // good part of what a pixel costs.
    int group = -1;
    MeshVariant variant;
    auto endGroup = [&] {
        if (group < 0) return;
        if (ranges_.back().count == 0) ranges_.pop_back();
        if (!unshadowed_.empty()) {
            ranges_.push_back(IndexRange{variant, indices_.size(), unshadowed_.size()});
            indices_.insert(indices_.end(), unshadowed_.begin(), unshadowed_.end());
            unshadowed_.clear();
        }
    };
    for (const Placed& pl : placed_) {
        const MeshDraw& m = *pl.mesh;
        const MeshPart& part = *pl.part;
        const Geometry& g = primitiveGeometry(part.shape, pl.detail);
        const glm::mat4 model = m.model * part.local;
        const glm::mat3 m3(model);
        const glm::vec3 scale2(glm::dot(m3[0], m3[0]), glm::dot(m3[1], m3[1]), glm::dot(m3[2], m3[2]));
        const uint32_t base =
            static_cast<uint32_t>(shadowCasters ? shadowVertices_.size() / 3 : vertices_.size());
        const bool twoSided = part.shape == Primitive::Plane;  // seen (and casting) from above and below
        if (shadowCasters) {
            for (const Vertex& v : g.vertices) {
                glm::vec3 p = glm::vec3(model * glm::vec4(v.position, 1.f));
                shadowVertices_.insert(shadowVertices_.end(), {p.x, p.y, p.z});
            }
            for (uint32_t i : g.indices) indices_.push_back(base + i);
            if (twoSided) {
                // The underside: the same corners turning the other way.
                const uint32_t under = static_cast<uint32_t>(shadowVertices_.size() / 3);
                for (size_t k = 0; k < g.vertices.size() * 3; ++k)
                    shadowVertices_.push_back(shadowVertices_[base * 3 + k]);
                for (size_t k = 0; k + 2 < g.indices.size(); k += 3)
                    indices_.insert(indices_.end(), {under + g.indices[k], under + g.indices[k + 2],
                                                     under + g.indices[k + 1]});
            }
            ++stats_.shadowInstances;
            continue;
        }
        if (pl.group != group) {
            endGroup();
            group = pl.group;
            variant = MeshVariant{static_cast<TextureKind>(kGroupPattern[group / 2]), false, group % 2 != 0};
            MeshVariant shadowed = variant;
            shadowed.shadowed = true;
            ranges_.push_back(IndexRange{shadowed, indices_.size(), 0});
        }
        bool shaded = toLight != nullptr;
        if (shaded) {
            // Inside the square the map covers (its sides are ±1 in the light's projection).
            const glm::vec4 c = lightVp_ * glm::vec4(m.center, 1.f);
            const float r = m.radius / kShadowRadius;
            shaded = std::abs(c.x) - r < 1.f && std::abs(c.y) - r < 1.f;
        }
        const Color c = part.ownColor ? part.color : m.slotColor(part.material);
        auto byte = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); };
        const glm::vec3 metres = glm::sqrt(scale2) * m.textureScale;
        auto& into = shaded ? indices_ : unshadowed_;
        for (const Vertex& v : g.vertices) {
            WorldVertex w;
            glm::vec3 p = glm::vec3(model * glm::vec4(v.position, 1.f));
            glm::vec3 n = glm::normalize(m3 * (v.normal / glm::max(scale2, glm::vec3(1e-12f))));
            std::memcpy(w.position, &p, sizeof w.position);
            std::memcpy(w.normal, &n, sizeof w.normal);
            w.color[0] = byte(c.x), w.color[1] = byte(c.y), w.color[2] = byte(c.z),
            w.color[3] = byte(m.textureTint);
            // The pattern in the part's own metres, on the plane its face looks along.
            glm::vec3 q = v.position * metres, an = glm::abs(v.normal);
            bool top = an.y > std::max(an.x, an.z);
            glm::vec2 uv =
                top ? glm::vec2(q.x, q.z) : (an.x > an.z ? glm::vec2(q.z, q.y) : glm::vec2(q.x, q.y));
            w.pattern[0] = uv.x, w.pattern[1] = uv.y, w.pattern[2] = top ? q.z : q.y;
            vertices_.push_back(w);
        }
        for (uint32_t i : g.indices) into.push_back(base + i);
        if (twoSided) {
            // The underside: the same corners turning the other way (facing the other way in the view).
            const uint32_t under = static_cast<uint32_t>(vertices_.size());
            for (size_t k = 0; k < g.vertices.size(); ++k) {
                WorldVertex w = vertices_[base + k];
                for (float& f : w.normal) f = -f;
                vertices_.push_back(w);
            }
            for (size_t k = 0; k + 2 < g.indices.size(); k += 3)
                into.insert(into.end(),
                            {under + g.indices[k], under + g.indices[k + 2], under + g.indices[k + 1]});
        }
        ranges_.back().count = indices_.size() - ranges_.back().first;
        ++stats_.instances;
    }
    endGroup();
}

void GlRenderBackend::upload(bool forShadow) {
    Stream& st = forShadow ? shadowStream_ : world_;
    glBindVertexArray(st.vao);
    glBindBuffer(GL_ARRAY_BUFFER, st.vertices);
    if (forShadow)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowVertices_.size() * sizeof(float)),
                     shadowVertices_.data(), GL_STREAM_DRAW);
    else
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(WorldVertex)),
                     vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    stats_.vertices += static_cast<int>(forShadow ? shadowVertices_.size() / 3 : vertices_.size());
}

void GlRenderBackend::allocateShadowMaps() {
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, shadowTextures_[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbos_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTextures_[i], 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    shadowAllocated_ = shadowSize_;
    staticKey_ = 0;
}

void GlRenderBackend::drawShadowCasters(int map, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbos_[map]);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    if (indices_.empty()) return;
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(shadow_.id);
    glUniformMatrix4fv(shadow_.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightVp_));
    upload(true);
    // Closed shapes cast from the faces the sun sees (planes come with both sides): half the pixels of
    // drawing every face. The light's view does not mirror z as the cameras' do, so these turn the
    // other way on its screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    glFrontFace(GL_CW);
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawCalls;
    glBindVertexArray(0);
}

void GlRenderBackend::drawShadowMap(const RenderFrame& frame, const LightDraw& sun, const CameraView& view) {
    if (shadowAllocated_ != shadowSize_) allocateShadowMaps();
    // A square of the ground ahead of the camera. Its centre moves in whole steps of an eighth of its
    // side (and the square is that much larger than what the view needs), so that for most frames the
    // map of what stands still can be kept.
    const float radius = kShadowRadius;
    glm::vec3 ahead = view.forward;
    ahead.y = 0.f;
    if (glm::length(ahead) > 1e-3f) ahead = glm::normalize(ahead);
    glm::vec3 focus = view.position + ahead * (radius * 0.55f);
    glm::vec3 dir = glm::normalize(sun.direction);
    glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(glm::vec3(0.f), dir, up);
    glm::vec4 f = lightView * glm::vec4(focus, 1.f);
    const float step = radius / 4.f;
    f.x = std::round(f.x / step) * step;
    f.y = std::round(f.y / step) * step;
    f.z = std::round(f.z / step) * step;
    const float depth = 250.f;
    glm::mat4 proj =
        glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - depth, -f.z + depth);
    lightVp_ = proj * lightView;

    CameraView lightCam;
    lightCam.view = lightView;
    lightCam.projection = proj;
    lightCam.cullingMask = view.cullingMask;

    // What casts, split into what has stood still for a while (drawn once into the still map, and
    // again only when that set changes or the square moves) and what moves (drawn every frame over a
    // copy of the still map).
    uint64_t key = fnv1a(&lightVp_, sizeof lightVp_);
    key = fnv1a(&lightCam.cullingMask, sizeof lightCam.cullingMask, key);
    casterPass_.assign(frame.meshes.size(), 0);
    bool anyMoving = false;
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& m = frame.meshes[i];
        if (!m.castShadows) continue;
        // Every caster is followed, in the square or not, so that one the square comes to is known to
        // stand still.
        const uint64_t id = (static_cast<uint64_t>(m.renderer.index) << 32) | m.renderer.generation;
        auto [it, fresh] = casters_.try_emplace(id);
        CasterState& c = it->second;
        if (fresh || c.mesh != m.mesh || c.model != m.model) {
            c.mesh = m.mesh;
            c.model = m.model;
            c.stillSince = frame_;
        }
        c.seen = frame_;
        if (!meshVisible(lightCam, m)) continue;
        const bool still = !fresh && frame_ - c.stillSince >= static_cast<uint64_t>(kStillFrames);
        casterPass_[i] = still ? 1 : 2;
        anyMoving = anyMoving || !still;
        // The still set, in any order: each caster's own hash, summed.
        if (still) {
            uint64_t h = fnv1a(&id, sizeof id);
            h = fnv1a(&m.mesh, sizeof m.mesh, h);
            key += fnv1a(&m.model, sizeof m.model, h);
        }
    }
    std::erase_if(casters_, [&](const auto& entry) { return entry.second.seen != frame_; });

    if (key != staticKey_) {
        collect(frame, lightCam, true, {}, 1);
        drawShadowCasters(0, true);
        staticKey_ = key;
        ++stats_.shadowRedraws;
    }
    shadowSample_ = shadowTextures_[0];
    if (!anyMoving) return;
    // The moving casters over a copy of the still map.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbos_[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbos_[1]);
    glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    collect(frame, lightCam, true, {}, 2);
    drawShadowCasters(1, false);
    shadowSample_ = shadowTextures_[1];
}

void GlRenderBackend::drawWorld(const RenderFrame& frame, const CameraView& view, const LightDraw* sun,
                                bool shadows) {
    // The four point lights that reach nearest the camera.
    std::vector<const LightDraw*> points;
    for (const LightDraw& l : frame.lights)
        if (l.type == LightType::Point && l.intensity > 0.f && l.range > 0.f &&
            glm::length(l.position - view.position) - l.range < view.farPlane)
            points.push_back(&l);
    std::sort(points.begin(), points.end(), [&](const LightDraw* a, const LightDraw* b) {
        return glm::length(a->position - view.position) - a->range <
               glm::length(b->position - view.position) - b->range;
    });
    if (points.size() > 4) points.resize(4);
    std::array<glm::vec4, 4> pos{}, col{};
    for (size_t i = 0; i < points.size(); ++i) {
        pos[i] = glm::vec4(points[i]->position, 1.f / points[i]->range);
        col[i] = glm::vec4(rgb(points[i]->color) * points[i]->intensity, 1.f);
    }

    const glm::vec3 toLight = sun ? -glm::normalize(sun->direction) : glm::vec3(0, 1, 0);
    collect(frame, view, false, points, 0, shadows ? &toLight : nullptr);
    if (indices_.empty()) return;
    const Environment& env = frame.environment;
    const glm::mat4 vp = view.projection * view.view;
    glm::vec3 sunColor = sun ? rgb(sun->color) * sun->intensity : glm::vec3(0.f);
    // Every other directional light, summed into one fill light without shadows.
    glm::vec3 fillDirection(0.f), fillColor(0.f);
    for (const LightDraw& l : frame.lights)
        if (l.type == LightType::Directional && &l != sun && l.intensity > 0.f) {
            glm::vec3 c = rgb(l.color) * l.intensity;
            fillColor += c;
            fillDirection += -glm::normalize(l.direction) * (c.x + c.y + c.z);
        }
    fillDirection = glm::length(fillDirection) > 1e-6f ? glm::normalize(fillDirection) : glm::vec3(0, 1, 0);
    const glm::vec3 ambient = rgb(env.ambient), fog = rgb(env.fogColor);
    const float fogEnd = std::min(env.fogEnd, view.farPlane * 1.02f);

    upload(false);
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, noiseTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowSample_);
    const glm::vec2 fogUniform =
        env.fog ? glm::vec2(env.fogStart, 1.f / std::max(fogEnd - env.fogStart, 0.001f)) : glm::vec2(0.f);
    for (const IndexRange& r : ranges_) {
        const Program& p = mesh_[r.variant.program()];
        glUseProgram(p.id);
        glUniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
        glUniformMatrix4fv(p.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightVp_));
        glUniform3fv(p.uniform("uLightDirection"), 1, glm::value_ptr(toLight));
        glUniform3fv(p.uniform("uLightColor"), 1, glm::value_ptr(sunColor));
        glUniform3fv(p.uniform("uFillDirection"), 1, glm::value_ptr(fillDirection));
        glUniform3fv(p.uniform("uFillColor"), 1, glm::value_ptr(fillColor));
        glUniform3fv(p.uniform("uAmbient"), 1, glm::value_ptr(ambient));
        glUniform3fv(p.uniform("uCameraPosition"), 1, glm::value_ptr(view.position));
        glUniform3fv(p.uniform("uCameraForward"), 1, glm::value_ptr(view.forward));
        glUniform2fv(p.uniform("uFog"), 1, glm::value_ptr(fogUniform));
        glUniform3fv(p.uniform("uFogColor"), 1, glm::value_ptr(fog));
        glUniform1i(p.uniform("uShadowMap"), 0);
        glUniform1i(p.uniform("uNoise"), 1);
        if (r.variant.pointLit) {
            glUniform1i(p.uniform("uPointCount"), static_cast<GLint>(points.size()));
            glUniform4fv(p.uniform("uPointPosition"), 4, glm::value_ptr(pos[0]));
            glUniform4fv(p.uniform("uPointColor"), 4, glm::value_ptr(col[0]));
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(r.first * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

void GlRenderBackend::drawSky(const RenderFrame& frame, const CameraView& view) {
    const Environment& env = frame.environment;
    glUseProgram(sky_.id);
    glm::mat4 inv = glm::inverse(view.projection * view.view);
    glUniformMatrix4fv(sky_.uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inv));
    // With fog the far ground fades into the horizon's own colour, so the two meet without a seam.
    glm::vec3 sky = rgb(env.sky), horizon = env.fog ? rgb(env.fogColor) : rgb(env.horizon),
              ground = horizon * 0.85f;
    glUniform3fv(sky_.uniform("uSky"), 1, glm::value_ptr(sky));
    glUniform3fv(sky_.uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(sky_.uniform("uGround"), 1, glm::value_ptr(ground));
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void GlRenderBackend::quad(glm::vec2 lo, glm::vec2 hi, const Color& c, glm::vec4 shape, float kind, int mode,
                           GLuint texture) {
    const glm::vec2 mid = (lo + hi) * 0.5f;
    auto corner = [&](float u, float v) {
        UiVertex w;
        glm::vec2 p(lo.x + (hi.x - lo.x) * u, lo.y + (hi.y - lo.y) * v);
        w.pixel[0] = p.x, w.pixel[1] = p.y;
        w.local[0] = p.x - mid.x, w.local[1] = mid.y - p.y;
        w.uv[0] = u, w.uv[1] = v;
        w.color[0] = c.x, w.color[1] = c.y, w.color[2] = c.z, w.color[3] = c.w;
        w.shape[0] = shape.x, w.shape[1] = shape.y, w.shape[2] = shape.z, w.shape[3] = shape.w;
        w.kind[0] = kind, w.kind[1] = mode == 2 ? 1.f : 0.f;
        return w;
    };
    if (uiRuns_.empty() || uiRuns_.back().mode != mode || uiRuns_.back().texture != texture)
        uiRuns_.push_back(UiRun{mode, texture, uiVertices_.size(), 0});
    const UiVertex a = corner(0, 0), b = corner(1, 0), d = corner(0, 1), e = corner(1, 1);
    uiVertices_.insert(uiVertices_.end(), {a, b, d, d, b, e});
    uiRuns_.back().count += 6;
}

void GlRenderBackend::drawInterface(const RenderFrame& frame) {
    if (frame.interface.empty()) return;
    const glm::ivec2 screen(frame.width, frame.height);
    uiVertices_.clear();
    uiRuns_.clear();
    // Every quad first, in draw order; then one upload, and a draw for each run of the same program and
    // texture (a text line has a texture of its own, so it ends a run of shapes).
    for (const UiDraw& u : frame.interface) {
        if (u.kind == UiDraw::Kind::Shape) {
            if (u.max.x - u.min.x < 0.5f || u.max.y - u.min.y < 0.5f || u.color.w <= 0.f) continue;
            const bool plain =
                u.shape == UiShape::Rect || u.shape == UiShape::Rounded || u.shape == UiShape::Circle;
            quad(u.min, u.max, u.color, glm::vec4((u.max - u.min) * 0.5f, u.radius, u.fill),
                 static_cast<float>(u.shape), plain ? 0 : 1, 0);
            continue;
        }
        const PlacedText placed = placeText(u, *this);
        // The lines are broken already: the wrap width only has to hold the widest of them.
        const int wrap =
            placed.lineCount > 1
                ? static_cast<int>(std::ceil(std::max(placed.width, u.max.x - u.min.x))) + placed.pixels
                : 0;
        const TextTexture* t = text_.get(placed.lines, u.font, placed.pixels, frame_, wrap);
        if (!t) continue;
        const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
        const float x = std::round((placed.min.x + placed.max.x - w) * 0.5f);
        const float y = std::round((placed.min.y + placed.max.y - h) * 0.5f);
        // Light text gets a soft dark shadow so it reads over the world as over a panel.
        const float luminance = 0.3f * u.color.x + 0.59f * u.color.y + 0.11f * u.color.z;
        const glm::vec4 plain(w * 0.5f, h * 0.5f, 0.f, 1.f);
        if (luminance > 0.5f) {
            const float o = std::max(1.f, std::round(u.fontPixels / 18.f));
            quad({x + o, y + o}, {x + o + w, y + o + h}, Color(0.f, 0.f, 0.f, 0.45f * u.color.w), plain, 0.f,
                 2, t->texture);
        }
        quad({x, y}, {x + w, y + h}, u.color, plain, 0.f, 2, t->texture);
    }
    if (uiVertices_.empty()) return;

    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(ui_stream_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui_stream_.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)),
                 uiVertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int current = -1;
    for (const UiRun& r : uiRuns_) {
        if (r.mode != current) {
            current = r.mode;
            const Program& p = ui_[static_cast<size_t>(r.mode)];
            glUseProgram(p.id);
            glUniform2f(p.uniform("uScreen"), static_cast<float>(screen.x), static_cast<float>(screen.y));
            glUniform1i(p.uniform("uTexture"), 0);
        }
        if (r.texture) glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++stats_.drawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderBackend::draw(const RenderFrame& frame) {
    ++frame_;
    if (frame.loading) ++loadingFrames_;
    stats_ = Stats{};
    const Environment& env = frame.environment;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    if (frame.loading) glClearColor(env.sky.x * 0.5f, env.sky.y * 0.5f, env.sky.z * 0.6f, 1.f);
    // A camera whose whole viewport a later camera paints over (a sky or a colour first, then its world)
    // would be drawn for nothing, its interface too, and is left out.
    const size_t cameras = frame.cameras.size();
    std::vector<bool> hidden(cameras, false);
    for (size_t i = 0; i < cameras; ++i)
        for (size_t j = i + 1; j < cameras && !hidden[i]; ++j) {
            const CameraView& later = frame.cameras[j];
            hidden[i] = (later.clear == ClearFlags::Skybox || later.clear == ClearFlags::SolidColor) &&
                        (later.cullingMask & ~(1 << kUiLayer)) != 0 &&
                        covers(later.viewport, frame.cameras[i].viewport);
        }
    auto drawn = [&](const CameraView& v) {
        return v.viewport.width > 0 && v.viewport.height > 0 &&
               !hidden[static_cast<size_t>(&v - frame.cameras.data())];
    };
    // Each clear is a pass over every pixel: a first camera over the whole drawable clears for the frame.
    const CameraView* first = nullptr;
    for (const CameraView& v : frame.cameras)
        if (drawn(v)) {
            first = &v;
            break;
        }
    const bool firstCoversAll = first && covers(first->viewport, Viewport{0, 0, frame.width, frame.height});
    // A clear is a pass over every pixel, and not a cheap one on a software rasteriser: the colour is
    // not cleared where the first camera's sky will cover whatever the world leaves.
    if (firstCoversAll && first->clear == ClearFlags::Skybox)
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    else if (!(firstCoversAll && first->clear == ClearFlags::SolidColor))
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFrontFace(GL_CW);  // the view mirrors z: outward faces turn clockwise on screen
    glCullFace(GL_BACK);

    const LightDraw* sun = nullptr;
    for (const LightDraw& l : frame.lights)
        if (l.type == LightType::Directional) {
            if (!sun || (l.shadows && !sun->shadows)) sun = &l;
        }
    const CameraView* main = nullptr;
    for (const CameraView& v : frame.cameras)
        if (drawn(v) && v.drawsLayer(kDefaultLayer) &&
            (!main || v.viewport.width * v.viewport.height > main->viewport.width * main->viewport.height))
            main = &v;
    const bool shadows = sun && sun->shadows && main && sun->intensity > 0.f;
    if (shadows) {
        drawShadowMap(frame, *sun, *main);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    glViewport(0, 0, frame.width, frame.height);
    for (const CameraView& v : frame.cameras) {
        if (!drawn(v)) continue;
        const Viewport& vp = v.viewport;
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        switch (&v == first && firstCoversAll && v.clear != ClearFlags::SolidColor ? ClearFlags::Nothing
                                                                                   : v.clear) {
            case ClearFlags::Skybox:
                glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                break;
            case ClearFlags::SolidColor:
                glClearColor(v.background.x, v.background.y, v.background.z, 1.f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                break;
            case ClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                break;
            case ClearFlags::Nothing:
                break;
        }
        if (v.cullingMask & ~(1 << kUiLayer)) drawWorld(frame, v, sun, shadows && &v == main);
        if (v.clear == ClearFlags::Skybox) drawSky(frame, v);
        glDisable(GL_SCISSOR_TEST);
        if (v.drawsInterface && frame.interfaceShown) drawInterface(frame);
    }
    if ((frame.interfaceOverlay || frame.loading) && frame.interfaceShown) drawInterface(frame);
    text_.collect(frame_);
}

std::vector<uint8_t> GlRenderBackend::readPixels(glm::ivec2& size) const {
    size = size_();
    std::vector<uint8_t> rows(static_cast<size_t>(size.x) * size.y * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> out(rows.size());
    const size_t stride = static_cast<size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * stride,
                    rows.data() + static_cast<size_t>(size.y - 1 - y) * stride, stride);
    return out;
}

}  // namespace engine::gl
