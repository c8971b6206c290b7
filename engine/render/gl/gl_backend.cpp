#include "engine/render/gl/gl_backend.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/render/gl/gl_shaders.h"

namespace engine::gl {

namespace {

#ifdef PATROL_GLES
constexpr Dialect kDialect = Dialect::Essl300;
#else
constexpr Dialect kDialect = Dialect::Glsl330;
#endif

GLuint compile(const ShaderText& s, std::string& error) {
    GLuint id = glCreateShader(s.stage == Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    std::string source = shaderSource(s, kDialect);
    const char* text = source.c_str();
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(id, sizeof log, nullptr, log);
        error = fmt::format("shader {} does not compile: {}", s.name, log);
        glDeleteShader(id);
        return 0;
    }
    return id;
}

bool link(GLuint& program, std::string_view vert, std::string_view frag, std::string& error) {
    GLuint v = compile(shaderNamed(vert), error);
    if (!v) return false;
    GLuint f = compile(shaderNamed(frag), error);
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

glm::vec3 rgb(const Color& c) { return glm::vec3(c); }

}  // namespace

GlRenderBackend::GlRenderBackend(std::function<glm::ivec2()> drawableSize) : size_(std::move(drawableSize)) {}

std::unique_ptr<GlRenderBackend> GlRenderBackend::create(std::function<glm::ivec2()> drawableSize, std::string& error) {
    std::unique_ptr<GlRenderBackend> b(new GlRenderBackend(std::move(drawableSize)));
    if (!b->init(error)) return nullptr;
    return b;
}

bool GlRenderBackend::init(std::string& error) {
    if (!link(mesh_.id, "mesh.vert", "mesh.frag", error) || !link(shadow_.id, "shadow.vert", "shadow.frag", error) ||
        !link(sky_.id, "sky.vert", "sky.frag", error) || !link(ui_.id, "ui.vert", "ui.frag", error))
        return false;
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const Geometry& g = primitiveGeometry(static_cast<Primitive>(p));
        PrimitiveBuffers& b = primitives_[p];
        glGenVertexArrays(1, &b.vao);
        glBindVertexArray(b.vao);
        glGenBuffers(1, &b.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(Vertex)), g.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glGenBuffers(1, &b.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint32_t)), g.indices.data(), GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(g.indices.size());
        glGenBuffers(1, &b.instances);
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        for (int i = 0; i < 6; ++i) {
            GLuint loc = static_cast<GLuint>(2 + i);
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(sizeof(float) * 4 * i));
            glVertexAttribDivisor(loc, 1);
        }
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao_);

    glGenFramebuffers(1, &shadowFbo_);
    glGenTextures(1, &shadowTexture_);
    if (glGetError() != GL_NO_ERROR) {
        error = "the GL context refused the backend's buffers";
        return false;
    }
    return true;
}

GlRenderBackend::~GlRenderBackend() {
    for (auto& b : primitives_) {
        glDeleteBuffers(1, &b.vertices);
        glDeleteBuffers(1, &b.indices);
        glDeleteBuffers(1, &b.instances);
        glDeleteVertexArrays(1, &b.vao);
    }
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    for (GLuint p : {mesh_.id, shadow_.id, sky_.id, ui_.id})
        if (p) glDeleteProgram(p);
}

float GlRenderBackend::textWidth(std::string_view text, std::string_view font, float pixels) {
    float w = text_.width(text, font, static_cast<int>(std::lround(pixels)));
    return w > 0.f ? w : RenderBackend::textWidth(text, font, pixels);
}

void GlRenderBackend::collect(const RenderFrame& frame, const CameraView& view, bool shadowCasters) {
    for (auto& b : batches_) b.clear();
    for (const MeshDraw& m : frame.meshes) {
        if (shadowCasters && !m.castShadows) continue;
        if (!meshVisible(view, m)) continue;
        for (const MeshPart& part : m.mesh->parts) {
            Instance in;
            const glm::mat4 model = m.model * part.local;
            std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
            const Color c = m.slotColor(part.material);
            in.color[0] = c.x, in.color[1] = c.y, in.color[2] = c.z, in.color[3] = c.w;
            in.pattern[0] = static_cast<float>(m.texture);
            in.pattern[1] = m.textureScale;
            in.pattern[2] = m.textureTint;
            in.pattern[3] = 0.f;
            batches_[static_cast<size_t>(part.shape)].push_back(in);
        }
    }
}

void GlRenderBackend::drawBatches(bool forShadow) {
    for (int p = 0; p < kPrimitiveCount; ++p) {
        auto& batch = batches_[p];
        if (batch.empty()) continue;
        PrimitiveBuffers& b = primitives_[p];
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Instance)), batch.data(), GL_STREAM_DRAW);
        // Planes are seen from both sides; closed shapes only from outside.
        if (static_cast<Primitive>(p) == Primitive::Plane || forShadow)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.size()));
        ++stats_.drawCalls;
        (forShadow ? stats_.shadowInstances : stats_.instances) += static_cast<int>(batch.size());
    }
    glBindVertexArray(0);
}

