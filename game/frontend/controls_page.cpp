/*
 * Keeps the open button in step with two states, the settings panel and the page, by testing both
 * every frame. The open and close operations only switch the page; update brings the button back
 * after a close.
 */
#include "game/frontend/controls_page.h"

#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/runtime/world.h"

namespace game {

void ControlsPage::describe(engine::Describe<ControlsPage>& d) {
    d.ref("page", &ControlsPage::page)
        .ref("openButton", &ControlsPage::openButton)
        .op("OpenControls", &ControlsPage::OpenControls)
        .op("CloseControls", &ControlsPage::CloseControls)
        .op("ResetControls", &ControlsPage::ResetControls)
        .findsOnceShown({"Settings"});  // shown by the audio settings' service, not by this page
}

void ControlsPage::update() {
    const bool settingsOpen = !find("Settings").empty();
    openButton.setActive(settingsOpen && !page.activeSelf());
    if (!settingsOpen && page.activeSelf()) CloseControls();  // the panel went away under the page
}

void ControlsPage::OpenControls() {
    page.setActive(true);
    openButton.setActive(false);
}

void ControlsPage::CloseControls() {
    // Dropped before the page is hidden, so that a later key press is not taken as a binding.
    world().input().controls().cancelCapture();
    page.setActive(false);
}

void ControlsPage::ResetControls() {
    world().input().controls().resetDefaults();
}

}  // namespace game
