#include "engine/kits/ui/readability.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/kits/ui/slider.h"

namespace engine {

namespace {

struct Box {
    glm::vec2 min, max;
};

Box intersection(Box a, Box b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}
// More than a sliver: letters of neighbours whose boxes touch at an edge do not run together.
bool overlaps(Box b) {
    return b.max.x - b.min.x > 1.5f && b.max.y - b.min.y > 1.5f;
}
bool contains(Box outer, Box inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.max.x >= inner.max.x &&
           outer.max.y >= inner.max.y;
}

std::string nameOf(SlotId object) {
    GameObject o(object);
    return o.alive() ? o.name() : std::string("?");
}

std::string label(const UiDraw& d) {
    return fmt::format("{} \"{}\"", nameOf(d.object), d.text);
}

// An object and the objects above it, up to the root.
bool isUnder(SlotId object, GameObject ancestor) {
    for (GameObject o(object); !o.empty() && o.alive(); o = o.parent())
        if (o == ancestor) return true;
    return false;
}

// Whether an opaque picture drawn after the lower of two elements and before the upper one hides
// where they meet (a dialog over the driving controls).
bool coveredBetween(std::span<const UiDraw> draws, const UiElement& a, const UiElement& b, Box meet) {
    auto span = [&](const UiElement& e) {
        std::pair<size_t, size_t> r{draws.size(), 0};
        for (size_t i = 0; i < draws.size(); ++i)
            if (draws[i].object == e.object.id()) r = {std::min(r.first, i), i};
        return r;
    };
    auto [aFirst, aLast] = span(a);
    auto [bFirst, bLast] = span(b);
    const size_t from = aFirst < bFirst ? aLast : bLast, to = aFirst < bFirst ? bFirst : aFirst;
    for (size_t i = from + 1; i < to && i < draws.size(); ++i) {
        const UiDraw& s = draws[i];
        if (s.kind == UiDraw::Kind::Shape && s.color.w >= 0.8f && s.fill >= 1.f &&
            contains(Box{s.min, s.max}, meet))
            return true;
    }
    return false;
}

}  // namespace

bool isIcon(UiShape shape) {
    return shape != UiShape::Rect && shape != UiShape::Rounded && shape != UiShape::Circle;
}

std::vector<std::string> readabilityFaults(const InterfaceLayout& layout, std::span<const UiDraw> draws,
                                           RenderBackend& measure) {
    std::vector<std::string> faults;
    struct Label {
        size_t draw;
        Box ink;
    };
    std::vector<Label> labels;
    for (size_t i = 0; i < draws.size(); ++i) {
        const UiDraw& d = draws[i];
        if (d.kind != UiDraw::Kind::Text || d.color.w < 0.05f) continue;
        const PlacedText p = placeText(d, measure);
        const Box ink{p.min, p.max};
        const Box screen{glm::vec2(0.f), layout.screen};
        if (!overlaps(intersection(ink, screen))) continue;  // off the screen: a carousel's other pages
        if (p.clipped)
            faults.push_back(fmt::format("{} does not fit its element", label(d)));
        else if (ink.min.x < -1.f || ink.min.y < -1.f || ink.max.x > layout.screen.x + 1.f ||
                 ink.max.y > layout.screen.y + 1.f)
            faults.push_back(fmt::format("{} runs off the screen", label(d)));
        labels.push_back({i, ink});
    }

    // A label partly under a picture drawn after it (a panel over half a button) is cut.
    for (const Label& l : labels)
        for (size_t k = l.draw + 1; k < draws.size(); ++k) {
            const UiDraw& s = draws[k];
            if (s.kind != UiDraw::Kind::Shape || s.color.w < 0.5f || s.fill < 1.f) continue;
            const Box over{s.min, s.max};
            if (contains(over, l.ink)) {
                if (s.color.w >= 0.8f) break;  // hidden whole (a shade over the menu): nothing of it is cut
                continue;
            }
            if (overlaps(intersection(over, l.ink))) {
                faults.push_back(fmt::format("{} is cut by {}", label(draws[l.draw]), nameOf(s.object)));
                break;
            }
        }

    // A label over another, unless an opaque picture drawn between them covers where they meet.
    for (size_t a = 0; a < labels.size(); ++a)
        for (size_t b = a + 1; b < labels.size(); ++b) {
            const Box meet = intersection(labels[a].ink, labels[b].ink);
            if (!overlaps(meet)) continue;
            bool hidden = false;
            for (size_t k = labels[a].draw + 1; k < labels[b].draw && !hidden; ++k) {
                const UiDraw& s = draws[k];
                hidden = s.kind == UiDraw::Kind::Shape && !isIcon(s.shape) && s.color.w >= 0.8f &&
                         s.fill >= 1.f && contains(Box{s.min, s.max}, meet);
            }
            if (!hidden)
                faults.push_back(fmt::format("{} lies over {}", label(draws[labels[b].draw]),
                                             label(draws[labels[a].draw])));
        }

    // Two controls a player can see, partly one over the other: a finger cannot tell them apart.
    std::vector<const UiElement*> controls;
    const Box screen{glm::vec2(0.f), layout.screen};
    for (const UiElement& e : layout.elements)
        if (e.control && e.touchable && e.drawn && overlaps(intersection(Box{e.min, e.max}, screen)))
            controls.push_back(&e);
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b) {
            const Box x{controls[a]->min, controls[a]->max}, y{controls[b]->min, controls[b]->max};
            if (overlaps(intersection(x, y)) && !isUnder(controls[b]->object.id(), controls[a]->object) &&
                !isUnder(controls[a]->object.id(), controls[b]->object) &&
                !coveredBetween(draws, *controls[a], *controls[b], intersection(x, y)))
                faults.push_back(fmt::format("{} lies over the control {}", controls[b]->object.name(),
                                             controls[a]->object.name()));
        }

    // Controls a player can see: each shows a label or an icon, its own or one it holds.
    for (const UiElement& e : layout.elements) {
        if (!e.control || !e.touchable || !e.drawn) continue;
        if (dynamic_cast<const Slider*>(e.control))
            continue;  // drawn as a track and a knob: it reads as what it is
        const bool shown = std::any_of(draws.begin(), draws.end(), [&](const UiDraw& d) {
            const bool says = d.kind == UiDraw::Kind::Text ? !d.text.empty() : isIcon(d.shape);
            return says && d.color.w > 0.05f && isUnder(d.object, e.object);
        });
        if (!shown)
            faults.push_back(
                fmt::format("{} is a control with neither a label nor an icon", e.object.name()));
    }
    return faults;
}

}  // namespace engine
