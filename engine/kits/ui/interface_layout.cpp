/*
 * Turns the canvases into sorted lists of things to draw and elements to touch, and answers
 * touches from them. Each root canvas gets a scale and a centre, and a Walker goes down its tree,
 * working out boxes in canvas units and recording pixels under a sort key. Both lists end up
 * ordered back to front, which the touch and cancel searches rely on when they start from the end.
 * Elements point straight at their controls, so a layout must not outlast the components it names.
 */
#include "engine/kits/ui/interface_layout.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/hidden_under.h"
#include "engine/kits/ui/image.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/sprite.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/kits/ui/toggle.h"
#include "engine/kits/ui/touch_control.h"
#include "engine/kits/ui/ui_rect.h"
#include "engine/render/canvas.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

namespace {

// Canvas units, +y up, centred rectangles.
struct Box {
    glm::vec2 center{0.f};
    glm::vec2 half{0.f};
    glm::vec2 referenceHalf{0.f};  // what the author placed children against (the 16 × 9 area at the root)
};

// Compared field by field, so a whole canvas lies over or under another and their contents do not
// mix. Within a canvas the layer decides before the place in the tree: layer 2 at place 3 is drawn
// over layer 1 at place 40.
struct Key {
    int canvasOrder = 0;
    uint64_t canvasCreation = 0;
    int layer = 0;
    long tree = 0;
    friend bool operator<(const Key& a, const Key& b) {
        return std::tie(a.canvasOrder, a.canvasCreation, a.layer, a.tree) <
               std::tie(b.canvasOrder, b.canvasCreation, b.layer, b.tree);
    }
};

// Which edge of the parent an anchor pulls towards, with +y up. Center and Stretch give zero and
// stay at the parent's centre.
glm::vec2 anchorDirection(UiAnchor a) {
    switch (a) {
        case UiAnchor::Top:
            return {0, 1};
        case UiAnchor::Bottom:
            return {0, -1};
        case UiAnchor::Left:
            return {-1, 0};
        case UiAnchor::Right:
            return {1, 0};
        case UiAnchor::TopLeft:
            return {-1, 1};
        case UiAnchor::TopRight:
            return {1, 1};
        case UiAnchor::BottomLeft:
            return {-1, -1};
        case UiAnchor::BottomRight:
            return {1, -1};
        case UiAnchor::Center:
        case UiAnchor::Stretch:
            break;
    }
    return {0, 0};
}

Color paint(Color color, UiShape shape, const Component* control, bool isImage);

// Lays out a single root canvas. `tree` and `highestPicture` count within that canvas, so each one
// needs a fresh Walker.
struct Walker {
    const TextMeasure& measure;
    float unit;              // pixels per canvas unit at this canvas
    glm::vec2 screenCenter;  // pixels of canvas point (0, 0)
    // False for canvases standing in the world, whose elements are drawn but take no touches.
    bool touchable;
    int canvasOrder;
    uint64_t canvasCreation;
    long tree = 0;
    int highestPicture = 0;  // sorting order of the pictures drawn so far in this canvas
    std::vector<std::pair<Key, UiDraw>> draws;
    std::vector<std::pair<Key, UiElement>> elements;

    // Pixels count y downwards, so y changes sign: with 100 pixels a unit and the centre at (800,
    // 450), the point (1, 2) lands at (900, 250).
    glm::vec2 toScreen(glm::vec2 p) const {
        return {screenCenter.x + p.x * unit, screenCenter.y - p.y * unit};
    }

    // The text is measured in pixels at its scaled size and the result is divided back into canvas
    // units, with a small margin in width and 1.3 font sizes in height. Without a measuring
    // function the width is the margin alone.
    glm::vec2 measureText(const TextMesh& t, float scaleY) const {
        float px = t.fontSize * unit * scaleY;
        float w = measure ? measure(t.text, t.font, px) : 0.f;
        return {w / unit + 0.2f * scaleY, t.fontSize * 1.3f * scaleY};
    }

