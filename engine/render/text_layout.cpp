/*
 * Fits a label into its element and works out text widths without font files. placeText() splits
 * the text at its line breaks, measures it through the backend, then wraps or shrinks it if it is
 * too wide, and finally positions the block and decides whether it is clipped. dejaVuWidth() sums
 * rounded advances from the tables below.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/backend.h"

namespace engine {

namespace {

// Advance widths of the printable ASCII letters (space to tilde), in thousandths of the font size.
constexpr short kBold[95] = {
    348, 456,  521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415,  380, 365, 696, 696,  696,
    696, 696,  696, 696, 696, 696,  696, 400, 400, 838, 838, 838, 580, 1000, 774, 762, 734, 830,  683,
    683, 821,  837, 372, 372, 775,  637, 995, 837, 850, 733, 850, 770, 720,  682, 812, 774, 1103, 771,
    724, 725,  457, 365, 457, 838,  500, 500, 675, 716, 593, 716, 678, 435,  716, 712, 343, 343,  665,
    343, 1042, 712, 687, 716, 716,  493, 595, 478, 712, 652, 924, 645, 652,  582, 712, 365, 712,  838};
// Both tables are indexed by character code minus 32 and must keep the same order and length: 'A'
// is 65, so entry 33, here 684.
constexpr short kRegular[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};
constexpr short kMono = 602;

}  // namespace

// "Mono" in the font name overrides "Bold". Rounding is per letter, so widths don't scale evenly
// with size: a regular 'A' at 16 pixels is 10.944, rounded to 11, and "AA" is 22.
float dejaVuWidth(std::string_view text, std::string_view font, float pixels) {
    const bool mono = font.find("Mono") != std::string_view::npos;
    const bool bold = font.find("Bold") != std::string_view::npos;
    const short* table = bold ? kBold : kRegular;
    float w = 0.f;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int advance;
        if (c < 0x80) {
            advance = mono ? kMono : (c >= 32 && c < 127 ? table[c - 32] : 0);
            ++i;
        } else {
            // Beyond ASCII (dashes, dots, accented letters): a wide letter, so a check errs on the long side.
            advance = mono ? kMono : 1000;
            // Steps over the lead byte, then over the UTF-8 continuation bytes (10xxxxxx), so a
            // letter of several bytes counts once.
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        }
        // The font is hinted: each advance is a whole number of pixels.
        w += std::round(static_cast<float>(advance) * pixels / 1000.f);
    }
    return w;
}

PlacedText placeText(const UiDraw& u, RenderBackend& measure) {
    PlacedText p;
    p.pixels = static_cast<int>(std::lround(u.fontPixels));
    const float pad = 0.15f * u.fontPixels;
    // A label at 20 pixels in an element 200 wide has a pad of 3 on each side and 194 of room.
    const float room = u.max.x - u.min.x - 2.f * pad;
    const float height = u.max.y - u.min.y;
    // Reads p.pixels at the time of the call, so measuring again after the shrink below uses the
    // new size.
    auto width = [&](std::string_view s) {
        return measure.textWidth(s, u.font, static_cast<float>(p.pixels));
    };

    // Lines the author broke stay broken; each is measured on its own.
    std::vector<std::string_view> given;
    // Empty text still gives one empty line, and a trailing break gives an empty last line.
    for (size_t at = 0;;) {
        const size_t end = u.text.find('\n', at);
        given.push_back(u.text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    auto widestOf = [&](const std::vector<std::string>& lines) {
        float w = 0.f;
        for (const std::string& l : lines) w = std::max(w, width(l));
        return w;
    };
    std::vector<std::string> lines(given.begin(), given.end());
    p.width = widestOf(lines);
    // One pixel of overrun is tolerated. At 20 pixels, wrapping needs more than 160 of room.
    if (p.width > room + 1.f && room > 8.f * static_cast<float>(p.pixels)) {
        // Break at spaces: as many words on a line as fit.
        lines.clear();
        for (std::string_view paragraph : given) {
            std::string line;
            // The `<=` lets an empty paragraph through once, so blank lines survive the wrapping.
            for (size_t at = 0; at <= paragraph.size();) {
                size_t end = paragraph.find(' ', at);
                if (end == std::string_view::npos) end = paragraph.size();
                const std::string_view word = paragraph.substr(at, end - at);
                std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
                // A first word is accepted whatever its width, so a word longer than the room gets
                // a line of its own and shows up as clipped later.
                if (!line.empty() && width(longer) > room + 1.f) {
                    lines.push_back(std::move(line));
                    line = std::string(word);
                } else {
                    line = std::move(longer);
                }
                at = end + 1;
            }
            lines.push_back(std::move(line));
        }
        p.width = widestOf(lines);
    } else if (p.width > room + 1.f && room > 0.f) {
        const float px = static_cast<float>(p.pixels);
        // Scales by the overrun, with a floor: 20 pixels, 94 of room and a width of 120 give 15,
        // above the floor of 13. Both values are cut down to whole pixels.
        p.pixels = std::max(static_cast<int>(px * 0.66f), static_cast<int>(px * room / p.width));
        p.width = widestOf(lines);
    }
    // Judged after wrapping or shrinking, with the same one-pixel tolerance.
    p.clipped = room <= 0.f || p.width > room + 1.f;
    p.lineCount = static_cast<int>(lines.size());
    p.lines.clear();
    for (size_t i = 0; i < lines.size(); ++i) p.lines += (i ? "\n" : "") + lines[i];
    // The line height is rounded before it is multiplied: 20 pixels give 23 a line, so three lines
    // are 69 high.
    const float h =
        std::round(kTextLineHeight * static_cast<float>(p.pixels)) * static_cast<float>(p.lineCount);
    // The height has some slack: an element 30 high accepts about 35.
    if (h > height * 1.1f + 2.f) p.clipped = true;
    // Centred text starts on a whole pixel, and when it is too wide it sticks out about equally on
    // both sides.
    const float x = u.align == TextAlign::Left    ? u.min.x + pad
                    : u.align == TextAlign::Right ? u.max.x - pad - p.width
                                                  : std::round((u.min.x + u.max.x - p.width) * 0.5f);
    const float y = std::round((u.min.y + u.max.y - h) * 0.5f);
    p.min = {x, y};
    p.max = {x + p.width, y + h};
    return p;
}

}  // namespace engine
