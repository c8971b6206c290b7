#pragma once
// Input devices: what reports keys and controls to the engine's input (input.h). At the start of every
// frame the runtime asks the devices to pump what happened since the last frame into the input, which
// then takes its snapshot. A window backend reads its event queue there; headless runs use
// ScriptedInput, where the scenario runner, the demo and tests set keys and actions directly on the input
// between frames, so there is nothing to pump.
namespace engine {

class Input;

class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void pump(Input& input) = 0;
};

class ScriptedInput final : public InputBackend {
public:
    void pump(Input&) override {}
};

}  // namespace engine
