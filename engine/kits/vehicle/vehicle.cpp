#include "engine/kits/vehicle/vehicle.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/audio/engine_hum.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/kits/vehicle/wheel_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"

namespace engine {

namespace {

constexpr float kKmh = 3.6f;               // km/h in one m/s
constexpr float kStandstill = 1.f / kKmh;  // m/s: slower than 1 km/h counts as standing
constexpr float kCreep = 0.1f;             // km/h: the speed reads 0 below this
constexpr float kLockedGrip = 0.5f;        // of the sideways grip a locked wheel keeps
constexpr float kMinImpact = 1.f;          // m/s: gentler touches make no sound
constexpr float kRestTake = 0.5f;          // of its slip a standing car's tyres take out each step

// The follow camera on the driving camera object `camera`, when it has a target.
const FollowCamera* following(GameObject camera) {
    const auto* follow = camera ? camera.tryGet<FollowCamera>() : nullptr;
    return follow && follow->target ? follow : nullptr;
}

// Whether the view of a camera object is on: it has no Camera, or its Camera is enabled.
bool viewOn(GameObject o) {
    const auto* view = o.tryGet<Camera>();
    return !view || view->enabled;
}

// The walk starts at the children, so a WheelCollider on the object passed in is not collected.
void collectWheels(GameObject o, std::vector<SlotId>& out) {
    for (GameObject child : o.children()) {
        if (auto* w = child.tryGet<WheelCollider>()) out.push_back(w->id());
        if (!child.tryGet<Rigidbody>()) collectWheels(child, out);  // a body of its own has its own wheels
    }
}

bool finite(float v) {
    return std::isfinite(v);
}

}  // namespace

// Returns the first field with an unusable value, or null when all are usable; drive() leaves out
// a wheel that has one. The radius must be above zero because drive() divides by it.
const char* WheelCollider::badField() const {
    if (!(finite(radius) && radius > 0.f)) return "radius";
    if (!(finite(suspensionDistance) && suspensionDistance >= 0.f)) return "suspensionDistance";
    if (!(finite(stiffness) && stiffness >= 0.f)) return "stiffness";
    if (!(finite(damping) && damping >= 0.f)) return "damping";
    if (!(finite(grip) && grip >= 0.f)) return "grip";
    return nullptr;
}

// Reports one field at a time: a wheel with two bad values shows the second once the first is
// corrected.
ValueProblems WheelCollider::problems(const WheelCollider& w) {
    ValueProblems out;
    if (const char* field = w.badField())
        out.emplace_back(field, std::string(field) == "radius"
                                    ? "must be above 0; write the wheel's radius in metres"
                                    : "must be 0 or more (and finite)");
    return out;
}

void WheelCollider::describe(Describe<WheelCollider>& d) {
    d.field("radius", &WheelCollider::radius)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("stiffness", &WheelCollider::stiffness)
        .field("damping", &WheelCollider::damping)
        .field("grip", &WheelCollider::grip)
        .field("steers", &WheelCollider::steers)
        .field("drives", &WheelCollider::drives)
        .field("handbrake", &WheelCollider::handbrake)
        .prop("isGrounded", &WheelCollider::isGrounded)
        .prop("compression", &WheelCollider::compression)
        .prop("steerAngle", &WheelCollider::steerAngle)
        .prop("rpm", &WheelCollider::rpm)
        .prop("suspensionForce", &WheelCollider::suspensionForce)
        .check(&WheelCollider::problems);
}

// The curve's points are spread evenly from 0 to topSpeed, with straight lines between them. With
// points 400, 300, 100 and a topSpeed of 200, 150 km/h gives x = 1.5, so i = 1, f = 0.5 and the
// result is 200. From topSpeed on the result is 0, which is what ends the engine's push.
float VehicleController::torqueAt(float kmh) const {
    if (torqueCurve.empty() || !(topSpeed > 0.f) || kmh >= topSpeed) return 0.f;
    if (torqueCurve.size() == 1) return torqueCurve[0];
    const float x = std::max(kmh, 0.f) / topSpeed * float(torqueCurve.size() - 1);
    // Rounding can lift x to the last index just below topSpeed; the limit keeps i + 1 inside the
    // curve.
    const size_t i = std::min(size_t(x), torqueCurve.size() - 2);
    const float f = x - float(i);
    return torqueCurve[i] + (torqueCurve[i + 1] - torqueCurve[i]) * f;
}

// drive() repeats this search only while the list is empty, so it does not notice a wheel added
// later to a car that already has some.
void VehicleController::findWheels() {
    wheels_.clear();
    collectWheels(gameObject(), wheels_);
}

void VehicleController::awake() {
    findWheels();
    ObjectStore& store = world().objects();
    // The engine's sound: the object's own source when it plays the engine clip, else one of its own.
    auto* own = gameObject().tryGet<AudioSource>();
    if (own && own->clip == engineClip) {
        engineAudio_ = gameObject();
    } else if (!engineClip.empty()) {
        engineAudio_ = store.createObject("EngineSound", gameObject());
        auto& s = store.addComponent<AudioSource>(engineAudio_);
        s.clip = engineClip;
        // The engine sound loops the whole time; tick() shapes it through pitch and volume and
        // silences it with volume 0.
        s.loop = s.spatial = s.playOnAwake = true;
    }
    // This source is neither looped nor started here: onCollisionEnter() plays it for each hit
    // that is hard enough.
    if (!crashClip.empty()) {
        crashAudio_ = store.createObject("CrashSound", gameObject());
        auto& s = store.addComponent<AudioSource>(crashAudio_);
        s.clip = crashClip;
        s.spatial = true;
    }
    // The hook captures `this`, so it must not outlive the controller; onDestroy() removes it by
    // the kept handle.
    hook_ = world().physics().addStepHook([this](float dt) { drive(dt); });
}

void VehicleController::onDestroy() {
    if (auto* physics = store()->module<Physics>()) physics->removeStepHook(hook_);
}

// Null means that nothing can be pushed: drive() then does nothing and tick() shows a speed of 0.
// The controller's own `enabled` is not asked here, so a car with a disabled controller still
// stands on its springs and brakes.
Rigidbody* VehicleController::drivenBody() const {
    if (!gameObject().activeInHierarchy()) return nullptr;
    auto* body = gameObject().tryGet<Rigidbody>();
    if (!body || body->isKinematic || !body->enabled || !(body->mass > 0.f)) return nullptr;
    return body;
}

// The speed is signed and measured along the heading: negative in reverse, and a purely sideways
// slide reads 0. A forward part of 10 m/s reads 36 km/h.
void VehicleController::readSpeed(const Rigidbody& body) {
    const float kmh = glm::dot(body.velocity, transform().forward()) * kKmh;
    speed = std::abs(kmh) < kCreep || !std::isfinite(kmh) ? 0.f : kmh;
}

void VehicleController::drive(float dt) {
    Rigidbody* body = drivenBody();
    if (!body || !(dt > 0.f)) return;
    parked_ = false;
    Physics& physics = world().physics();
    ObjectStore& store = world().objects();
    readSpeed(*body);

    // 1. The controls.
    float throttle = 0.f, brake = 1.f, steer = 0.f;
    bool handbrakeOn = false;
    if (enabled && playersCar()) {
        const Input& in = world().input();
        throttle = std::clamp(in.action(Action::Throttle), -1.f, 1.f);
        brake = std::clamp(in.action(Action::Brake), 0.f, 1.f);
        steer = std::clamp(in.action(Action::Steer), -1.f, 1.f);
        handbrakeOn = in.action(Action::Handbrake) != 0.f;
    }
    const Transform t = transform();
    const glm::vec3 forward = t.forward(), up = t.up(), right = t.right();
    const glm::vec3 centre = t.position();                  // the body turns about its object's origin
    const float along = glm::dot(body->velocity, forward);  // m/s
    if (reversing_ && throttle > 0.f && along > -kStandstill) reversing_ = false;
    if (!reversing_ && throttle < 0.f && along < kStandstill) reversing_ = true;
    // The pedal against the gear brakes.
    float push = 0.f;  // -1..1 of the engine's force along the heading
    if (reversing_) {
        if (throttle < 0.f && along * kKmh > -reverseSpeed) push = throttle;
        if (throttle > 0.f) brake = std::max(brake, throttle);
    } else {
        if (throttle > 0.f) push = throttle;
        if (throttle < 0.f) brake = std::max(brake, -throttle);
    }
    load_ = std::abs(push);

    // 2. The steering angle.
    const float fast = topSpeed > 0.f ? std::clamp(std::abs(along) * kKmh / topSpeed, 0.f, 1.f) : 1.f;
    const float steerAngle = steer * (maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * fast);

    if (wheels_.empty()) findWheels();
    struct Contact {
        WheelCollider* wheel;
        glm::vec3 mount;
        RaycastHit hit;
        float spring;  // N
    };
    Contact contacts[16];
    size_t n = 0, driving = 0, count = 0;
    // The rays see the layers the body meets, not its own.
    const uint32_t mask = physics.layersMetBy(gameObject().layer());

    // 3. The rays, and 4. the springs.
    for (SlotId id : wheels_) {
        auto* w = static_cast<WheelCollider*>(store.component(id));
        if (!w || !w->enabled || !w->gameObject().activeInHierarchy() || w->badField()) continue;
        ++count;
        if (w->drives) ++driving;
        w->steerAngle_ = w->steers ? steerAngle : 0.f;
        const glm::vec3 mount = w->transform().position();
        const float reach = w->suspensionDistance + w->radius;
        const float before = w->grounded_ ? w->compression_ : -1.f;  // a wheel that lands has no speed yet
        auto hit = physics.raycast(mount, -up, reach, false, mask);
        w->grounded_ = hit.has_value();
        w->compression_ = hit ? reach - hit->distance : 0.f;
        w->force_ = 0.f;
        if (!hit || n == std::size(contacts)) continue;
        const float rate = before < 0.f ? 0.f : (w->compression_ - before) / dt;
        const float spring = w->stiffness * w->compression_ + w->damping * rate;
        contacts[n++] = Contact{w, mount, *hit, spring};
    }
    // Anti-roll, axle by axle: a wheel and the one across from it at the same distance along the body.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const glm::vec3 a = contacts[i].mount - centre, b = contacts[j].mount - centre;
            if (std::abs(glm::dot(a - b, forward)) > 0.1f) continue;
            if (glm::dot(a, right) * glm::dot(b, right) >= 0.f) continue;
            const float roll = (contacts[i].wheel->compression_ - contacts[j].wheel->compression_) * antiRoll;
            contacts[i].spring += roll;
            contacts[j].spring -= roll;
        }