void GlRenderBackend::drawShadowMap(const RenderFrame& frame, const LightDraw& sun, const CameraView& view,
                                    glm::mat4& lightVp) {
    if (shadowAllocated_ != shadowSize_) {
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowAllocated_ = shadowSize_;
    }
    // A square of the ground ahead of the camera, snapped to whole texels so that shadows do not crawl
    // as the camera moves.
    const float radius = 55.f;
    glm::vec3 ahead = view.forward;
    ahead.y = 0.f;
    if (glm::length(ahead) > 1e-3f) ahead = glm::normalize(ahead);
    glm::vec3 focus = view.position + ahead * (radius * 0.6f);
    glm::vec3 dir = glm::normalize(sun.direction);
    glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(glm::vec3(0.f), dir, up);
    glm::vec4 f = lightView * glm::vec4(focus, 1.f);
    const float texel = 2.f * radius / static_cast<float>(shadowSize_);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    const float depth = 250.f;
    glm::mat4 proj = glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - depth, -f.z + depth);
    lightVp = proj * lightView;

    CameraView lightCam;
    lightCam.view = lightView;
    lightCam.projection = proj;
    lightCam.cullingMask = view.cullingMask;
    collect(frame, lightCam, true);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(shadow_.id);
    glUniformMatrix4fv(shadow_.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightVp));
    drawBatches(true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderBackend::drawWorld(const RenderFrame& frame, const CameraView& view, const LightDraw* sun,
                                const glm::mat4& lightVp, bool shadows) {
    collect(frame, view, false);
    const Environment& env = frame.environment;
    glUseProgram(mesh_.id);
    const glm::mat4 vp = view.projection * view.view;
    glUniformMatrix4fv(mesh_.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniformMatrix4fv(mesh_.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightVp));
    glm::vec3 toLight = sun ? -glm::normalize(sun->direction) : glm::vec3(0, 1, 0);
    glm::vec3 sunColor = sun ? rgb(sun->color) * sun->intensity : glm::vec3(0.f);
    glUniform3fv(mesh_.uniform("uLightDirection"), 1, glm::value_ptr(toLight));
    glUniform3fv(mesh_.uniform("uLightColor"), 1, glm::value_ptr(sunColor));
    glm::vec3 ambient = rgb(env.ambient);
    glUniform3fv(mesh_.uniform("uAmbient"), 1, glm::value_ptr(ambient));
    glUniform3fv(mesh_.uniform("uCameraPosition"), 1, glm::value_ptr(view.position));
    glUniform4f(mesh_.uniform("uFog"), env.fogStart, std::min(env.fogEnd, view.farPlane * 1.02f), env.fog ? 1.f : 0.f, 0.f);
    glm::vec3 fog = rgb(env.fogColor);
    glUniform3fv(mesh_.uniform("uFogColor"), 1, glm::value_ptr(fog));
    glUniform1f(mesh_.uniform("uShadowOn"), shadows ? 1.f : 0.f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glUniform1i(mesh_.uniform("uShadowMap"), 0);

    // The eight point lights that reach nearest the camera.
    std::vector<const LightDraw*> points;
    for (const LightDraw& l : frame.lights)
        if (l.type == LightType::Point && l.intensity > 0.f && l.range > 0.f &&
            glm::length(l.position - view.position) - l.range < view.farPlane)
            points.push_back(&l);
    std::sort(points.begin(), points.end(), [&](const LightDraw* a, const LightDraw* b) {
        return glm::length(a->position - view.position) - a->range < glm::length(b->position - view.position) - b->range;
    });
    if (points.size() > 8) points.resize(8);
    std::array<glm::vec4, 8> pos{}, col{};
    for (size_t i = 0; i < points.size(); ++i) {
        pos[i] = glm::vec4(points[i]->position, points[i]->range);
        col[i] = glm::vec4(rgb(points[i]->color) * points[i]->intensity, 1.f);
    }
    glUniform1i(mesh_.uniform("uPointCount"), static_cast<GLint>(points.size()));
    glUniform4fv(mesh_.uniform("uPointPosition"), 8, glm::value_ptr(pos[0]));
    glUniform4fv(mesh_.uniform("uPointColor"), 8, glm::value_ptr(col[0]));
    drawBatches(false);
}

void GlRenderBackend::drawSky(const RenderFrame& frame, const CameraView& view) {
    const Environment& env = frame.environment;
    glUseProgram(sky_.id);
    glm::mat4 inv = glm::inverse(view.projection * view.view);
    glUniformMatrix4fv(sky_.uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inv));
    // With fog the far ground fades into the horizon's own colour, so the two meet without a seam.
    glm::vec3 sky = rgb(env.sky), horizon = env.fog ? rgb(env.fogColor) : rgb(env.horizon), ground = horizon * 0.85f;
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

void GlRenderBackend::drawInterface(const RenderFrame& frame) {
    if (frame.interface.empty()) return;
    const glm::ivec2 screen(frame.width, frame.height);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    glBindVertexArray(emptyVao_);
    glUniform2f(ui_.uniform("uScreen"), static_cast<float>(screen.x), static_cast<float>(screen.y));
    glUniform1i(ui_.uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    const GLint rect = ui_.uniform("uRect"), mode = ui_.uniform("uMode"), shape = ui_.uniform("uShape"),
                color = ui_.uniform("uColor"), half = ui_.uniform("uHalf"), radius = ui_.uniform("uRadius"),
                fill = ui_.uniform("uFill");
    for (const UiDraw& u : frame.interface) {
        if (u.kind == UiDraw::Kind::Shape) {
            if (u.max.x - u.min.x < 0.5f || u.max.y - u.min.y < 0.5f || u.color.w <= 0.f) continue;
            glUniform1i(mode, 0);
            glUniform1i(shape, static_cast<GLint>(u.shape));
            glUniform4f(rect, u.min.x, u.min.y, u.max.x, u.max.y);
            glUniform4f(color, u.color.x, u.color.y, u.color.z, u.color.w);
            glUniform2f(half, (u.max.x - u.min.x) * 0.5f, (u.max.y - u.min.y) * 0.5f);
            glUniform1f(radius, u.radius);
            glUniform1f(fill, u.fill);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            ++stats_.drawCalls;
            continue;
        }
        const int px = static_cast<int>(std::lround(u.fontPixels));
        const TextTexture* t = text_.get(u.text, u.font, px, frame_);
        if (!t) continue;
        const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
        const float pad = 0.15f * u.fontPixels;
        float x = u.align == TextAlign::Left    ? u.min.x + pad
                  : u.align == TextAlign::Right ? u.max.x - pad - w
                                                : std::round((u.min.x + u.max.x - w) * 0.5f);
        float y = std::round((u.min.y + u.max.y - h) * 0.5f);
        glBindTexture(GL_TEXTURE_2D, t->texture);
        glUniform1i(mode, 1);
        glUniform1f(fill, 1.f);
        // Light text gets a soft dark shadow so it reads over the world as over a panel.
        const float luminance = 0.3f * u.color.x + 0.59f * u.color.y + 0.11f * u.color.z;
        if (luminance > 0.5f) {
            const float o = std::max(1.f, std::round(u.fontPixels / 18.f));
            glUniform4f(rect, x + o, y + o, x + o + w, y + o + h);
            glUniform4f(color, 0.f, 0.f, 0.f, 0.45f * u.color.w);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            ++stats_.drawCalls;
        }
        glUniform4f(rect, x, y, x + w, y + h);
        glUniform4f(color, u.color.x, u.color.y, u.color.z, u.color.w);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats_.drawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderBackend::draw(const RenderFrame& frame) {
    ++frame_;
    stats_ = Stats{};
    const Environment& env = frame.environment;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    if (frame.loading) glClearColor(env.sky.x * 0.5f, env.sky.y * 0.5f, env.sky.z * 0.6f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);  // the view mirrors z: outward faces turn clockwise on screen
    glCullFace(GL_BACK);

    const LightDraw* sun = nullptr;
    for (const LightDraw& l : frame.lights)
        if (l.type == LightType::Directional) {
            if (!sun || (l.shadows && !sun->shadows)) sun = &l;
        }
    const CameraView* main = nullptr;
    for (const CameraView& v : frame.cameras)
        if (v.drawsLayer(kDefaultLayer) && (!main || v.viewport.width * v.viewport.height > main->viewport.width * main->viewport.height))
            main = &v;
    glm::mat4 lightVp(1.f);
    const bool shadows = sun && sun->shadows && main && sun->intensity > 0.f;
    if (shadows) drawShadowMap(frame, *sun, *main, lightVp);

    glViewport(0, 0, frame.width, frame.height);
    for (const CameraView& v : frame.cameras) {
        const Viewport& vp = v.viewport;
        if (vp.width <= 0 || vp.height <= 0) continue;
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        switch (v.clear) {
            case ClearFlags::Skybox: glClear(GL_DEPTH_BUFFER_BIT); break;
            case ClearFlags::SolidColor:
                glClearColor(v.background.x, v.background.y, v.background.z, 1.f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case ClearFlags::Nothing: break;
        }
        if (v.cullingMask & ~(1 << kUiLayer)) drawWorld(frame, v, sun, lightVp, shadows && &v == main);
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
        std::memcpy(out.data() + static_cast<size_t>(y) * stride, rows.data() + static_cast<size_t>(size.y - 1 - y) * stride, stride);
    return out;
}

}  // namespace engine::gl
