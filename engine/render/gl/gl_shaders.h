#pragma once
// The GL backend's shaders. Every source is written in the part of GLSL that GLSL 3.30 core and
// GLSL ES 3.00 share, so the same text runs on the desktop and on a phone: only the first lines
// (version and precision) differ, and they are added by shaderSource(). tests/render validates every
// shader in both dialects.
#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

enum class Dialect { Glsl330, Essl300 };
enum class Stage { Vertex, Fragment };

struct ShaderText {
    std::string_view name;  // "mesh.vert", ...
    Stage stage;
    std::string_view body;  // without the version line
    // The defines of each program the backend builds from this text (one program without any when
    // empty); each goes between the version lines and the body.
    std::vector<std::string_view> variants = {};
};

// Every shader of the backend.
const std::vector<ShaderText>& shaderTexts();
// The full source of one shader for a dialect, with a variant's defines.
std::string shaderSource(const ShaderText& shader, Dialect dialect, std::string_view defines = {});
const ShaderText& shaderNamed(std::string_view name);

}  // namespace engine::gl