    // 5. The tyres.
    const float share = body->mass / float(std::max<size_t>(count, 1));  // kg each wheel carries
    const float drive = driving ? push * torqueAt(std::abs(along) * kKmh) : 0.f;
    const float a = glm::radians(steerAngle);
    // A car that stands with no engine force holds on its tyres' friction (the brakes of a parked car),
    // and the tyres take out half of the slip each step: cancelling all of it through contact points
    // below the body's centre rocks a standing car for ever.
    const bool resting = push == 0.f && std::abs(along) < kStandstill;
    const float take = resting ? kRestTake : 1.f;
    const glm::vec3 gravity = physics.gravity() * (body->useGravity ? 1.f : 0.f);
    for (size_t i = 0; i < n; ++i) {
        Contact& c = contacts[i];
        WheelCollider& w = *c.wheel;
        const float load = std::max(c.spring, 0.f);
        w.force_ = load;
        const float turn = w.steers ? a : 0.f;
        const glm::vec3 heading = forward * std::cos(turn) + right * std::sin(turn);
        const glm::vec3 side = right * std::cos(turn) - forward * std::sin(turn);
        const glm::vec3 at = c.hit.point;
        const glm::vec3 v = body->velocity + glm::cross(body->angularVelocity, at - centre);
        const float rolling = glm::dot(v, heading), sliding = glm::dot(v, side);
        const bool locked = handbrakeOn && w.handbrake;
        // What else pushes the wheel's share of the car along the ground this step: its spring, which
        // leans with the body, and gravity on a slope. The tyre meets it as well as the slip.
        const glm::vec3 outside = up * load + gravity * share;

        float longitudinal = w.drives ? drive / w.radius / float(driving) : 0.f;
        const float hold = resting
                               ? w.grip * load
                               : brake * brakeTorque / w.radius +
                                     (locked ? handbrakeTorque / w.radius : 0.f) + rollingResistance * load;
        longitudinal += std::clamp(-rolling * share / dt * take - glm::dot(outside, heading), -hold, hold);
        float lateral =
            (-sliding * share / dt * take - glm::dot(outside, side)) * (locked ? kLockedGrip : 1.f);
        const float most = w.grip * load;
        const float total = std::sqrt(longitudinal * longitudinal + lateral * lateral);
        if (total > most) {
            longitudinal *= most / total;
            lateral *= most / total;
        }
        physics.addForce(*body, up * load + heading * longitudinal + side * lateral, at);

        w.rpm_ = locked ? 0.f : rolling / (6.2831853f * w.radius) * 60.f;
        if (!locked) w.spin_ = std::fmod(w.spin_ + glm::degrees(rolling / w.radius * dt), 360.f);
    }
    poseMeshes(dt);
}

