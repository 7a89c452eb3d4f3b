// One race watched on television, headless: the High Ridge classic with a small field, the
// player following as the team car so that the broadcast director is in charge from the
// load to the podium. The race is ridden once for the whole suite; each test reads its log of
// what was on air and where the convoy drove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraCollision.h"
#include "Scripts/Presentation/CameraController.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Presentation/Music.h"
#include "Scripts/Presentation/RiderFocus.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Animation/Animation.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Input/InputSystem.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/Camera.h"
#include "engine/Spline/SplineFollower.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/Image.h"
#include "engine/UI/RectTransform.h"
#include "support/TestMapRecords.h"

using Engine::Handle;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr float Frame = 0.05f;
constexpr int Riders = 6;
constexpr float SkipTo = 0.8f;

// What was on air from a time on: the camera's object name and the shot's rider ("" for
// none).
struct OnAir {
    double time;
    std::string camera;
    std::string subject;
    bool holdWaived;      // a director's cut that needed no hold
    bool director;        // made by the director (else by another part of the game)
    float frontToFinish;  // the front rider's distance to the finish at the cut
};

// Where a vehicle was worst: the largest distance from the road's centre line and the
// smallest distance to a rider's body, over every sampled frame.
struct ConvoyRecord {
    float widestFromCentre = 0;
    float closestToRider = 1e9f;
    int samples = 0;
};

// The helicopter while its camera was on air: how close terrain came to its hover point, the
// picked rider of a tap and of a held press, and how its pan followed the tuning curve.
struct HeliRecord {
    int frames = 0;
    int groundSamples = 0;
    float leastClearance = 1e9f;
    int needlessLift = 0;  // frames lifted although one unit lower was clear
    std::string frontRider, pickedByTap, activeAfterHeldPress, activeAfterEmptyTap;
    float panHalfwayError = 1e9f, panEndError = 1e9f, lookError = 1e9f;
};

// The orbit rig driven by the mouse, the wheel and two fingers.
struct OrbitRecord {
    bool active = false;
    float behindDegrees = 1e9f, followDistanceError = 1e9f;
    float tiltLeast = 1e9f, tiltMost = -1e9f;
    bool tiltKeptFollowing = false;
    bool panelUnderPress = false, panelDragKeptFollowing = false;
    float panelDragTilt = 1e9f;
    float zoomedIn = 0, zoomedOut = 0;
    float beforePinch = 0, pinchedOut = 0, pinchedIn = 0;
    bool dragFreed = false;
    float yawTurned = 0, yawExpected = 0, yawSettledError = 1e9f;
    float pitchLeast = 1e9f;
    int groundFrames = 0, wantedUnderGround = 0;
    float leastAboveGround = 1e9f;
    int wallFrames = 0, wantedBehindWall = 0;
    float leastBeforeWall = 1e9f;
    bool backBehindAfterDoubleTap = false, stayedOnRigAfterDoubleTap = false;
    bool cycledByDoubleTap = false;
};

// One vehicle's first wheel, frame by frame: the turn it made against the turn its road
// distance over its radius asks for (both in degrees, compared modulo a whole turn).
struct WheelRecord {
    Handle<Engine::GameObject> vehicle;
    float radius = 0;
    Vector3 position;
    Engine::Quaternion turn;
    bool primed = false;
    int rolled = 0, still = 0, backwards = 0;
    float worstError = 0, stillTurn = 0, most = 0;
};

// The zoom clips as the race ran them: the motorbikes' lens limits and hand roll, each
// motorbike's first point of its loop, the helicopter's zoom aim and its lens.
struct ZoomRecord {
    float lensLeast = 1e9f, lensMost = -1e9f, rollLeast = 1e9f, rollMost = -1e9f;
    float motoFovLeast = 1e9f, motoFovMost = -1e9f;
    std::vector<std::pair<std::string, float>> startPoints;
    float heliAimLeast = 1e9f, heliAimMost = -1e9f, heliFovLeast = 1e9f, heliFovMost = -1e9f;
    int samples = 0;
};

struct Ride {
    Engine::Runtime runtime;
    WheelRecord carWheel, motoWheel;
    ZoomRecord zoom;
    HeliRecord heli;
    OrbitRecord orbit;
    std::string failure;
    std::vector<OnAir> shots;
    ConvoyRecord cars, motos;
    bool podiumCameraOnAir = false;
    // The song the music played during the race and at the podium, and its volume.
    std::string raceSong, podiumSong;
    float raceSongVolume = 0, podiumSongVolume = 0;
    std::string activeAtFinish;
    // After the skip: the team car's lead over the front rider, and the largest gap between a
    // motorbike and the rider it films.
    float carLeadAfterSkip = 0;
    float motoGapAfterSkip = 1e9f;
    int motosAfterSkip = 0;
};

std::string Name(const Player* player) {
    return player != nullptr && player->rider ? player->rider->id : "";
}

float FrontToFinish(const Kelm::Session& session) {
    const Player* front = session.FrontPlayer().Get();
    const RiderController* controller = front ? front->riderController.Get() : nullptr;
    return controller ? controller->_distanceFromFinish.load() : -1;
}

// Samples where every vehicle stands against the road and the riders.
void SampleConvoy(Ride& ride, const Kelm::Session& session) {
    const auto sample = [&](ConvoyRecord& record, const ConvoyVehicle& vehicle) {
        const Engine::SplineFollower* follower = vehicle.mouseController.Get();
        if (follower == nullptr || !vehicle.StartedOff || vehicle.Finished())
            return;
        const Vector3 at = vehicle.transform->Position();
        // Across the road: along the follower's right, which is level.
        const Vector3 right =
            Engine::Quaternion::LookRotation(follower->TravelDirection()) * Vector3::right;
        const float across = std::abs(Vector3::Dot(at - follower->Position(), right));
        record.widestFromCentre = std::max(record.widestFromCentre, across);
        for (const Handle<Player>& handle : session.players) {
            const Player* rider = handle.Get();
            if (rider == nullptr || rider->riderAI->finished)
                continue;
            Vector3 apart = rider->transform->Position() - at;
            apart.y = 0;
            record.closestToRider = std::min(record.closestToRider, apart.Magnitude());
        }
        ++record.samples;
    };
    for (const Handle<Car>& car : session.cars)
        if (const Car* c = car.Get())
            sample(ride.cars, *c);
    for (const Handle<Moto>& moto : session.motos)
        if (const Moto* m = moto.Get())
            sample(ride.motos, *m);
}