    // Goes depth first, parent before children, so at equal layers a child lies over its parent
    // and a later sibling over an earlier one. Each early return leaves out the element together
    // with everything below it.
    void element(GameObject o, const Box& parent, glm::vec2 parentScale, bool isRoot) {
        ObjectData& d = ObjectInternal::data(o);
        if (!d.activeSelf) return;
        if (!isRoot)
            if (auto* nested = o.tryGet<Canvas>(); nested && !nested->enabled) return;
        if (auto* only = o.tryGet<TouchOnly>(); only && only->enabled && only->hidden) return;
        if (auto* under = o.tryGet<HiddenUnder>(); under && under->enabled && under->covered()) return;

        glm::vec2 scale = parentScale;
        // The root keeps the box and scale it was given; the sizing below is for its descendants.
        Box box = parent;
        auto* rect = o.tryGet<UiRect>();
        auto* sprite = o.tryGet<Sprite>();
        auto* image = o.tryGet<Image>();
        auto* text = o.tryGet<TextMesh>();
        Component* control = o.tryGet<Button>();
        // One control for each element: the first found in this order, Button, Toggle, Slider,
        // TouchControl.
        if (!control) control = o.tryGet<Toggle>();
        if (!control) control = o.tryGet<Slider>();
        if (!control) control = o.tryGet<TouchControl>();
        if (!isRoot) {
            scale *= glm::vec2(d.localScale);
            // Uses the parent's scale only, since an element's own scale changes its size and not
            // its place.
            glm::vec2 offset = glm::vec2(d.localPosition) * parentScale;
            UiAnchor anchor = rect ? rect->anchor : UiAnchor::Center;
            glm::vec2 size;
            if (anchor == UiAnchor::Stretch) {
                // For a stretched element, width and height are margins on each side: a parent 16
                // wide and a width of 1 leave 14. Margins wider than the parent give size zero,
                // not a negative one.
                size = parent.half * 2.f - 2.f * glm::vec2(rect->width, rect->height) * parentScale;
                size = glm::max(size, glm::vec2(0.f));
            } else if (rect) {
                size = glm::vec2(rect->width, rect->height) * scale;
            } else if (control) {
                // Default size of a control without a UiRect; it comes before the picture's size,
                // so a button with a sprite uses it too.
                size = glm::vec2(3.f, 0.9f) * scale;
            } else if (sprite || image) {
                size = scale;
                // A picture behind a one-line label is at least wide enough to hold it; a label longer
                // than the screen is wide keeps the picture's size and breaks into lines inside it.
                if (text && !text->text.empty()) {
                    const glm::vec2 label =
                        measureText(*text, scale.y) + glm::vec2(0.4f * std::abs(scale.y), 0.f);
                    // 1.8 times the half width is 90% of the parent's width, or 14.4 units in a
                    // parent 16 wide.
                    if (label.x <= 1.8f * parent.half.x) size = glm::max(size, label);
                }
            } else if (text) {
                size = measureText(*text, scale.y);
            } else {
                size = glm::vec2(0.f);
            }
            // Only the difference between the real and the authored half size moves an anchor. On
            // a screen 20 units wide, half is 10 against 8, so a child anchored right shifts 2
            // units right. Inside an ordinary element the two are equal and its children do not
            // shift.
            glm::vec2 anchorPoint =
                parent.center + anchorDirection(anchor) * (parent.half - parent.referenceHalf);
            box.center = anchorPoint + offset;
            // A negative scale mirrors the size, so the sign is dropped to keep the half extents
            // usable.
            box.half = glm::abs(size) * 0.5f;
            box.referenceHalf = box.half;
            // A stretched panel is the screen to what it holds: its children anchor to its edges as the
            // canvas's own children do to the screen's.
            if (anchor == UiAnchor::Stretch)
                box.referenceHalf =
                    glm::max(parent.referenceHalf - glm::vec2(rect->width, rect->height) * parentScale,
                             glm::vec2(0.f));
        }

        auto* renderer = o.tryGet<MeshRenderer>();
        // A disabled renderer hides this element and takes it out of touch, but its children are
        // still laid out below.
        const bool shown = !renderer || renderer->enabled;
        const long at = tree++;
        // The upper left corner in pixels; `hi` is the lower right, because y has been turned
        // over.
        glm::vec2 lo = toScreen(box.center + glm::vec2(-box.half.x, box.half.y));
        glm::vec2 hi = toScreen(box.center + glm::vec2(box.half.x, -box.half.y));
        // Follows the topmost thing this element draws. The touch entry is sorted by it, so
        // touches meet elements in the order they are seen.
        Key last{canvasOrder, canvasCreation, 0, at};
        bool drew = false, picture = false;
        const bool visibleSize = hi.x > lo.x && hi.y > lo.y;  // a tag scaled to nothing draws nothing
        if (shown) {
            // One shape of this element, from a to b (pixels), drawn at sorting order `order`.
            auto emit = [&](Component& c, glm::vec2 a, glm::vec2 b, UiShape s, Color color, float fill,
                            float radius, int order) {
                UiDraw u;
                u.kind = UiDraw::Kind::Shape;
                u.element = c.id();
                u.object = o.id();
                u.min = a;
                u.max = b;
                u.color = color;
                u.shape = s;
                u.fill = fill;
                u.radius = radius;
                Key k{canvasOrder, canvasCreation, order, at};
                draws.emplace_back(k, u);
                last = std::max(last, k);
                drew = true;
            };
            // The element's own picture (a sprite or an image) over its whole rectangle.
            auto shape = [&](Component& c, UiShape s, Color color, float fill, float corner, int order) {
                // The corner radius is limited to half the shorter side, where the ends are
                // already fully round.
                emit(c, lo, hi, s, color, fill,
                     std::min(corner * unit * std::min(scale.x, scale.y),
                              0.5f * std::min(hi.x - lo.x, hi.y - lo.y)),
                     order);
                highestPicture = std::max(highestPicture, order);
                picture = true;
            };
            if (sprite && sprite->enabled && visibleSize)
                shape(*sprite, sprite->shape, paint(sprite->color, sprite->shape, control, false), 1.f,
                      sprite->cornerRadius, sprite->sortingOrder);
            if (image && image->enabled && visibleSize)
                shape(*image, image->shape, paint(image->color, image->shape, nullptr, true),
                      image->fillAmount(), image->cornerRadius, 0);
            // A switch and a slider show their state whatever picture they sit on: a switch at the right
            // end of its element (the knob right and green when on), a slider's track, fill and knob.
            const int face = sprite ? sprite->sortingOrder : highestPicture;
            auto part = [&](Component& c, glm::vec2 a, glm::vec2 b, UiShape s, Color color) {
                // Half the shorter side as radius gives the track and the switch round ends.
                emit(c, a, b, s, color, 1.f, 0.5f * std::min(b.x - a.x, b.y - a.y), face);
            };
            const float h = hi.y - lo.y;
            if (auto* t = o.tryGet<Toggle>(); t && t->enabled && visibleSize) {
                // All sizes follow the element's height: at 100 pixels the switch is 110 by 56 and
                // ends 20 pixels short of the right edge.
                const glm::vec2 size(1.1f * h, 0.56f * h);
                const glm::vec2 b(hi.x - 0.2f * h, 0.5f * (lo.y + hi.y) + 0.5f * size.y), a = b - size;
                part(*t, a, b, UiShape::Rounded,
                     t->isOn ? Color(0.2f, 0.72f, 0.36f, 1.f) : Color(0.42f, 0.45f, 0.5f, 1.f));
                // The knob and a gap on either side fill the switch's height: 0.8 + 2 × 0.1 = 1.
                const float knob = 0.8f * size.y, gap = 0.1f * size.y;
                const float x = t->isOn ? b.x - gap - knob : a.x + gap;
                part(*t, {x, a.y + gap}, {x + knob, a.y + gap + knob}, UiShape::Circle, Color(1.f));
            }
            if (auto* sl = o.tryGet<Slider>(); sl && sl->enabled && visibleSize) {
                const float range = sl->maxValue - sl->minValue;
                // An empty or reversed range puts the knob at the start and avoids a division by
                // zero.
                const float f = range > 0.f ? std::clamp((sl->value - sl->minValue) / range, 0.f, 1.f) : 0.f;
                const float mid = 0.5f * (lo.y + hi.y), track = 0.2f * h, knob = 0.8f * h;
                // The knob's centre runs between points half a knob in from each end, so the knob
                // stays inside the element. With 300 by 50 pixels the knob is 40, x0 20 and x1 280
                // from the left edge, and a quarter of the range puts it at 85.
                const float x0 = lo.x + 0.5f * knob, x1 = hi.x - 0.5f * knob, x = x0 + f * (x1 - x0);
                part(*sl, {x0, mid - 0.5f * track}, {x1, mid + 0.5f * track}, UiShape::Rounded,
                     Color(0.42f, 0.45f, 0.5f, 1.f));
                // A fill of a pixel or less is left out.
                if (x > x0 + 1.f)
                    part(*sl, {x0, mid - 0.5f * track}, {x, mid + 0.5f * track}, UiShape::Rounded,
                         Color(0.16f, 0.46f, 0.86f, 1.f));
                part(*sl, {x - 0.5f * knob, mid - 0.5f * knob}, {x + 0.5f * knob, mid + 0.5f * knob},
                     UiShape::Circle, Color(1.f));
            }
            if (text && text->enabled && !text->text.empty() && scale.y > 0.f && scale.x > 0.f) {
                UiDraw u;
                u.kind = UiDraw::Kind::Text;
                u.element = text->id();
                u.object = o.id();
                u.min = lo;
                u.max = hi;
                u.color = text->color;
                // White (default) ink on a light picture of its own element reads dark instead.
                if (sprite && sprite->enabled && text->color.x > 0.999f && text->color.y > 0.999f &&
                    text->color.z > 0.999f) {
                    // Judged by the colour as painted, not as stored. A white panel is painted
                    // dark blue with a brightness of about 0.15, so its label stays white; a white
                    // icon stays at 1 and gets the dark ink.
                    Color under = paint(sprite->color, sprite->shape, control, false);
                    if (0.3f * under.x + 0.59f * under.y + 0.11f * under.z > 0.62f)
                        u.color = Color(0.08f, 0.11f, 0.2f, text->color.w);
                }
                u.text = text->text;
                u.font = text->font;
                // Parents' scales size the text (a dialog popping open grows its labels); the element's
                // own scale may shrink it but not blow it up (a panel stretched to size keeps its font).
                u.fontPixels =
                    text->fontSize * unit * parentScale.y * std::min(1.f, std::abs(d.localScale.y));
                u.align = text->alignment;
                // Labels go over the pictures before them in their canvas.
                Key k{canvasOrder, canvasCreation, sprite ? sprite->sortingOrder : highestPicture, at};
                draws.emplace_back(k, u);
                last = std::max(last, k);
                drew = true;
            }
            // Recorded even when nothing was drawn, so a control without a picture can still be
            // touched.
            UiElement e;
            e.object = o;
            e.min = lo;
            e.max = hi;
            // In canvas units before scaling: the default 0.1 is 10 pixels at 100 pixels a unit.
            float pad = (rect ? rect->hitPadding : 0.1f) * unit;
            e.hitMin = lo - glm::vec2(pad);
            e.hitMax = hi + glm::vec2(pad);
            // A disabled control counts as none, but its picture may still block what lies
            // beneath.
            e.control = control && control->enabled ? control : nullptr;
            e.blocks = picture && (!rect || rect->blocksTouches);
            e.drawn = drew;
            e.touchable = touchable && box.half.x > 0.f && box.half.y > 0.f;
            elements.emplace_back(last, e);
        }
        // Children take this element's box as parent and its accumulated scale.
        for (GameObject child : d.children) element(child, box, scale, false);
    }
};

// What a white picture looks like: the paint its colour tints.
Color rolePaint(UiShape shape, const Component* control, bool isImage) {
    // Tested first, so a white icon stays white even on a button or in an image.
    const bool isIcon = shape != UiShape::Rect && shape != UiShape::Rounded && shape != UiShape::Circle;
    if (isIcon) return Color(1.f);
    if (isImage) return Color(0.36f, 0.78f, 0.32f, 1.f);
    // Must come before the test for any control, which would paint a switched-off toggle blue like
    // the rest.
    if (auto* t = dynamic_cast<const Toggle*>(control); t && !t->isOn) return Color(0.46f, 0.49f, 0.54f, 1.f);
    if (control) return Color(0.16f, 0.46f, 0.86f, 1.f);
    return Color(0.09f, 0.15f, 0.27f, 0.88f);
}

// A white picture (the default) takes its role's paint, keeping its own alpha; any other colour is
// drawn as the author gave it.
Color paint(Color color, UiShape shape, const Component* control, bool isImage) {
    // Any channel under 0.999 counts as a colour the author chose.
    if (color.x < 0.999f || color.y < 0.999f || color.z < 0.999f) return color;
    Color p = rolePaint(shape, control, isImage);
    // The two alphas multiply: a panel's 0.88 with an own alpha of 0.5 gives 0.44.
    return Color(p.x, p.y, p.z, p.w * color.w);
}

// A canvas below another is reached by the walk from the outer one; taken as a root as well, it
// would be laid out twice.
bool isRootCanvas(const Canvas& c) {
    for (GameObject p = c.gameObject().parent(); !p.empty() && p.alive(); p = p.parent())
        if (p.tryGet<Canvas>()) return false;
    return true;
}

}  // namespace

