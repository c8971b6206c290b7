// Every shader of the GL backend compiles as GLSL 3.30 core (the desktop) and as GLSL ES 3.00 (a phone),
// checked by the reference compiler, so a phone build is a compile switch and not a port.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/render/gl/gl_shaders.h"

using namespace engine::gl;

TEST(Shaders, EveryShaderIsValidGlsl330CoreAndGlslEs300) {
    const std::string validator = GLSLANG_VALIDATOR;
    ASSERT_FALSE(validator.empty() || validator.ends_with("NOTFOUND"))
        << "glslangValidator is missing: scripts/install-deps installs glslang-tools";
    auto dir = std::filesystem::temp_directory_path() / ("patrol_shaders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_GE(shaderTexts().size(), 8u);
    for (const ShaderText& s : shaderTexts())
        for (Dialect d : {Dialect::Glsl330, Dialect::Essl300}) {
            const char* dialect = d == Dialect::Glsl330 ? "glsl330" : "essl300";
            // The stage comes from the extension: mesh.vert → glsl330.mesh.vert.
            auto path = dir / (std::string(dialect) + "." + std::string(s.name));
            std::ofstream(path) << shaderSource(s, d);
            std::string command = "\"" + validator + "\" \"" + path.string() + "\" 2>&1";
            FILE* p = popen(command.c_str(), "r");
            ASSERT_TRUE(p);
            std::string output;
            char buf[512];
            while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
            int rc = pclose(p);
            EXPECT_EQ(rc, 0) << s.name << " as " << dialect << ":\n" << output;
        }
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