void VehicleController::poseMeshes(float /*dt*/) {
    ObjectStore& store = world().objects();
    for (SlotId id : wheels_) {
        auto* w = static_cast<WheelCollider*>(store.component(id));
        if (!w) continue;
        const auto& kids = w->gameObject().children();
        if (kids.empty()) continue;
        const float drop =
            w->suspensionDistance - (w->grounded_ ? std::min(w->compression_, w->suspensionDistance) : 0.f);
        Transform mesh = kids.front().transform();
        mesh.setLocalPosition({0.f, -drop, 0.f});
        mesh.setLocalRotation(quatFromEuler({w->spin_, w->steerAngle_, 0.f}));
    }
}

void VehicleController::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    if (Rigidbody* body = drivenBody()) {
        readSpeed(*body);
    } else if (!parked_) {
        parked_ = true;
        speed = 0.f;
        load_ = 0.f;
    }
    if (engineAudio_.alive())
        if (auto* s = engineAudio_.tryGet<AudioSource>()) {
            const EngineHum hum = engineHumAt(speed, minEnginePitch, maxEnginePitch, minEngineVolume,
                                              maxEngineVolume, topSpeed, load_);
            s->pitch = hum.pitch;
            s->volume = engineSound ? hum.volume : 0.f;
        }
}