InterfaceLayout layoutInterface(const std::vector<Canvas*>& canvases, glm::vec2 screen,
                                const TextMeasure& measure, const CameraView* worldView,
                                ScreenInsets insets) {
    InterfaceLayout out;
    out.screen = screen;
    // The screen-space canvases' part of the screen: all of it but the insets (never less than a pixel).
    const float top = std::clamp(insets.top, 0.f, screen.y),
                bottom = std::clamp(insets.bottom, 0.f, screen.y - top);
    // With 1000 pixels of height and insets of 100 above and 50 below, the area is 850 high and
    // its centre lies at y 525.
    const glm::vec2 area(screen.x, std::max(screen.y - top - bottom, 1.f));
    const glm::vec2 areaCenter(screen.x * 0.5f, top + area.y * 0.5f);
    // The smaller ratio, so the whole reference area fits: 2000 by 900 pixels allow 125 and 100,
    // which gives 100 and leaves a canvas 20 by 9 units.
    out.unit = std::min(area.x / kCanvasReferenceWidth, area.y / kCanvasReferenceHeight);
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases)
        if (c && c->live() && isRootCanvas(*c)) roots.push_back(c);

    std::vector<std::pair<Key, UiDraw>> draws;
    std::vector<std::pair<Key, UiElement>> elements;
    for (Canvas* c : roots) {
        GameObject o = c->gameObject();
        const glm::mat4 world = o.transform().localToWorld();
        // Stays all zero for a canvas in the world, so anchors of its direct children shift
        // nothing and their positions count from its centre.
        Box root;
        float unit = out.unit;
        glm::vec2 center = screen * 0.5f;
        bool screenSpace = c->renderMode == CanvasMode::ScreenSpace;
        int order = c->sortingOrder;
        if (screenSpace) {
            center = areaCenter;
            root.center = glm::vec2(world[3]);
            // The real area against the authored one; this gap is what anchored children move by.
            root.half = area / unit * 0.5f;
            root.referenceHalf = glm::vec2(kCanvasReferenceWidth, kCanvasReferenceHeight) * 0.5f;
        } else {
            // Without a camera view, canvases in the world are left out.
            if (!worldView) continue;
            glm::vec4 clip = worldView->projection * worldView->view * world[3];
            if (clip.w <= 0.01f) continue;  // behind the camera
            glm::vec2 ndc = glm::vec2(clip) / clip.w;
            const Viewport& vp = worldView->viewport;
            const glm::vec2 at(static_cast<float>(vp.x), static_cast<float>(vp.y));
            const glm::vec2 size(static_cast<float>(vp.width), static_cast<float>(vp.height));
            // The viewport counts y from the bottom and the layout from the top, hence the
            // subtraction from the screen's height.
            center = {at.x + (ndc.x * 0.5f + 0.5f) * size.x,
                      screen.y - (at.y + (ndc.y * 0.5f + 0.5f) * size.y)};
            // Pixels a canvas unit covers at this depth. With a vertical field of view of 90
            // degrees the projection term is 1, so at worldScale 1, depth 10 and a viewport 1000
            // high a unit is 50 pixels.
            unit = c->worldScale * worldView->projection[1][1] * 0.5f * size.y / clip.w;
            order = INT_MIN + c->sortingOrder;  // under every screen-space canvas
        }
        Walker w{measure, unit, center, screenSpace, order, c->creationOrder()};
        w.element(o, root, glm::vec2(1.f), true);
        for (auto& d : w.draws) draws.push_back(std::move(d));
        for (auto& e : w.elements) elements.push_back(std::move(e));
    }
    // Stability matters: the shapes and the text of an element can share a key and must stay in
    // the order they were emitted.
    std::stable_sort(draws.begin(), draws.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::stable_sort(elements.begin(), elements.end(), [](auto& a, auto& b) { return a.first < b.first; });
    out.draws.reserve(draws.size());
    for (auto& d : draws) out.draws.push_back(d.second);
    long n = 0;
    for (auto& e : elements) {
        // Numbered after the sort, so the order runs through all canvases from back to front.
        e.second.order = n++;
        out.elements.push_back(e.second);
    }
    return out;
}