void TrackWheel(WheelRecord& record, const ConvoyVehicle* vehicle, float radius) {
    if (vehicle == nullptr || vehicle->wheels.empty() || !vehicle->wheels[0])
        return;
    if (record.vehicle != vehicle->gameObject->Self()) {
        record = WheelRecord{};
        record.vehicle = vehicle->gameObject->Self();
    }
    const Engine::Transform& wheel = vehicle->wheels[0]->transform;
    const Vector3 position = vehicle->transform->Position();
    const Engine::Quaternion turn = wheel.LocalRotation();
    if (record.primed) {
        const float along = Vector3::Dot(position - record.position, vehicle->transform->Forward());
        float angle = 0;
        Vector3 axis;
        (Engine::Quaternion::Inverse(record.turn) * turn).ToAngleAxis(angle, axis);
        if (Vector3::Dot(axis, Vector3::right) < 0)
            angle = -angle;
        if (std::abs(along) < 1e-5f) {
            ++record.still;
            record.stillTurn = std::max(record.stillTurn, std::abs(std::remainder(angle, 360.0f)));
        } else if (std::abs(along) < ConvoyVehicle::MaxRollPerFrame &&
                   wheel.LossyScale().y > 0.5f) {
            // (A finished team car is scaled out of view; its wheels stop with it.)
            const float expected = along / radius * Engine::Mathf::Rad2Deg;
            record.worstError =
                std::max(record.worstError, std::abs(std::remainder(angle - expected, 360.0f)));
            record.most = std::max(record.most, std::abs(expected));
            ++record.rolled;
            // The point at the top of the wheel goes the way the vehicle goes.
            if (expected > 5 && expected < 170) {
                const Vector3 top = Engine::Quaternion::Inverse(record.turn) * Vector3::up;
                if ((turn * top).z <= 0)
                    ++record.backwards;
            }
        }
    }
    record.position = position;
    record.turn = turn;
    record.primed = true;
}

void SampleZoom(ZoomRecord& record, const Kelm::Session& session, Engine::Runtime& runtime) {
    for (const Handle<Moto>& handle : session.motos) {
        const Moto* moto = handle.Get();
        const Engine::Animation* clips =
            moto ? moto->GetComponent<Engine::Animation>().Get() : nullptr;
        if (clips == nullptr || !moto->motoCamera)
            continue;
        const std::string& name = moto->gameObject->name;
        if (std::none_of(record.startPoints.begin(), record.startPoints.end(),
                         [&](const auto& p) { return p.first == name; })) {
            const Engine::AnimationState* loop = clips->GetState(Moto::ZoomClip);
            if (loop != nullptr && loop->enabled)
                record.startPoints.emplace_back(name, loop->clip.ClipTime(loop->time));
        }
        record.lensLeast = std::min(record.lensLeast, moto->lensLimit);
        record.lensMost = std::max(record.lensMost, moto->lensLimit);
        const Engine::Transform* hand = moto->motoCamera->transform->Parent();
        float roll = hand != nullptr ? hand->LocalEulerAngles().z : 0.0f;
        roll = std::remainder(roll, 360.0f);
        record.rollLeast = std::min(record.rollLeast, roll);
        record.rollMost = std::max(record.rollMost, roll);
        record.motoFovLeast = std::min(record.motoFovLeast, moto->motoCamera->fieldOfView);
        record.motoFovMost = std::max(record.motoFovMost, moto->motoCamera->fieldOfView);
    }
    Handle<Engine::GameObject> object = runtime.Find("HelicopterTV");
    const HelicopterTV* heli = object ? object->GetComponent<HelicopterTV>().Get() : nullptr;
    if (heli != nullptr && heli->heliCamera) {
        record.heliAimLeast = std::min(record.heliAimLeast, heli->targetZoom);
        record.heliAimMost = std::max(record.heliAimMost, heli->targetZoom);
        // The lens starts from its template's 1.5 degrees and eases; after a while it keeps
        // within the aims.
        if (Engine::Time::TimeSinceStart() > 60) {
            record.heliFovLeast = std::min(record.heliFovLeast, heli->heliCamera->fieldOfView);
            record.heliFovMost = std::max(record.heliFovMost, heli->heliCamera->fieldOfView);
        }
    }
    ++record.samples;
}

bool RideUntil(Ride& ride, const std::function<bool()>& condition, float seconds,
               const std::shared_ptr<Kelm::Session>& session) {
    CameraManager& cameras = *CameraManager::Instance();
    for (int frame = 0; frame < static_cast<int>(seconds / Frame); ++frame) {
        if (condition())
            return true;
        const Engine::Camera* before = cameras.activeCamera.Get();
        const std::size_t cutsBefore = ride.shots.size();
        ride.runtime.Step(Frame);
        const Engine::Camera* after = cameras.activeCamera.Get();
        if (after != nullptr && after != before && ride.shots.size() == cutsBefore)
            ride.shots.push_back({Engine::Time::TimeSinceStart(), after->gameObject->name, "",
                                  false, false, session ? FrontToFinish(*session) : -1});
        if (session) {
            const Car* car = session->cars.empty() ? nullptr : session->cars.front().Get();
            TrackWheel(ride.carWheel, car, Engine::BuiltinMeshes::CarWheelRadius);
            const Moto* moto = session->motos.empty() ? nullptr : session->motos.front().Get();
            TrackWheel(ride.motoWheel, moto, Engine::BuiltinMeshes::MotorbikeWheelRadius);
        }
        if (session && frame % 5 == 0) {
            SampleConvoy(ride, *session);
            SampleZoom(ride.zoom, *session, ride.runtime);
        }
    }
    return condition();
}