void VehicleController::onCollisionEnter(const Collision& collision) {
    const float impact = glm::length(collision.relativeVelocity);
    // Written as a negated test so that an impact that is not a number is also turned away.
    if (!(impact >= kMinImpact) || !crashAudio_.alive()) return;
    auto* s = crashAudio_.tryGet<AudioSource>();
    if (!s) return;
    // Volume grows in proportion to the impact up to crashSpeed: 5 m/s against a crashSpeed of 10
    // plays at half of maxCrashVolume. A crashSpeed of 0 or less always gives the full volume.
    s->volume = maxCrashVolume * std::min(1.f, crashSpeed > 0.f ? impact / crashSpeed : 1.f);
    s->play();
}

void VehicleController::describe(Describe<VehicleController>& d) {
    d.field("useSteeringWheel", &VehicleController::useSteeringWheel)
        .field("engineSound", &VehicleController::engineSound)
        .field("maxBrakeVolume", &VehicleController::maxBrakeVolume)
        .field("maxCrashVolume", &VehicleController::maxCrashVolume)
        .field("maxEngineVolume", &VehicleController::maxEngineVolume)
        .field("minEngineVolume", &VehicleController::minEngineVolume)
        .field("maxEnginePitch", &VehicleController::maxEnginePitch)
        .field("minEnginePitch", &VehicleController::minEnginePitch)
        .field("speed", &VehicleController::speed)
        .field("topSpeed", &VehicleController::topSpeed)
        .field("reverseSpeed", &VehicleController::reverseSpeed)
        .field("torqueCurve", &VehicleController::torqueCurve)
        .field("brakeTorque", &VehicleController::brakeTorque)
        .field("handbrakeTorque", &VehicleController::handbrakeTorque)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .field("antiRoll", &VehicleController::antiRoll)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("engineClip", &VehicleController::engineClip)
        .field("crashClip", &VehicleController::crashClip)
        .field("crashSpeed", &VehicleController::crashSpeed)
        .prop("reversing", &VehicleController::reversing);
}

