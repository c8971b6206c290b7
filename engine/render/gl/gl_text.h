#pragma once
// Text for the GL backend: lines rendered by SDL2_ttf with the system's DejaVu fonts into textures,
// kept while they are drawn and dropped a few frames after their last use (so a label that changes
// every frame costs one small texture a frame, and a fixed one nothing).
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

struct _TTF_Font;

namespace engine::gl {

struct TextTexture {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
    uint64_t lastUsed = 0;
};

class TextCache {
public:
    // Fonts are looked up as FONTDIR/NAME.ttf (`fontDirs` in order), falling back to DejaVuSans.
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Null for an empty line or when no font can be opened. With `wrap` > 0 the text breaks into lines
    // at most that many pixels wide.
    const TextTexture* get(std::string_view text, std::string_view font, int pixels, uint64_t frame,
                           int wrap = 0);
    float width(std::string_view text, std::string_view font, int pixels);
    // Drops textures unused since `frame - keep`.
    void collect(uint64_t frame, uint64_t keep = 30);

private:
    _TTF_Font* font(std::string_view name, int pixels);

    using Key = std::tuple<std::string, int, int, std::string>;
    std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;
    std::map<Key, TextTexture, std::less<>> texts_;
    bool ttfReady_ = false;
};

// Where the DejaVu fonts are (fonts-dejavu-core), or "" when none was found.
std::string fontDirectory();

}  // namespace engine::gl