// The ground under a point: the highest hit of a ray from far above, or none.
std::optional<float> GroundUnder(const Vector3& at, int mask) {
    const auto hit =
        Engine::Physics::World().Raycast(Engine::Ray(at + Vector3{0, 2000, 0}, Vector3::down), 5000,
                                         mask, Engine::QueryTriggerInteraction::Ignore);
    if (!hit)
        return std::nullopt;
    return hit->point.y;
}

void Queue(Engine::Runtime& runtime, Engine::InputEvent::Kind kind, Vector2 at, int pointer = 0,
           Vector2 wheel = Vector2::zero) {
    Engine::InputEvent event;
    event.kind = kind;
    event.position = at;
    event.pointerId = pointer;
    event.wheel = wheel;
    runtime.Input().Queue(event);
}

// A point of the screen with no interface element over it.
Vector2 FreePoint() {
    const Engine::EventSystem* events = Engine::EventSystem::Current();
    for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f})
        for (float fx : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f}) {
            const Vector2 at{1920 * fx, 1080 * fy};
            if (events == nullptr || events->RaycastAll(at).empty())
                return at;
        }
    return {960, 540};
}

void Frames(Ride& ride, int count, const std::shared_ptr<Kelm::Session>& session) {
    RideUntil(
        ride, [] { return false; }, (static_cast<float>(count) + 0.5f) * Frame, session);
}

// The helicopter's camera on air: its clearance over the terrain, a tap on the rider in its
// picture, a held press, and the pan to a newly watched rider.
void FilmFromTheHelicopter(Ride& ride, const std::shared_ptr<Kelm::Session>& session) {
    Engine::Runtime& runtime = ride.runtime;
    CameraManager& cameras = *CameraManager::Instance();
    HeliRecord& record = ride.heli;
    Handle<Engine::GameObject> object = runtime.Find("HelicopterTV");
    HelicopterTV* heli = object ? object->GetComponent<HelicopterTV>().Get() : nullptr;
    if (heli == nullptr || !heli->heliCamera)
        return;
    cameras.TVMode = false;
    cameras.SetCamera(heli->heliCamera, false, false);
    const Handle<Player> front = session->FrontPlayer();
    record.frontRider = Name(front.Get());
    for (int frame = 0; frame < 60; ++frame) {
        Frames(ride, 1, session);
        const Vector3 hover = heli->MyPosition();
        for (float dx = -100; dx <= 100; dx += 20)
            for (float dz = -100; dz <= 100; dz += 20) {
                const auto ground =
                    GroundUnder(hover + Vector3{dx, 0, dz}, Vendor::LayerMaskIgnoreAndPlayers);
                if (!ground)
                    continue;
                ++record.groundSamples;
                record.leastClearance =
                    std::min(record.leastClearance,
                             Vector3::Distance(hover, {hover.x + dx, *ground, hover.z + dz}));
            }
        if (heli->colliderOffset.y >= 1 &&
            Engine::Physics::World()
                .OverlapSphere(hover - Vector3{0, 1, 0}, heli->colliderSphere,
                               Vendor::LayerMaskIgnoreAndPlayers,
                               Engine::QueryTriggerInteraction::Ignore)
                .empty())
            ++record.needlessLift;
        ++record.frames;
    }
    const Engine::Camera& lens = *heli->heliCamera;
    const auto onScreen = [&](const Player& rider) {
        const Vector3 at = lens.WorldToScreenPoint(RiderFocus::Point(rider));
        return Vector2{at.x, at.y};
    };
    // A tap on the rider in the middle of the picture makes him the watched rider.
    if (const Player* filmed = front.Get()) {
        const Vector2 at = onScreen(*filmed);
        Queue(runtime, Engine::InputEvent::Kind::PointerMove, at);
        Frames(ride, 1, session);
        Queue(runtime, Engine::InputEvent::Kind::PointerDown, at);
        Frames(ride, 1, session);
        Queue(runtime, Engine::InputEvent::Kind::PointerUp, at);
        Frames(ride, 1, session);
        record.pickedByTap = Name(session->ActivePlayer().Get());
    }
    // A press held while the pointer crosses to another rider picks no second one.
    Handle<Player> other;
    for (const Handle<Player>& rider : session->players)
        if (rider && rider != front)
            other = rider;
    if (other && front) {
        session->SetActivePlayer({});
        Frames(ride, 5, session);
        Queue(runtime, Engine::InputEvent::Kind::PointerDown, onScreen(*front));
        Frames(ride, 1, session);
        Queue(runtime, Engine::InputEvent::Kind::PointerMove, onScreen(*other));
        Frames(ride, 2, session);
        Queue(runtime, Engine::InputEvent::Kind::PointerUp, onScreen(*other));
        Frames(ride, 1, session);
        record.activeAfterHeldPress = Name(session->ActivePlayer().Get());
    }
    // A tap on an empty corner of the sky or road picks nobody.
    session->SetActivePlayer({});
    Frames(ride, 5, session);
    Queue(runtime, Engine::InputEvent::Kind::PointerMove, {3, 1077});
    Frames(ride, 1, session);
    Queue(runtime, Engine::InputEvent::Kind::PointerDown, {3, 1077});
    Frames(ride, 1, session);
    Queue(runtime, Engine::InputEvent::Kind::PointerUp, {3, 1077});
    Frames(ride, 1, session);
    record.activeAfterEmptyTap = Name(session->ActivePlayer().Get());

    // Watching another rider pans from where the camera looked, along the curve at half speed.
    if (other) {
        session->SetActivePlayer(other);
        Frames(ride, 1, session);
        const Vector3 from = heli->lastPanStart;
        const double start = heli->lastNewTarget;
        const Kelm::Curves& curves = *Kelm::Curves::Instance();
        const auto expected = [&] {
            const float t = static_cast<float>(Engine::Time::TimeSinceStart() - start) * 0.5f;
            const float blend = std::clamp(curves.heliCamPanCurve.Evaluate(t), 0.0f, 1.0f);
            return from + (other->transform->Position() - from) * blend;
        };
        Frames(ride, 19, session);
        record.panHalfwayError = Vector3::Distance(heli->targetPos, expected());
        const Vector3 look = (heli->targetPos - lens.transform->Position()).Normalized();
        record.lookError = Vector3::Distance(lens.transform->Forward(), look);
        Frames(ride, 30, session);
        record.panEndError = Vector3::Distance(heli->targetPos, other->transform->Position());
    }
    session->SetActivePlayer({});
}