bool VehicleController::playersCar() const {
    bool anyCamera = false;
    for (const FollowCamera* camera : world().objects().all<FollowCamera>()) {
        anyCamera = true;
        // A driving view that is switched off (the officer at a gun) drives nothing.
        if (camera->enabled && camera->target == gameObject() && camera->gameObject().activeInHierarchy() &&
            viewOn(camera->gameObject()))
            return true;
    }
    return !anyCamera;
}

namespace {

// Where a follow camera stands for a target: `distance` behind it along its heading on the ground,
// `height` above it.
glm::vec3 placeBehind(const Transform& t, float distance, float height) {
    glm::vec3 heading = t.forward();
    heading.y = 0.f;
    const float len = glm::length(heading);
    // Flattening the heading keeps hills from raising or lowering the camera. A target that points
    // straight up or down has no heading on the ground, so world +z stands in for it.
    heading = len > 1e-4f ? heading / len : glm::vec3(0.f, 0.f, 1.f);
    return t.position() - heading * distance + glm::vec3(0.f, height, 0.f);
}

// The camera must already be in its place, as the direction is taken from its current position.
// Yaw 0 faces +z and a positive pitch looks down; a point closer than 0.1 mm leaves the rotation
// alone.
void lookFrom(const Transform& camera, glm::vec3 at) {
    const glm::vec3 d = at - camera.position();
    const float len = glm::length(d);
    if (!(len > 1e-4f)) return;
    const glm::vec3 dir = d / len;
    const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
    const float pitch = glm::degrees(std::asin(std::clamp(-dir.y, -1.f, 1.f)));
    camera.setEulerAngles({pitch, yaw, 0.f});
}

constexpr float kLookAbove = 1.f;      // m above the target's origin that the camera looks at
constexpr float kJumpDistance = 40.f;  // m: farther than this from its place, the camera jumps there
constexpr float kCameraRadius = 0.3f;  // m the camera keeps from walls and vehicles

// The camera no nearer a wall or a vehicle than its radius: pulled in along its line of sight to the
// target where something stands between.
void keepClear(const FollowCamera& camera, glm::vec3 lookAt) {
    Physics* physics = camera.store()->module<Physics>();
    if (!physics) return;
    const Transform self = camera.transform();
    self.setPosition(physics->clearAlong(lookAt, self.position(), kCameraRadius, camera.target));
}

}  // namespace

namespace {

// The distance and height a follow camera keeps from its target: the target's own framing where it has one.
std::pair<float, float> framing(const FollowCamera& camera) {
    float distance = camera.distance, height = camera.height;
    if (const auto* config = camera.target.tryGet<VehicleCameraConfig>()) {
        // Each value is taken separately, so a config that sets only one of them leaves the
        // camera's own value for the other.
        if (config->distance > 0.f) distance = config->distance;
        if (config->height > 0.f) height = config->height;
    }
    return {distance, height};
}

}  // namespace

