#pragma once
// The engine's own component types, registered under the names scene files use.
namespace engine {

class Registry;

// Registers MeshRenderer, Camera, Canvas, Light, Rigidbody, BoxCollider, SphereCollider, AudioSource,
// AudioMixer, Animation, Animator, Button, TextMesh, Sprite, Image, Toggle, Slider, UiRect and
// RenderSettings, and the kits' components: VehicleController, FollowCamera, VehicleCameraConfig,
// DamageHandler, Crosshair, PainOverlay, Respawner, FirstPersonMotor, Walker, WalkerCamera, Weapon,
// MobileTouchInput, WaypointMover, MinimapMarker, Minimap. Call once per registry, before the game's
// behaviours.
void registerBuiltins(Registry& registry);

}  // namespace engine