// The player's orbit rig on the front rider: follow, tilt, zoom by wheel and pinch, a wall and
// the ground behind it, a free orbit, and the double taps.
void OrbitTheFrontRider(Ride& ride, const std::shared_ptr<Kelm::Session>& session) {
    Engine::Runtime& runtime = ride.runtime;
    CameraManager& cameras = *CameraManager::Instance();
    OrbitRecord& record = ride.orbit;
    CameraController* rig = CameraController::Instance();
    const CameraCollision* collision =
        rig != nullptr ? rig->gameObject->GetComponent<CameraCollision>().Get() : nullptr;
    const Handle<Player> front = session->FrontPlayer();
    if (rig == nullptr || collision == nullptr || !front || rig->Camera() == nullptr)
        return;
    using Kind = Engine::InputEvent::Kind;
    cameras.TVMode = false;
    session->SetActivePlayer(front);
    cameras.SetCamera(rig->Camera()->gameObject->GetComponent<Engine::Camera>(), false, false);
    Frames(ride, 60, session);
    record.active = rig->RigActive();
    const Engine::Transform& pose = *rig->transform;
    const Vector3 aim = front->transform->Position() + rig->offset;
    record.behindDegrees = Engine::Quaternion::Angle(
        pose.Rotation(), Engine::Quaternion::LookRotation(rig->GetLookDirection()));
    record.followDistanceError =
        std::abs(Vector3::Distance(pose.Position(), aim) - rig->FullDistance());

    // Tilt: vertical drags while following, one way then the other.
    const Vector2 free = FreePoint();
    Queue(runtime, Kind::PointerMove, free);
    Frames(ride, 1, session);
    Queue(runtime, Kind::PointerDown, free);
    Frames(ride, 1, session);
    Vector2 pointer = free;
    bool following = true;
    for (int frame = 0; frame < 60; ++frame) {
        pointer.y += frame < 30 ? 40.0f : -40.0f;
        Queue(runtime, Kind::PointerMove, pointer);
        Frames(ride, 1, session);
        record.tiltLeast = std::min(record.tiltLeast, rig->offsetForward.y);
        record.tiltMost = std::max(record.tiltMost, rig->offsetForward.y);
        following = following && rig->focusToPlayer;
    }
    record.tiltKeptFollowing = following;
    Queue(runtime, Kind::PointerUp, pointer);
    Frames(ride, 1, session);
    rig->offsetForward.y = 0.25f;

    // A drag that begins on a panel turns nothing, even once it moves on over the picture.
    if (Handle<Engine::GameObject> ui = runtime.Find("GameUI")) {
        auto panel = runtime.CreateObject("Test Panel", &ui->transform);
        Engine::RectTransform& rect = Engine::RectTransform::Ensure(*panel);
        rect.anchorMin = {0, 0};
        rect.anchorMax = {0.2f, 1};
        rect.sizeDelta = {0, 0};
        panel->AddComponent<Engine::Image>();
        Frames(ride, 1, session);
        const Vector2 onPanel{60, 540};
        const Engine::EventSystem* events = Engine::EventSystem::Current();
        record.panelUnderPress = events != nullptr && !events->RaycastAll(onPanel).empty();
        const float tiltBefore = rig->offsetForward.y;
        Queue(runtime, Kind::PointerMove, onPanel);
        Frames(ride, 1, session);
        Queue(runtime, Kind::PointerDown, onPanel);
        Frames(ride, 1, session);
        Vector2 at = onPanel;
        for (int frame = 0; frame < 15; ++frame) {
            at += frame < 5 ? Vector2{0, 40} : Vector2{60, 0};
            Queue(runtime, Kind::PointerMove, at);
            Frames(ride, 1, session);
        }
        record.panelDragKeptFollowing = rig->focusToPlayer;
        record.panelDragTilt = std::abs(rig->offsetForward.y - tiltBefore);
        Queue(runtime, Kind::PointerUp, at);
        Frames(ride, 1, session);
        runtime.DestroyImmediate(*panel);
    }

    // The wheel: in to the nearest, out to the farthest.
    for (int frame = 0; frame < 20; ++frame) {
        Queue(runtime, Kind::Wheel, pointer, 0, {0, 1});
        Frames(ride, 1, session);
    }
    record.zoomedIn = rig->distance;
    for (int frame = 0; frame < 20; ++frame) {
        Queue(runtime, Kind::Wheel, pointer, 0, {0, -1});
        Frames(ride, 1, session);
    }
    record.zoomedOut = rig->distance;

    // Two fingers: apart zooms in, together zooms out.
    record.beforePinch = rig->distance;
    Vector2 a{760, 540}, b{1160, 540};
    Queue(runtime, Kind::PointerDown, a, 1);
    Queue(runtime, Kind::PointerDown, b, 2);
    Frames(ride, 1, session);
    for (int frame = 0; frame < 20; ++frame) {
        const float step = frame < 10 ? 15.0f : -15.0f;
        a.x -= step;
        b.x += step;
        Queue(runtime, Kind::PointerMove, a, 1);
        Queue(runtime, Kind::PointerMove, b, 2);
        Frames(ride, 1, session);
        if (frame == 9)
            record.pinchedOut = rig->distance;
    }
    record.pinchedIn = rig->distance;
    Queue(runtime, Kind::PointerUp, a, 1);
    Queue(runtime, Kind::PointerUp, b, 2);
    for (int frame = 0; frame < 10; ++frame) {
        Queue(runtime, Kind::Wheel, pointer, 0, {0, -1});
        Frames(ride, 1, session);
    }

    // A wall across the road behind the rider: the rig stays on the rider's side of it.
    {
        const Vector3 back = -front->transform->Forward();
        auto wall = runtime.CreateObject("Test Wall");
        wall->transform.SetPositionAndRotation(front->transform->Position() + back * 3.0f,
                                               front->transform->Rotation());
        auto box = wall->AddComponent<Engine::BoxCollider>();
        box->size = {40, 40, 0.2f};
        box->Refresh();
        const Vector3 wallAt = wall->transform.Position();
        for (int frame = 0; frame < 10; ++frame) {
            Frames(ride, 1, session);
            const Vector3 heart = RiderFocus::Point(*front);
            const Vector3 wanted = front->transform->Position() +
                                   pose.Rotation() * Vector3{0, 0, -rig->FullDistance()} +
                                   rig->offset;
            if (Vector3::Dot(wanted - wallAt, back) > 0.1f &&
                Vector3::Dot(heart - wallAt, back) < 0)
                ++record.wantedBehindWall;
            record.leastBeforeWall =
                std::min(record.leastBeforeWall, -Vector3::Dot(pose.Position() - wallAt, back));
            ++record.wallFrames;
        }
        runtime.DestroyImmediate(*wall);
    }

    // A strong sideways drag frees the rig to orbit; an upward one takes it under the rider,
    // where the ground is.
    Queue(runtime, Kind::PointerMove, free);
    Frames(ride, 1, session);
    Queue(runtime, Kind::PointerDown, free);
    Frames(ride, 1, session);
    pointer = free;
    float yawBefore = rig->x;
    for (int frame = 0; frame < 20; ++frame) {
        pointer.x += 15.0f;
        Queue(runtime, Kind::PointerMove, pointer);
        Frames(ride, 1, session);
        if (frame == 0) {
            record.dragFreed = !rig->focusToPlayer;
            yawBefore = rig->x - 15.0f * rig->sensitivity * rig->PanSensitivityCtl();
        }
    }
    record.yawTurned = rig->x - yawBefore;
    record.yawExpected = 20 * 15.0f * rig->sensitivity * rig->PanSensitivityCtl();
    for (int frame = 0; frame < 60; ++frame) {
        if (frame < 20) {
            pointer.y += 40.0f;
            Queue(runtime, Kind::PointerMove, pointer);
        }
        Frames(ride, 1, session);
        record.pitchLeast = std::min(record.pitchLeast, rig->y);
        const Vector3 at = pose.Position();
        const Vector3 wanted =
            front->transform->Position() +
            Engine::Quaternion::Euler(rig->y, rig->x, 0) * Vector3{0, 0, -rig->FullDistance()} +
            rig->offset;
        const auto ground = GroundUnder(at, collision->collisionLayers);
        const auto groundWanted = GroundUnder(wanted, collision->collisionLayers);
        if (!ground)
            continue;
        ++record.groundFrames;
        record.leastAboveGround = std::min(record.leastAboveGround, at.y - *ground);
        if (groundWanted && wanted.y < *groundWanted)
            ++record.wantedUnderGround;
    }
    record.yawSettledError = std::abs(std::remainder(pose.EulerAngles().y - rig->x, 360.0f));
    Queue(runtime, Kind::PointerUp, pointer);
    Frames(ride, 1, session);

    // A double tap after orbiting brings the rig back behind the rider and stays on it.
    // The second tap 0.1 s after the first and 50 pixels from it.
    const auto doubleTap = [&] {
        Queue(runtime, Kind::PointerMove, free);
        Frames(ride, 1, session);
        Queue(runtime, Kind::PointerDown, free);
        Frames(ride, 1, session);
        Queue(runtime, Kind::PointerUp, free);
        Frames(ride, 1, session);
        Queue(runtime, Kind::PointerMove, free + Vector2{40, 30});
        Frames(ride, 1, session);
        Queue(runtime, Kind::PointerDown, free + Vector2{40, 30});
        Frames(ride, 1, session);
        Queue(runtime, Kind::PointerUp, free + Vector2{40, 30});
        Frames(ride, 1, session);
    };
    doubleTap();
    record.backBehindAfterDoubleTap = rig->focusToPlayer;
    record.stayedOnRigAfterDoubleTap = rig->RigActive();
    // The same double tap while following goes on to the next camera.
    Frames(ride, 20, session);
    doubleTap();
    record.cycledByDoubleTap = !rig->RigActive() && cameras.activeCamera;
    session->SetActivePlayer({});
    cameras.TVMode = true;
}