void FollowCamera::snap() {
    followed_ = target;
    if (!target || !target.activeInHierarchy()) return;
    const Transform t = target.transform();
    const Transform self = transform();
    const auto [back, up] = framing(*this);
    self.setPosition(placeBehind(t, back, up));
    const glm::vec3 lookAt = t.position() + glm::vec3(0.f, kLookAbove, 0.f);
    keepClear(*this, lookAt);
    lookFrom(self, lookAt);
}

void FollowCamera::tick(float deltaTime, float /*unscaledDeltaTime*/) {
    if (!target || !target.activeInHierarchy()) return;
    const Transform t = target.transform();
    const auto [back, up] = framing(*this);
    const glm::vec3 goal = placeBehind(t, back, up);
    const Transform self = transform();
    if (target != followed_ || glm::length(self.position() - goal) > kJumpDistance) {
        snap();
        return;
    }
    if (!(deltaTime > 0.f)) return;
    const float k = lag > 0.f ? 1.f - std::exp(-deltaTime / lag) : 1.f;
    self.setPosition(glm::mix(self.position(), goal, k));
    const glm::vec3 lookAt = t.position() + glm::vec3(0.f, kLookAbove, 0.f);
    keepClear(*this, lookAt);
    lookFrom(self, lookAt);
}

void OverheadCamera::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    const FollowCamera* follow = following(camera);
    if (!follow) return;
    const Transform car = follow->target.transform();
    const glm::vec3 f = car.forward();
    const float yaw = std::abs(f.x) + std::abs(f.z) > 1e-4f ? glm::degrees(std::atan2(f.x, f.z)) : 0.f;
    transform().setPosition(car.position() + glm::vec3(0.f, height, 0.f));
    transform().setEulerAngles({90.f, yaw, 0.f});
}

void OverheadCamera::describe(Describe<OverheadCamera>& d) {
    d.ref("camera", &OverheadCamera::camera).field("height", &OverheadCamera::height);
}

void AboveDrivenCar::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    const FollowCamera* follow = following(camera);
    if (!follow) return;
    transform().setPosition(follow->target.transform().position() + glm::vec3(0.f, height, 0.f));
}

void AboveDrivenCar::describe(Describe<AboveDrivenCar>& d) {
    d.ref("camera", &AboveDrivenCar::camera).field("height", &AboveDrivenCar::height);
}

void VehicleControls::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    auto* canvas = gameObject().tryGet<Canvas>();
    if (!canvas) return;
    const FollowCamera* follow = following(camera);
    const bool followed = follow && !vehicle.empty() && follow->target == vehicle;
    if (canvas->enabled != followed) canvas->enabled = followed;
}

void VehicleControls::describe(Describe<VehicleControls>& d) {
    d.ref("camera", &VehicleControls::camera).ref("vehicle", &VehicleControls::vehicle);
}

void Speedometer::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    auto* label = gameObject().tryGet<TextMesh>();
    const FollowCamera* follow = following(camera);
    const auto* car = follow ? follow->target.tryGet<VehicleController>() : nullptr;
    if (!label || !car) return;
    // No reading while the driving view is off (the officer at a gun).
    const std::string reading =
        viewOn(camera) ? std::to_string(static_cast<int>(std::lround(std::abs(car->speed)))) : std::string();
    if (label->text != reading) label->text = reading;
}

void Speedometer::describe(Describe<Speedometer>& d) {
    d.ref("camera", &Speedometer::camera);
}

void FollowCamera::describe(Describe<FollowCamera>& d) {
    d.field("height", &FollowCamera::height)
        .field("distance", &FollowCamera::distance)
        .field("lag", &FollowCamera::lag)
        .ref("target", &FollowCamera::target);
}

}  // namespace engine
