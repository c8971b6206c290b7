/*
 * Mirrors the state of the shared controls layer into two labels. The choose operations only start
 * a capture there; the row keeps no waiting state of its own, so update picks up both the prompt
 * and the new binding by itself.
 */
#include "game/frontend/controls_row.h"

#include "engine/kits/ui/text_mesh.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/runtime/world.h"

namespace game {

void ControlsRow::describe(engine::Describe<ControlsRow>& d) {
    d.field("control", &ControlsRow::control)
        .ref<engine::TextMesh>("keyLabel", &ControlsRow::keyLabel)
        .ref<engine::TextMesh>("padLabel", &ControlsRow::padLabel)
        .op("ChooseKey", &ControlsRow::ChooseKey)
        .op("ChoosePad", &ControlsRow::ChoosePad);
}

void ControlsRow::update() {
    engine::Controls& controls = world().input().controls();
    const auto index = engine::Controls::controlByName(control);
    // A name the controls layer does not know leaves both labels as they are.
    if (!index) return;
    const engine::Controls::Binding& b = controls.binding(*index);
    std::string keys;
    for (const std::string& k : b.keys)
        if (!k.empty()) keys += (keys.empty() ? "" : ", ") + engine::Controls::keyLabel(k);
    // Empty key slots were skipped above, so a control with no key at all shows a dash.
    if (keys.empty()) keys = "-";
    std::string pad = engine::Controls::padLabel(b.pad);
    if (auto waiting = controls.capturing(); waiting && waiting->first == *index) {
        // Only the awaited device's label becomes a prompt; the other keeps showing its binding.
        if (waiting->second == engine::InputDevice::Keyboard) keys = "Press a key";
        if (waiting->second == engine::InputDevice::Gamepad) pad = "Press a button";
    }
    keyLabel.get<engine::TextMesh>().text = keys;
    padLabel.get<engine::TextMesh>().text = pad;
}

void ControlsRow::ChooseKey() {
    if (auto index = engine::Controls::controlByName(control))
        world().input().controls().capture(*index, engine::InputDevice::Keyboard);
}

void ControlsRow::ChoosePad() {
    if (auto index = engine::Controls::controlByName(control))
        world().input().controls().capture(*index, engine::InputDevice::Gamepad);
}

}  // namespace game