std::unique_ptr<Ride> RideTheRace() {
    auto ride = std::make_unique<Ride>();
    Engine::Runtime& runtime = ride->runtime;
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    if (!GameBoot::Boot(runtime)) {
        ride->failure = "the game did not boot";
        return ride;
    }
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    World& world = *World::Instance();
    Vendor& store = *Vendor::Instance();
    RideUntil(
        *ride, [&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }, 600,
        nullptr);
    LoadTestMapRecords(store);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->campaign.teamId = "career";
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = std::string(id) + " team";
        store.teams.Set(id, team);
        for (int r = 0; r < Riders / 2; ++r) {
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = std::string(id) + "-" + std::to_string(r);
            rider->firstName = "First";
            rider->lastName = rider->id;
            rider->teamId = id;
            rider->stats.ftp = 4.0f + 0.4f * static_cast<float>(r);
            store.riders.Set(rider->id, rider);
            entrants.push_back(rider);
        }
    }
    std::shared_ptr<Kelm::Race> race = store.races.Get("HighRidge-Classic");
    if (!race) {
        ride->failure = "no race HighRidge-Classic";
        return ride;
    }
    CameraManager& cameras = *CameraManager::Instance();
    cameras.onCut = [&ride = *ride, &world](const CameraManager::Cut& cut) {
        ride.shots.push_back({cut.time, cut.camera ? cut.camera->gameObject->name : "",
                              Name(cut.subject.Get()), cut.holdWaived, true,
                              world.session ? FrontToFinish(*world.session) : -1});
    };
    // The player follows as the team car: every rider is ridden by the game.
    // What the broadcast shows from the race on; the menus had the player's own camera.
    ride->shots.clear();
    auto session =
        world.StartRacing(race, nullptr, entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    if (!session ||
        !RideUntil(
            *ride, [&] { return session->loaded && !world.SceneLoading; }, 600, session)) {
        ride->failure = "the race did not load";
        return ride;
    }
    world.RollOut();
    const auto song = [](std::string& name, float& volume) {
        const Music* music = Music::Instance();
        const Engine::AudioSource* source = music ? music->Source() : nullptr;
        if (source != nullptr && source->clip && source->IsPlaying()) {
            name = source->clip->name;
            volume = source->volume;
        }
    };
    song(ride->raceSong, ride->raceSongVolume);
    const double rolledOut = Engine::Time::TimeSinceStart();
    RideUntil(
        *ride, [] { return false; }, 60, session);
    FilmFromTheHelicopter(*ride, session);
    OrbitTheFrontRider(*ride, session);
    // The same 200 s of racing before the skip as without the cameras' turns.
    RideUntil(
        *ride, [] { return false; },
        std::max(1.0f, 200.0f - static_cast<float>(Engine::Time::TimeSinceStart() - rolledOut)),
        session);

    // The route skipper takes the race on towards the finish; the convoy goes with it.
    session->SkipTo(SkipTo);
    RideUntil(
        *ride, [] { return false; }, 3, session);
    const Player* front = session->FrontPlayer().Get();
    if (front != nullptr) {
        const float frontDistance = front->riderController->MouseController()->Distance();
        for (const Handle<Car>& car : session->cars)
            if (const Car* c = car.Get(); c && c->mouseController)
                ride->carLeadAfterSkip = c->mouseController->Distance() - frontDistance;
        float widest = 0;
        for (const Handle<Moto>& moto : session->motos) {
            const Moto* m = moto.Get();
            const Player* filmed = m ? m->TargetPlayer().Get() : nullptr;
            if (filmed == nullptr)
                continue;
            widest = std::max(
                widest, Vector3::Distance(m->transform->Position(), filmed->transform->Position()));
            ++ride->motosAfterSkip;
        }
        ride->motoGapAfterSkip = widest;
    }
    if (!RideUntil(
            *ride, [&] { return session->EveryoneFinished(); }, 900, session)) {
        ride->failure =
            std::to_string(session->results.size()) + " of " + std::to_string(Riders) + " finished";
        return ride;
    }
    ride->activeAtFinish =
        cameras.activeCamera ? cameras.activeCamera->gameObject->name : std::string("none");
    // The quit, answered yes: the podium.
    world.QuitToMainMenu();
    if (GameUI* ui = GameUI::Instance())
        ui->ConfirmChoice();
    RideUntil(
        *ride, [&] { return world.PodiumActive; }, 30, session);
    RideUntil(
        *ride, [] { return false; }, 2, session);
    song(ride->podiumSong, ride->podiumSongVolume);
    const Engine::Camera* onAir = cameras.activeCamera.Get();
    ride->podiumCameraOnAir =
        world.PodiumActive && onAir != nullptr &&
        CameraManager::CamNameMatches(onAir->gameObject->name, "PodiumCamera");
    cameras.onCut = nullptr;
    world.QuitSessionTap();
    RideUntil(
        *ride, [&] { return !world.Unloading() && !world.Session(); }, 60, nullptr);
    return ride;
}

