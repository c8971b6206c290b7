// Every shader of the GL backend compiles as GLSL 3.30 core (the desktop) and as GLSL ES 3.00 (a phone),
// checked by the reference compiler, so a phone build is a compile switch and not a port.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/render/gl/gl_shaders.h"

using namespace engine::gl;

TEST(Shaders, EveryShaderIsValidGlsl330CoreAndGlslEs300) {
    const std::string validator = GLSLANG_VALIDATOR;
    ASSERT_FALSE(validator.empty() || validator.ends_with("NOTFOUND"))
        << "glslangValidator is missing: scripts/install-deps installs glslang-tools";
    auto dir = std::filesystem::temp_directory_path() / ("patrol_shaders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_GE(shaderTexts().size(), 8u);
    size_t programs = 0;
    for (const ShaderText& s : shaderTexts()) {
        std::vector<std::string_view> variants = s.variants;
        if (variants.empty()) variants.push_back("");
        for (size_t v = 0; v < variants.size(); ++v)
            for (Dialect d : {Dialect::Glsl330, Dialect::Essl300}) {
                const char* dialect = d == Dialect::Glsl330 ? "glsl330" : "essl300";
                // The stage comes from the extension: mesh.vert → glsl330.3.mesh.vert.
                auto path =
                    dir / (std::string(dialect) + "." + std::to_string(v) + "." + std::string(s.name));
                std::ofstream(path) << shaderSource(s, d, variants[v]);
                ++programs;
                std::string command = "\"" + validator + "\" \"" + path.string() + "\" 2>&1";
                FILE* p = popen(command.c_str(), "r");
                ASSERT_TRUE(p);
                std::string output;
                char buf[512];
                while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
                int rc = pclose(p);
                EXPECT_EQ(rc, 0) << s.name << " (" << variants[v] << ") as " << dialect << ":\n" << output;
            }
    }
    // Every world pattern with and without shadows and point lights, and three kinds of interface picture.
    EXPECT_GE(programs, 2u * (16 + 16 + 3 + 3));
    std::filesystem::remove_all(dir);
}

TEST(Shaders, TheDialectsDifferOnlyInTheirFirstLines) {
    const ShaderText& s = shaderNamed("mesh.frag");
    std::string desktop = shaderSource(s, Dialect::Glsl330), phone = shaderSource(s, Dialect::Essl300);
    EXPECT_TRUE(desktop.starts_with("#version 330 core\n"));
    EXPECT_TRUE(phone.starts_with("#version 300 es\n"));
    EXPECT_TRUE(desktop.ends_with(s.body));
    EXPECT_TRUE(phone.ends_with(s.body));
}
