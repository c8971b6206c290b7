/*
 * Fills a registry with the component classes that scenes can use, pairing each C++ type with the
 * string it is looked up by. It is one flat list that keeps no state of its own: engine types come
 * first, then the kits' components. The template argument needs the complete class, so a new entry
 * here also needs its header included above.
 */
#include "engine/kits/builtin.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/core/registry.h"
#include "engine/kits/minimap/minimap_marker.h"
#include "engine/kits/path/waypoint_mover.h"
#include "engine/kits/rig/on_foot.h"
#include "engine/kits/rig/rig.h"
#include "engine/kits/rig/sight.h"
#include "engine/kits/rig/touch_input.h"
#include "engine/kits/rig/walker.h"
#include "engine/kits/rig/weapon.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/hidden_under.h"
#include "engine/kits/ui/image.h"
#include "engine/kits/ui/shown_with.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/sprite.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/kits/ui/toggle.h"
#include "engine/kits/ui/touch_control.h"
#include "engine/kits/ui/ui_rect.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/kits/vehicle/wheel_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/runtime/world.h"  // reference checks of Describe::ref

namespace engine {

void registerBuiltins(Registry& r) {
    // The string is the name scene files spell, and the template argument picks the class. A class
    // renamed in C++ must therefore keep its old string here, or scenes that name it no longer
    // match.
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Camera>("Camera");
    r.add<Canvas>("Canvas");
    r.add<Light>("Light");
    // Having this component also changes how a WaypointMover on the same object runs: it then
    // advances in the physics step hook instead of in tick.
    r.add<Rigidbody>("Rigidbody");
    // WaypointMover reads this collider's centre and z size to find the front of its object before
    // looking ahead; without one it measures from the object's position.
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<AudioSource>("AudioSource");
    r.add<AudioMixer>("AudioMixer");
    r.add<Animation>("Animation");
    r.add<Animator>("Animator");
    r.add<Button>("Button");
    r.add<ButtonListener>("ButtonListener");
    r.add<TextMesh>("TextMesh");
    r.add<Sprite>("Sprite");
    r.add<Image>("Image");
    r.add<Toggle>("Toggle");
    r.add<Slider>("Slider");
    r.add<UiRect>("UiRect");
    r.add<TouchControl>("TouchControl");
    r.add<TouchOnly>("TouchOnly");
    r.add<HiddenUnder>("HiddenUnder");
    r.add<ActionButton>("ActionButton");
    r.add<ShownWith>("ShownWith");
    r.add<RenderSettings>("RenderSettings");
    // Kits the game was written against.
    r.add<VehicleController>("VehicleController");
    r.add<WheelCollider>("WheelCollider");
    r.add<FollowCamera>("FollowCamera");
    r.add<VehicleCameraConfig>("VehicleCameraConfig");
    r.add<Speedometer>("Speedometer");
    r.add<VehicleControls>("VehicleControls");
    r.add<OverheadCamera>("OverheadCamera");
    r.add<AboveDrivenCar>("AboveDrivenCar");
    r.add<DamageHandler>("DamageHandler");
    r.add<Crosshair>("Crosshair");
    r.add<SightCamera>("SightCamera");
    r.add<CrosshairMark>("CrosshairMark");
    r.add<PainOverlay>("PainOverlay");
    r.add<Respawner>("Respawner");
    r.add<FirstPersonMotor>("FirstPersonMotor");
    r.add<Walker>("Walker");
    r.add<WalkerCamera>("WalkerCamera");
    r.add<Weapon>("Weapon");
    r.add<MobileTouchInput>("MobileTouchInput");
    // Registers a step hook with the physics module in awake and removes it in onDestroy.
    r.add<WaypointMover>("WaypointMover");
    // Its described `shown` is computed from the enabled state, `visible` and the object's active
    // state, so it is a result and not a stored setting.
    r.add<MinimapMarker>("MinimapMarker");
    r.add<Minimap>("Minimap");
}

}  // namespace engine