class BroadcastRace : public ::testing::Test {
protected:
    static inline std::unique_ptr<Ride> ride;
    static void SetUpTestSuite() { ride = RideTheRace(); }
    static void TearDownTestSuite() { ride.reset(); }
    void SetUp() override { ASSERT_TRUE(ride->failure.empty()) << ride->failure; }

    static std::string Log() {
        std::string text;
        for (const OnAir& shot : ride->shots)
            text += std::to_string(shot.time) + " " + shot.camera + " " + shot.subject +
                    (shot.director ? "" : " (not the director)") + "\n";
        return text;
    }
};

TEST_F(BroadcastRace, TheDirectorOpensOnTheHelicopterAboutTheFrontRider) {
    ASSERT_FALSE(ride->shots.empty());
    const OnAir& first = ride->shots.front();
    EXPECT_EQ(first.camera, "HeliCamera") << Log();
}

// Away from the finish a shot lasts at least the shortest TV interval (-5 s) plus 15 s,
// unless the director waived the hold (a motorbike that fell back) ; near the finish the
// boards and the finish line cut at once.
TEST_F(BroadcastRace, CutsAreNoFasterThanTheHoldAllows) {
    int held = 0;
    for (std::size_t i = 1; i < ride->shots.size(); ++i) {
        const OnAir& shot = ride->shots[i];
        if (!shot.director || shot.holdWaived)
            continue;
        // The hold runs from the director's own last cut; a camera picked by hand in between
        // does not restart it.
        std::size_t previous = i - 1;
        while (previous > 0 && !ride->shots[previous].director)
            --previous;
        const OnAir& before = ride->shots[previous];
        if (!before.director)
            continue;
        EXPECT_GE(shot.time - before.time, 10.0 - 1e-6) << Log();
        ++held;
    }
    EXPECT_GT(held, 0) << "some shots were held\n" << Log();
    const auto cameraShown = [](const char* part) {
        return std::any_of(ride->shots.begin(), ride->shots.end(), [&](const OnAir& s) {
            return CameraManager::CamNameMatches(s.camera, part);
        });
    };
    EXPECT_TRUE(cameraShown("Moto")) << Log();
    EXPECT_TRUE(cameraShown("DistCamFinish")) << Log();
}

