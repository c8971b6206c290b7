/*
 * Turns strings into GL textures and hands out the same texture for as long as a caller keeps
 * asking for it. A lookup first tries the finished textures, then the opened fonts, and only then
 * goes to the font files, so a repeated line costs one map search. The frame number passed with
 * each request is stored in the entry, and collect() compares it with the current frame to decide
 * what to delete. The GL context must be current for drawing new text, collecting and destroying
 * the cache, since all three call GL.
 */
#include "engine/render/gl/gl_text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace engine::gl {

// A non-empty PATROL_FONT_DIR is tried before the system directories. A directory counts only if
// it holds DejaVuSans.ttf, the fallback font. The error_code overload keeps an unreadable path
// from throwing.
std::string fontDirectory() {
    const char* env = std::getenv("PATROL_FONT_DIR");
    std::vector<std::string> dirs;
    if (env && *env) dirs.emplace_back(env);
    dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                             "/usr/local/share/fonts/dejavu"});
    std::error_code ec;
    for (auto& d : dirs)
        if (std::filesystem::exists(std::filesystem::path(d) / "DejaVuSans.ttf", ec)) return d;
    return "";
}

TextCache::TextCache() {
    ttfReady_ = TTF_WasInit() || TTF_Init() == 0;
}

TextCache::~TextCache() {
    for (auto& [key, t] : texts_) glDeleteTextures(1, &t.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

_TTF_Font* TextCache::font(std::string_view name, int pixels) {
    auto key = std::make_pair(std::string(name), pixels);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (ttfReady_) {
        // Searched once per process, so a later change of the environment variable has no effect.
        static const std::string dir = fontDirectory();
        if (!dir.empty()) {
            f = TTF_OpenFont((dir + "/" + std::string(name) + ".ttf").c_str(), pixels);
            if (!f) f = TTF_OpenFont((dir + "/DejaVuSans.ttf").c_str(), pixels);
            if (f) TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        }
    }
    // A failure is stored as null too, so a font that cannot be opened is not tried again for
    // every line.
    fonts_[key] = f;
    return f;
}

float TextCache::width(std::string_view text, std::string_view fontName, int pixels) {
    TTF_Font* f = font(fontName, pixels);
    if (!f || text.empty()) return 0.f;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, std::string(text).c_str(), &w, &h);
    return static_cast<float>(w);
}

const TextTexture* TextCache::get(std::string_view text, std::string_view fontName, int pixels,
                                  uint64_t frame, int wrap) {
    if (text.empty() || pixels <= 0) return nullptr;
    // Negative wraps become 0 in the key, so that -5 and 0, which both render unwrapped, share one
    // texture.
    Key key{std::string(fontName), pixels, std::max(wrap, 0), std::string(text)};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    TTF_Font* f = font(fontName, pixels);
    if (!f) return nullptr;
    // Points into the key's own string, which is null-terminated as SDL_ttf needs; the key may be
    // moved only after rendering.
    const char* line = std::get<3>(key).c_str();
    SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, line, SDL_Color{255, 255, 255, 255},
                                                               static_cast<Uint32>(wrap))
                              : TTF_RenderUTF8_Blended(f, line, SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    TextTexture t;
    t.width = rgba->w;
    t.height = rgba->h;
    t.lastUsed = frame;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL counts the row length in pixels: a pitch of 48 bytes is 12 pixels, even if the image is
    // only 10 wide. It goes back to 0 below because it is context state and would skew later
    // uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // There are no mipmaps, and the default minifying filter would need them for the texture to be
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    // Map nodes do not move, so the pointer holds until collect() erases the entry or the cache is
    // destroyed.
    return &texts_.emplace(std::move(key), t).first->second;
}

void TextCache::collect(uint64_t frame, uint64_t keep) {
    for (auto it = texts_.begin(); it != texts_.end();) {
        // With keep = 30, a texture last used in frame 100 survives frame 130 and goes in frame
        // 131. Adding on the left avoids the unsigned wraparound of frame - keep in the first
        // frames.
        if (it->second.lastUsed + keep < frame) {
            glDeleteTextures(1, &it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::gl