// Finds the topmost control at p by searching from the end. Null means either that nothing was
// there or that a picture blocks the point.
Component* routeTouch(const InterfaceLayout& layout, glm::vec2 p) {
    for (auto it = layout.elements.rbegin(); it != layout.elements.rend(); ++it) {
        const UiElement& e = *it;
        if (!e.touchable || (!e.control && !e.blocks)) continue;
        if (p.x < e.hitMin.x || p.x > e.hitMax.x || p.y < e.hitMin.y || p.y > e.hitMax.y) continue;
        // A picture blocks only where it is drawn; the padding belongs to controls.
        if (!e.control && (p.x < e.min.x || p.x > e.max.x || p.y < e.min.y || p.y > e.max.y)) continue;
        // Null for a blocking picture, which ends the search so that controls beneath it are not
        // reached.
        return e.control;
    }
    return nullptr;
}

namespace {

// Null when the control was not laid out or was disabled at the time, since its entry then holds
// no control.
const UiElement* elementOf(const InterfaceLayout& layout, const Component& control) {
    for (const UiElement& e : layout.elements)
        if (e.control == &control) return &e;
    return nullptr;
}

}  // namespace

// Only the x of p counts, so the finger may stray above or below the slider. Other kinds of
// control are left alone.
void dragSlider(const InterfaceLayout& layout, Component& control, glm::vec2 p) {
    auto* slider = dynamic_cast<Slider*>(&control);
    const UiElement* e = elementOf(layout, control);
    if (!slider || !e) return;
    float w = e->max.x - e->min.x;
    // The share of the element's width: from 100 to 300 pixels, x 150 gives 0.25, which is 5 on a
    // range of 0 to 20. Points beyond the ends give the end values.
    float t = w > 0.f ? std::clamp((p.x - e->min.x) / w, 0.f, 1.f) : 0.f;
    slider->set(slider->minValue + t * (slider->maxValue - slider->minValue));
}

Component* tapAt(const InterfaceLayout& layout, glm::vec2 p) {
    Component* c = routeTouch(layout, p);
    if (!c) return nullptr;
    if (auto* b = dynamic_cast<Button*>(c))
        b->press();
    else if (auto* t = dynamic_cast<Toggle*>(c))
        t->set(!t->isOn);
    else
        dragSlider(layout, *c, p);
    return c;
}

// The topmost one wins, so a dialog's cancel button goes before one beneath it. Disabled buttons
// have no control in their entry and are passed over.
Component* cancelButton(const InterfaceLayout& layout) {
    for (auto it = layout.elements.rbegin(); it != layout.elements.rend(); ++it)
        if (auto* b = dynamic_cast<Button*>(it->control); b && b->cancel && it->touchable) return b;
    return nullptr;
}

std::vector<Canvas*> liveCanvases(const ObjectStore& store) {
    std::vector<Canvas*> out;
    for (Canvas* c : store.all<Canvas>())
        if (c->live()) out.push_back(c);
    return out;
}

}  // namespace engine