TEST_F(BroadcastRace, TheFinishCameraIsOnAirAtTheFinish) {
    EXPECT_EQ(ride->activeAtFinish, "Finish Line Camera") << Log();
    bool finishShown = false;
    for (const OnAir& shot : ride->shots) {
        if (shot.camera == "Finish Line Camera" && shot.director)
            finishShown = finishShown || shot.frontToFinish < CameraManager::AtFinish;
    }
    EXPECT_TRUE(finishShown) << Log();
}

TEST_F(BroadcastRace, ThePodiumCameraIsOnAirAtThePodium) {
    EXPECT_TRUE(ride->podiumCameraOnAir) << Log();
}

TEST_F(BroadcastRace, TheRaceHasGameplayMusicAndThePodiumItsFanfare) {
    EXPECT_TRUE(ride->raceSong == "GameplayBreakaway" || ride->raceSong == "GameplayClimb")
        << ride->raceSong;
    EXPECT_FLOAT_EQ(ride->raceSongVolume, 0.55f);
    EXPECT_EQ(ride->podiumSong, "PodiumFanfare");
    EXPECT_FLOAT_EQ(ride->podiumSongVolume, 0.5f);
}

// Motorbikes ride beside the riders' line, cars on it ahead of them: none leaves the road
// (3 units either side of its centre) or touches a rider.
TEST_F(BroadcastRace, TheConvoyKeepsToTheRoadAndClearOfTheRiders) {
    ASSERT_GT(ride->cars.samples, 0);
    ASSERT_GT(ride->motos.samples, 0);
    EXPECT_LE(ride->cars.widestFromCentre, 3.05f);
    EXPECT_LE(ride->motos.widestFromCentre, 3.05f);
    // A rider's body is 0.35 units wide either side of its line, a vehicle about 0.4.
    EXPECT_GE(ride->cars.closestToRider, 0.75f);
    EXPECT_GE(ride->motos.closestToRider, 0.75f);
}

TEST_F(BroadcastRace, TheConvoyGoesWithTheRidersOverASkip) {
    // Put 50 ahead of the front rider, the car then settles within its tag distances (20 to 40
    // after the roll-out).
    EXPECT_GE(ride->carLeadAfterSkip, 20.0f);
    EXPECT_LE(ride->carLeadAfterSkip, 55.0f);
    EXPECT_GT(ride->motosAfterSkip, 0);
    EXPECT_LT(ride->motoGapAfterSkip, ConvoyVehicle::LostReach)
        << "the motorbikes stay with their groups";
}

// Each wheel turns by the distance its vehicle rolled over its radius, top forward, and not at
// all while the vehicle stands.
TEST_F(BroadcastRace, TheConvoyWheelsTurnAtTheRateTheRoadGives) {
    for (const WheelRecord* wheel : {&ride->carWheel, &ride->motoWheel}) {
        SCOPED_TRACE(wheel == &ride->carWheel ? "the team car" : "a motorbike");
        ASSERT_GT(wheel->rolled, 100);
        EXPECT_LT(wheel->worstError, 0.5f);
        EXPECT_GT(wheel->most, 20.0f) << "it rolled at race speed";
        EXPECT_EQ(wheel->backwards, 0);
        EXPECT_GT(wheel->still, 0) << "it stood before the start";
        EXPECT_LT(wheel->stillTurn, 1e-3f);
    }
}

// The motorbikes' zoom clip works the lens limit between 40 and 60 and the operator's hand
// rolls the camera a degree either way, each motorbike from its own point of the loop; the
// helicopter's clip aims its zoom between 1.5 and 4.5 degrees and the lens follows.
TEST_F(BroadcastRace, TheZoomClipsPlayOnTheMotorbikesAndTheHelicopter) {
    const ZoomRecord& zoom = ride->zoom;
    ASSERT_GT(zoom.samples, 100);
    EXPECT_NEAR(zoom.lensLeast, 40.0f, 0.5f);
    EXPECT_NEAR(zoom.lensMost, 60.0f, 0.5f);
    EXPECT_NEAR(zoom.rollLeast, -1.0f, 0.1f);
    EXPECT_NEAR(zoom.rollMost, 1.0f, 0.1f);
    EXPECT_GE(zoom.motoFovLeast, 5.0f);
    EXPECT_LE(zoom.motoFovMost, 60.0f);
    ASSERT_GE(zoom.startPoints.size(), 2u);
    for (std::size_t i = 1; i < zoom.startPoints.size(); ++i)
        EXPECT_GT(std::abs(zoom.startPoints[i].second - zoom.startPoints[0].second), 0.01f)
            << zoom.startPoints[i].first << " starts its loop where " << zoom.startPoints[0].first
            << " does";
    EXPECT_NEAR(zoom.heliAimLeast, 1.5f, 0.05f);
    EXPECT_NEAR(zoom.heliAimMost, 4.5f, 0.05f);
    EXPECT_GE(zoom.heliFovLeast, 1.5f - 1e-3f);
    EXPECT_LE(zoom.heliFovMost, 4.5f + 1e-3f);
    EXPECT_GT(zoom.heliFovMost, 3.5f) << "the lens went out with the aim";
}

// A sphere of 100 around the hover point never meets the ground, and the helicopter is never
// lifted higher than the one unit its clearance search steps by.
TEST_F(BroadcastRace, TheHelicopterKeepsClearOfTheGroundAndNoHigher) {
    const HeliRecord& heli = ride->heli;
    ASSERT_GT(heli.frames, 0) << "the helicopter filmed";
    ASSERT_GT(heli.groundSamples, 0) << "there was ground under it";
    EXPECT_GE(heli.leastClearance, 99.0f);
    EXPECT_EQ(heli.needlessLift, 0);
}

