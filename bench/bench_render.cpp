// bench_render: frame times of the GL backend in a real window, on a town made in code: a 400 × 400 m
// ground, 1,500 boxes of buildings and props in 40 colours, one directional light with shadows, fog,
// a camera 3 m above a road and a HUD of 10 text labels (two change every frame) and 10 rectangles.
// 120 warm-up frames, then 600 timed ones at 1280 × 720; prints p50, p99 and max in milliseconds.
//
//   LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render
//
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no) only the timed frames are counted: the
// instructions a frame, over every thread, are a figure that a busy machine does not disturb.
//
// To see where the time goes: --frames N (timed frames), --warmup N, --no-shadows, --no-noise (a plain
// ground), --boxes N, --small (320 × 180: what does not grow with the pixels), --split (every second:
// building and submitting the frame, waiting for the rasteriser, swapping).
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "engine/core/object_store.h"
#include "engine/kits/builtin.h"
#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/sprite.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/kits/ui/ui_rect.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

using namespace engine;

namespace {

GameObject box(ObjectStore& s, const char* name, glm::vec3 at, glm::vec3 size, Color c,
               TextureKind t = TextureKind::None) {
    GameObject o = s.createObject(name);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(size);
    auto& r = o.add<MeshRenderer>();
    r.materials = {c};
    r.texture = t;
    r.textureScale = 0.5f;
    return o;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto has = [&](const char* a) { return std::find(args.begin(), args.end(), a) != args.end(); };
    std::string error;
    sdl::WindowOptions wo;
    wo.title = "bench_render";
    wo.vsync = false;
    if (has("--small")) wo.width = 320, wo.height = 180;
    auto window = sdl::SdlWindow::open(wo, error);
    if (!window) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    auto gl = gl::GlRenderBackend::create([&] { return window->drawableSize(); }, error);
    if (!gl) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    Registry registry;
    registerBuiltins(registry);
    DevLog log;
    ObjectStore store(registry, log);

    // The town.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    std::vector<Color> palette;
    for (int i = 0; i < 40; ++i)
        palette.push_back(Color(0.25f + 0.7f * u(rng), 0.25f + 0.7f * u(rng), 0.25f + 0.7f * u(rng), 1));
    // The ground and the road take shadows; they cast none (nothing lies under them).
    box(store, "Ground", {0, -0.5f, 0}, {400, 1, 400}, Color(0.35f, 0.55f, 0.3f, 1),
        has("--no-noise") ? TextureKind::None : TextureKind::Noise)
        .get<MeshRenderer>()
        .castShadows = false;
    box(store, "Road", {0, 0.01f, 0}, {10, 0.02f, 400}, Color(0.22f, 0.22f, 0.24f, 1))
        .get<MeshRenderer>()
        .castShadows = false;
    int boxes = 1500;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--boxes") boxes = std::stoi(args[i + 1]);
    for (int i = 0; i < boxes; ++i) {
        float side = i % 2 ? 1.f : -1.f;
        float x = side * (8.f + 180.f * u(rng) * u(rng));
        float z = -195.f + 390.f * u(rng);
        bool building = i % 3 == 0;
        glm::vec3 size = building ? glm::vec3(6 + 8 * u(rng), 5 + 25 * u(rng), 6 + 8 * u(rng))
                                  : glm::vec3(0.5f + 2 * u(rng));
        box(store, "Box", {x, size.y * 0.5f, z}, size, palette[static_cast<size_t>(i) % palette.size()],
            building ? TextureKind::Stripes : TextureKind::None);
    }
    GameObject sun = store.createObject("Sun");
    sun.transform().setLocalEulerAngles({50, -30, 0});
    sun.add<Light>().shadows = !has("--no-shadows");
    store.createObject("Settings").add<RenderSettings>().fogEnd = 300;
    GameObject eye = store.createObject("Camera");
    eye.transform().setLocalPosition({0, 3, -150});
    eye.add<Camera>().farClipPlane = 400;

    // The HUD.
    GameObject hud = store.createObject("Hud");
    hud.add<Canvas>();
    std::vector<TextMesh*> labels;
    for (int i = 0; i < 10; ++i) {
        GameObject panel = store.createObject(fmt::format("Panel{}", i), hud);
        panel.transform().setLocalPosition({-7.f + 1.55f * i, -4.f, 0});
        auto& rect = panel.add<UiRect>();
        rect.width = 1.4f;
        rect.height = 0.6f;
        panel.add<Sprite>().color = Color(0.05f, 0.1f, 0.2f, 0.7f);
        GameObject label = store.createObject(fmt::format("Label{}", i), hud);
        label.transform().setLocalPosition({-7.f + 1.55f * i, 4.f, 0});
        auto& t = label.add<TextMesh>();
        t.text = fmt::format("Label {}", i);
        t.fontSize = 0.35f;
        labels.push_back(&t);
    }
    store.flushAwake();

    Screen screen(store, "", *gl);
    std::vector<double> ms;
    using Clock = std::chrono::steady_clock;
    // Processor time of the whole program (the rasteriser's threads too) over the timed frames: on a
    // busy machine the wall clock measures the neighbours as much as the renderer.
    auto cpuMs = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    double cpuStart = 0, mainStart = 0;
    int redraws = 0;  // of the shadow map of what stands still
    int warmup = 120, timed = 600;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--frames") timed = std::stoi(args[i + 1]);
        if (args[i] == "--warmup") warmup = std::stoi(args[i + 1]);
    }
    const int frames = warmup + timed;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == warmup) {
            cpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID), mainStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
            CALLGRIND_START_INSTRUMENTATION;
        }
        const auto start = Clock::now();
        window->poll();
        eye.transform().setLocalPosition({0, 3, -150 + 0.1f * static_cast<float>(frame)});
        labels[0]->text = fmt::format("Frame {}", frame);
        labels[1]->text = fmt::format("{:.1f} km/h", 40 + 10 * std::sin(frame * 0.05));
        const auto t0 = Clock::now();
        screen.present();
        const auto t1 = Clock::now();
        glFinish();
        const auto t2 = Clock::now();
        window->swap();
        const auto t3 = Clock::now();
        if (has("--split") && frame % 60 == 0)
            std::printf("build+submit %.2f ms, finish %.2f ms, swap %.2f ms\n",
                        std::chrono::duration<double, std::milli>(t1 - t0).count(),
                        std::chrono::duration<double, std::milli>(t2 - t1).count(),
                        std::chrono::duration<double, std::milli>(t3 - t2).count());
        if (frame >= warmup) redraws += gl->stats().shadowRedraws;
        if (frame >= warmup)
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    const glm::ivec2 size = window->drawableSize();
    std::printf("bench_render: %zu frames at %dx%d on %s, %d instances and %d draw calls a frame\n",
                ms.size(), size.x, size.y, window->glDescription().c_str(), gl->stats().instances,
                gl->stats().drawCalls);
    std::printf("the shadow map of what stands still was drawn %d times\n", redraws);
    std::printf("frame time: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(ms, 0.5),
                percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
    const double n = static_cast<double>(ms.size());
    std::printf("processor time a frame: %.2f ms over all threads, %.2f ms of them on the main thread\n",
                (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / n,
                (cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart) / n);
    return 0;
}
