/*
 * Turns fingers, keys and loss of focus into input actions and button presses. TouchRouter sorts a
 * finger when it lands: held_ for a slider or TouchControl, free_ for one the TouchScreen reports.
 * Moves and lifts look the finger up there, so it keeps its role until it lifts. Held controls are
 * kept as SlotIds and looked up at each use, because the object may be gone by then.
 * ActionButton::tick and loseFocus both press through reachable(), which reads the `hidden` flag
 * that TouchOnly::tick refreshes.
 */
#include "engine/kits/ui/touch_control.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/kits/rig/touch_input.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/hidden_under.h"
#include "engine/kits/ui/interface_layout.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/render/backend.h"
#include "engine/render/canvas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/world.h"

namespace engine {

namespace {

// The actions pressed through an ActionButton in the current frame (per run).
struct PressedThisFrame {
    // Starts at the largest count, so the first press of a run finds a different frame and resets
    // the record.
    uint64_t frame = ~uint64_t{0};
    std::set<Action> actions;
};

float angleOf(glm::vec2 from, glm::vec2 point) {
    // Screen pixels have y down: a clockwise turn (to the right) has a growing angle.
    return std::atan2(point.y - from.y, point.x - from.x);
}

// The turn since the press, wrapped to half a turn either way so that crossing the seam of atan2
// does not jump: from 170 to -170 degrees is -340, which wraps to 20. With maxAngle 120 and value
// 1 that gives about 0.17.
float wheelValue(const TouchControl& c, float startAngle, float angle) {
    float turn = angle - startAngle;
    while (turn > glm::pi<float>()) turn -= 2.f * glm::pi<float>();
    while (turn < -glm::pi<float>()) turn += 2.f * glm::pi<float>();
    // Keeps the division away from zero; a maxAngle below 1 degree acts as 1.
    const float full = std::max(1.f, c.maxAngle);
    return std::clamp(glm::degrees(turn) / full, -1.f, 1.f) * c.value;
}

// Pixels (top-left origin) to the TouchScreen's 0..1 with y up.
glm::vec2 screenPoint(const InterfaceLayout& layout, glm::vec2 p) {
    // On a 1280×720 screen, pixel (320, 180) becomes (0.25, 0.75). A screen without area gives the
    // origin instead of a division by zero.
    const glm::vec2 size = layout.screen;
    if (size.x <= 0.f || size.y <= 0.f) return glm::vec2(0.f);
    return {p.x / size.x, 1.f - p.y / size.y};
}

// A picture that stops touches is under the point (a panel over the level).
bool blocked(const InterfaceLayout& layout, glm::vec2 p) {
    // Tests the element's own rectangle, edges included, not the hit area that reachable() probes.
    for (const UiElement& e : layout.elements)
        if (e.touchable && e.blocks && p.x >= e.min.x && p.x <= e.max.x && p.y >= e.min.y && p.y <= e.max.y)
            return true;
    return false;
}

// `patrol check`: an action name that is not one (a typo would leave the control dead).
void checkAction(ValueProblems& out, const std::string& action, bool mayBeEmpty) {
    if (action.empty() && mayBeEmpty) return;
    if (Input::actionByName(action)) return;
    std::string names;
    for (auto n : Input::actionNames()) names += (names.empty() ? "" : ", ") + std::string(n);
    out.emplace_back("action", fmt::format("\"{}\" is not an action; write one of: {}", action, names));
}

}  // namespace

void TouchControl::describe(Describe<TouchControl>& d) {
    d.field("action", &TouchControl::action)
        .field("value", &TouchControl::value)
        .field("wheel", &TouchControl::wheel)
        .field("maxAngle", &TouchControl::maxAngle)
        .field("held", &TouchControl::held)
        .field("current", &TouchControl::current)
        .check([](const TouchControl& c) {
            ValueProblems out;
            checkAction(out, c.action, false);
            // Both range tests are written negated so that NaN, which fails every comparison, is
            // reported too.
            if (!(c.value >= -1.f && c.value <= 1.f)) out.emplace_back("value", "write a value from -1 to 1");
            if (!(c.maxAngle > 0.f))
                out.emplace_back("maxAngle", "write the degrees of full lock, more than 0");
            return out;
        });
}

void TouchOnly::describe(Describe<TouchOnly>& d) {
    d.field("steering", &TouchOnly::steering)
        .field("driving", &TouchOnly::driving)
        .field("hidden", &TouchOnly::hidden)
        .check([](const TouchOnly& t) {
            ValueProblems out;
            // tick() compares this text exactly, so any other non-empty word would keep the object
            // hidden on every device.
            if (!t.steering.empty() && t.steering != "wheel" && t.steering != "buttons")
                out.emplace_back(
                    "steering",
                    fmt::format("\"{}\" is no steering mode; write \"wheel\", \"buttons\" or leave it out",
                                t.steering));
            return out;
        });
}

void ActionButton::describe(Describe<ActionButton>& d) {
    d.field("action", &ActionButton::action)
        .field("focusLost", &ActionButton::focusLost)
        .check([](const ActionButton& b) {
            ValueProblems out;
            checkAction(out, b.action, true);
            return out;
        });
}

void TouchOnly::tick(float, float) {
    World& world = World::of(*this);
    // Worked out afresh each tick. The vehicle conditions below can only hide more, so they are
    // skipped when touch is not in use or none is set.
    hidden = world.input().controls().device() != InputDevice::Touch;
    if (hidden || (steering.empty() && !driving)) return;
    const VehicleController* first = nullptr;  // the player's vehicle rig, which keeps the steering mode
    bool drives = false;
    for (const VehicleController* v : world.objects().all<VehicleController>())
        if (v->enabled && v->gameObject().activeInHierarchy()) {
            // The steering mode comes from the first active rig even if the player does not drive
            // it, while `driving` is met by any active rig that the controls drive.
            if (!first) first = v;
            drives = drives || v->playersCar();
        }
    if (driving && !drives) {
        hidden = true;
        return;
    }
    if (!steering.empty()) hidden = steering != (first && first->useSteeringWheel ? "wheel" : "buttons");
}

bool ActionButton::reachable() const {
    GameObject o = gameObject();
    const auto* button = o.tryGet<Button>();
    if (!button || !button->enabled || !o.activeInHierarchy()) return false;
    if (const auto* r = o.tryGet<MeshRenderer>(); r && !r->enabled) return false;
    // Starts at the button's own object, so a Canvas, TouchOnly or HiddenUnder there counts as
    // much as one on a parent.
    for (GameObject p = o; !p.empty() && p.alive(); p = p.parent()) {
        if (const auto* c = p.tryGet<Canvas>(); c && !c->enabled) return false;
        if (const auto* t = p.tryGet<TouchOnly>(); t && t->enabled && t->hidden) return false;
        if (const auto* h = p.tryGet<HiddenUnder>(); h && h->enabled && h->covered()) return false;
    }
    // A key presses only what a finger could: not a button that a panel in front covers (the loading
    // screen over the pause button, a dialog over the resume button). Laid out on the reference screen:
    // what covers a button is a panel over the whole screen, on every screen.
    static HeadlessRenderBackend measure;
    const InterfaceLayout layout =
        layoutInterface(liveCanvases(*store()), glm::vec2(measure.drawableSize()),
                        [](std::string_view text, std::string_view font, float px) {
                            return measure.textWidth(text, font, px);
                        });
    // Probes the middle of the hit area with the same routing a finger gets in down(); another
    // control or a blocking picture in front makes the answer differ from this button. Without a
    // touchable hit area there is nothing to probe, and the checks above decide.
    for (const UiElement& e : layout.elements)
        if (e.object == o && e.touchable && e.hitMax.x > e.hitMin.x && e.hitMax.y > e.hitMin.y)
            return routeTouch(layout, (e.hitMin + e.hitMax) * 0.5f) == button;
    return true;
}

void ActionButton::tick(float, float) {
    if (action.empty() || !enabled) return;
    const auto a = Input::actionByName(action);
    World& world = World::of(*this);
    if (!a || !world.input().actionDown(*a) || !reachable()) return;
    // One record shared by the ActionButtons of this run; the first press in a new frame empties
    // it.
    auto& pressed = world.runLocal<PressedThisFrame>();
    const uint64_t frame = world.clock().frameCount();
    if (pressed.frame != frame) {
        pressed.frame = frame;
        pressed.actions.clear();
    }
    // The action is claimed after reachable(), so a covered button does not use it up, and before
    // press(), so a button which that press reveals finds it taken when it ticks later in the
    // frame.
    if (!pressed.actions.insert(*a).second) return;
    gameObject().get<Button>().press();
}

int loseFocus(World& world, const std::function<void(Component&)>& pressed) {
    world.input().controls().releaseAll();
    // Ids are gathered before anything is pressed, because a press may create or destroy
    // components while the list is being walked. If the first press opens a panel over the second
    // button, the second reachable() fails and the count is 1.
    std::vector<SlotId> targets;
    for (ActionButton* b : world.objects().all<ActionButton>())
        if (b->enabled && b->focusLost && b->reachable()) targets.push_back(b->id());
    int count = 0;
    for (SlotId id : targets)  // each looked up again: an earlier press may have changed the scene
        if (auto* b = static_cast<ActionButton*>(world.objects().component(id)); b && b->reachable()) {
            Button& button = b->gameObject().get<Button>();
            button.press();
            ++count;
            if (pressed) pressed(button);
        }
    return count;
}

// ---- fingers ------------------------------------------------------------------------------------

Component* TouchRouter::down(World& world, const InterfaceLayout& layout, int finger, glm::vec2 point) {
    Controls& controls = world.input().controls();
    controls.touched();
    up(world, finger);  // a finger that never lifted (a lost event) lets go first
    Component* hit = routeTouch(layout, point);
    // A finger on a blocking picture with no control falls through with a null `hit` and enters
    // neither map, so its later moves and lift do nothing.
    if (!hit && !blocked(layout, point)) {
        const glm::vec2 at = screenPoint(layout, point);
        free_[finger] = at;
        TouchScreen::of(world).touches.push_back(Touch{finger, at, glm::vec2(0.f), TouchPhase::Began});
        return nullptr;
    }
    auto* control = dynamic_cast<TouchControl*>(hit);
    if (!control) {
        Component* tapped = tapAt(layout, point);
        // Buttons and toggles are finished with the tap; only a slider stays held, so that move()
        // can drag it.
        if (dynamic_cast<Slider*>(hit)) held_[finger] = Held{hit->id()};
        return tapped;
    }
    const auto action = Input::actionByName(control->action);
    if (!action) return nullptr;
    Held h{control->id()};
    // The middle is stored once and stays the pivot of a wheel for the whole hold.
    for (const UiElement& e : layout.elements)
        if (e.control == control) h.centre = (e.min + e.max) * 0.5f;
    h.startAngle = angleOf(h.centre, point);
    held_[finger] = h;
    control->held = true;
    // A wheel starts at 0 because the finger has not turned it yet; a pedal or arrow gives its
    // full value at once.
    control->current = control->wheel ? 0.f : control->value;
    controls.touch(finger, *action, control->current);
    return nullptr;
}

Component* TouchRouter::move(World& world, const InterfaceLayout& layout, int finger, glm::vec2 point) {
    if (auto f = free_.find(finger); f != free_.end()) {
        const glm::vec2 at = screenPoint(layout, point);
        for (Touch& t : TouchScreen::of(world).touches)
            if (t.fingerId == finger && t.phase != TouchPhase::Ended) {
                // Adds up over several moves in a frame: 0.50 to 0.52 to 0.55 leaves a delta of
                // 0.05. endFrame() zeroes it.
                t.delta += at - t.position;
                t.position = at;
                if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            }
        // up() is given no point, so the Ended touch takes its position from here.
        f->second = at;
        return nullptr;
    }
    auto it = held_.find(finger);
    if (it == held_.end()) return nullptr;
    Component* c = world.objects().component(it->second.control);
    if (!c) return nullptr;
    if (dynamic_cast<Slider*>(c)) {
        dragSlider(layout, *c, point);
        return c;
    }
    auto* control = dynamic_cast<TouchControl*>(c);
    // A pedal ignores movement: it stays held even when the finger slides off it.
    if (!control || !control->wheel) return nullptr;
    const auto action = Input::actionByName(control->action);
    if (!action) return nullptr;
    control->current = wheelValue(*control, it->second.startAngle, angleOf(it->second.centre, point));
    world.input().controls().touch(finger, *action, control->current);
    return nullptr;
}

void TouchRouter::up(World& world, int finger) {
    if (auto f = free_.find(finger); f != free_.end()) {
        auto& touches = TouchScreen::of(world).touches;
        // The Began entry survives, so a tap that starts and ends within one frame still shows
        // both its Began and its Ended.
        std::erase_if(touches,
                      [&](const Touch& t) { return t.fingerId == finger && t.phase != TouchPhase::Began; });
        touches.push_back(Touch{finger, f->second, glm::vec2(0.f), TouchPhase::Ended});
        free_.erase(f);
        return;
    }
    auto it = held_.find(finger);
    if (it == held_.end()) return;
    // The cast gives null for a slider or a destroyed control; the finger is still dropped and
    // released below.
    if (auto* control = dynamic_cast<TouchControl*>(world.objects().component(it->second.control))) {
        control->held = false;
        control->current = 0.f;
    }
    held_.erase(it);
    world.input().controls().release(finger);
}

// Each up() erases its finger, which ends the loops. Unlike forget(), this gives actions back and
// posts Ended touches.
void TouchRouter::clear(World& world) {
    while (!held_.empty()) up(world, held_.begin()->first);
    while (!free_.empty()) up(world, free_.begin()->first);
}

void TouchRouter::endFrame(World& world) {
    auto& touches = TouchScreen::of(world).touches;
    // Must come before the phases are overwritten, or lifted fingers would turn Stationary and
    // stay on the screen.
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // A finger that went down and moved in one frame is seen Began there and Moved from the next on.
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.f);
    }
    // Puts back any finger that is still down but has lost its entry in the list.
    for (const auto& held : free_) {
        const int finger = held.first;
        const bool listed = std::any_of(touches.begin(), touches.end(),
                                        [finger](const Touch& t) { return t.fingerId == finger; });
        if (!listed) touches.push_back(Touch{finger, held.second, glm::vec2(0.f), TouchPhase::Stationary});
    }
}

}  // namespace engine