TEST_F(BroadcastRace, ATapInTheHelicopterPicturePicksOneRider) {
    const HeliRecord& heli = ride->heli;
    ASSERT_FALSE(heli.frontRider.empty());
    EXPECT_EQ(heli.pickedByTap, heli.frontRider) << "the rider under the tap is watched";
    EXPECT_EQ(heli.activeAfterHeldPress, heli.frontRider)
        << "a held press picks the first rider only";
    EXPECT_EQ(heli.activeAfterEmptyTap, "") << "a tap beside every rider picks nobody";
}

// The pan to a newly watched rider follows the tuning curve at half speed: halfway along the
// curve's time after 1 s, on the rider after 2 s, and the lens looks where it pans.
TEST_F(BroadcastRace, TheHelicopterPansToANewRiderAlongItsCurve) {
    const HeliRecord& heli = ride->heli;
    EXPECT_LT(heli.panHalfwayError, 0.05f);
    EXPECT_LT(heli.lookError, 0.01f);
    EXPECT_LT(heli.panEndError, 0.05f);
}

// The content's pan curve against its table: it eases off the old rider, then runs straight
// to the new one.
TEST_F(BroadcastRace, TheHelicopterPanCurveRisesOverItsTime) {
    const Kelm::Curves* curves = Kelm::Curves::Instance();
    ASSERT_NE(curves, nullptr);
    const std::pair<float, float> table[] = {{0, 0},         {0.25f, 0.19f}, {0.5f, 0.5f},
                                             {0.75f, 0.81f}, {1, 1},         {2, 1}};
    for (const auto& [time, value] : table)
        EXPECT_NEAR(std::clamp(curves->heliCamPanCurve.Evaluate(time), 0.0f, 1.0f), value, 0.05f)
            << time;
}

TEST_F(BroadcastRace, TheOrbitRigFollowsTheRiderFromBehind) {
    const OrbitRecord& orbit = ride->orbit;
    ASSERT_TRUE(orbit.active) << "the rig's camera went on air";
    EXPECT_LT(orbit.behindDegrees, 5.0f);
    EXPECT_LT(orbit.followDistanceError, 0.5f);
}

// Vertical drags while following tilt the view between -0.3 and 1 and keep following.
TEST_F(BroadcastRace, AVerticalDragTiltsTheRigWithinItsLimits) {
    const OrbitRecord& orbit = ride->orbit;
    EXPECT_TRUE(orbit.tiltKeptFollowing);
    EXPECT_NEAR(orbit.tiltLeast, CameraController::TiltMin, 0.02f);
    EXPECT_NEAR(orbit.tiltMost, CameraController::TiltMax, 0.02f);
    EXPECT_GE(orbit.tiltLeast, CameraController::TiltMin - 1e-5f);
    EXPECT_LE(orbit.tiltMost, CameraController::TiltMax + 1e-5f);
}

TEST_F(BroadcastRace, ADragThatBeginsOnAPanelNeverTurnsTheRig) {
    const OrbitRecord& orbit = ride->orbit;
    ASSERT_TRUE(orbit.panelUnderPress);
    EXPECT_TRUE(orbit.panelDragKeptFollowing);
    EXPECT_LT(orbit.panelDragTilt, 1e-6f);
}

TEST_F(BroadcastRace, TheWheelAndTwoFingersZoomWithinTheLimits) {
    const OrbitRecord& orbit = ride->orbit;
    EXPECT_FLOAT_EQ(orbit.zoomedIn, 1.0f) << "never nearer than the nearest";
    EXPECT_FLOAT_EQ(orbit.zoomedOut, 15.0f) << "never farther than the farthest";
    EXPECT_LT(orbit.pinchedOut, orbit.beforePinch - 1.0f) << "fingers apart come nearer";
    EXPECT_GT(orbit.pinchedIn, orbit.pinchedOut + 1.0f) << "fingers together go back";
}

// A strong sideways drag frees the rig: it orbits by the drag times the pan sensitivity, and
// the pitch stops at -10 degrees however far the drag goes.
TEST_F(BroadcastRace, AStrongDragOrbitsTheRigByHand) {
    const OrbitRecord& orbit = ride->orbit;
    EXPECT_TRUE(orbit.dragFreed);
    EXPECT_NEAR(orbit.yawTurned, orbit.yawExpected, 0.01f);
    EXPECT_GT(orbit.yawExpected, 10.0f);
    EXPECT_LT(orbit.yawSettledError, 2.0f) << "the rig turns to the orbit's yaw";
    EXPECT_FLOAT_EQ(orbit.pitchLeast, -10.0f);
}

// Orbited low under the rider at the farthest zoom, the rig would sit inside the ground; it
// stays above it. A wall behind the rider keeps the rig on the rider's side.
TEST_F(BroadcastRace, TheOrbitRigNeverGoesInsideTheGroundOrAWall) {
    const OrbitRecord& orbit = ride->orbit;
    ASSERT_GT(orbit.groundFrames, 0);
    EXPECT_GT(orbit.wantedUnderGround, 0) << "the orbit asked for a place under the ground";
    EXPECT_GT(orbit.leastAboveGround, 0.0f);
    ASSERT_GT(orbit.wallFrames, 0);
    EXPECT_GT(orbit.wantedBehindWall, 0) << "the follow distance reached past the wall";
    EXPECT_GE(orbit.leastBeforeWall, 0.9f) << "a buffer short of the wall";
}

TEST_F(BroadcastRace, ADoubleTapBringsTheRigBackOrMovesToTheNextCamera) {
    const OrbitRecord& orbit = ride->orbit;
    EXPECT_TRUE(orbit.backBehindAfterDoubleTap);
    EXPECT_TRUE(orbit.stayedOnRigAfterDoubleTap) << "after orbiting it only comes back";
    EXPECT_TRUE(orbit.cycledByDoubleTap) << "while following it moves on";
}

}  // namespace
