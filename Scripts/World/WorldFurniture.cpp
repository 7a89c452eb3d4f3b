// Road furniture and the convoy of a race: barriers, distance boards, start, ramp, lines and
// finish along the route spline; the team car, the helicopter and the camera motorbikes.
#include <cmath>
#include <utility>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Routes/DistSign.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/RoadSideBarrier.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Render/Camera.h"

using Engine::GameObject;
using Engine::Handle;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

constexpr const char* BarrierTemplate = "RoadsideBarrier";
constexpr const char* DistSignTemplate = "DistSign";
constexpr const char* LineTemplate = "StartLine";
constexpr const char* RampIndividualTemplate = "StartRampIndividual";
constexpr const char* RampTeamTemplate = "StartRampTeam";
constexpr const char* TentTemplate = "StartTent";
constexpr const char* SprintLineTemplate = "SprintLine";
constexpr const char* KOMLineTemplate = "KOMLine";
constexpr const char* CarTemplate = "Car";
constexpr const char* MotoTemplate = "Moto";
constexpr const char* HelicopterTemplate = "HelicopterTV";

// With a step of 1.8 the pairs stand from 0 to 71 * 1.8 = 127.8 spline units after the start of
// the spline.
constexpr int StartBarrierPairs = 72;
constexpr float StartBarrierStep = 1.8f;
// An upper limit: the loop that uses it stops sooner on a short route. At full count the farthest
// pair stands 131 * 1.666 = about 218 units before the end.
constexpr int EndBarrierPairsMax = 131;
constexpr float EndBarrierStep = 1.666f;
// Six neighbouring pairs share one barrierIndex through integer division: pairs 0 to 5 get 0,
// pairs 6 to 11 get 1, and pair 130 gets 21.
constexpr int BarriersPerIndex = 6;
// Barriers are turned to face the road, so this offset acts across it. The negative value brings
// them 0.7 units in from the edge towards the centre line.
constexpr float BarrierZOffset = -0.7f;
constexpr float MinBarrierRouteKm = 2.0f;
// Boards are placed without being turned, so here the offset runs along the road, 0.9 units
// further on than the measured spot.
constexpr float DistSignZOffset = 0.9f;
constexpr int DistSignMetres[] = {500, 250, 100, 50, 10};
constexpr const char* DistSignCamera = "DistCamFinish (AC)";
// Subtracted from the run-in length, so a run-in shorter than 20 units gives a negative distance,
// which PlaceRoadFurnitureAtDistance handles separately.
constexpr float TentBeforeRamp = 20.0f;
constexpr float TentLift = 1.0f;
constexpr float StartLineAfterRunin = 2.0f;
constexpr float CarAfterRunin = 8.0f;
constexpr float HelicopterHeight = 50.0f;
constexpr float MotoAfterRunin = 15.0f;
// Front motorbikes stand at run-in + 15 + 15 + 12 * number: 30, 42 and 54 units past the run-in
// for numbers 0, 1 and 2. Rear ones all use run-in + 15 + 10 = 25 and are told apart by their
// sideways offset.
constexpr float MotoFrontBase = 15.0f;
constexpr float MotoFrontSpacing = 12.0f;
constexpr float MotoRear = 10.0f;
constexpr float MotoSideOffset = 2.6f;
constexpr float RearMotosFirstWait = 3.0f;
constexpr float RearMotosAfterRollOut = 120.0f;
constexpr const char* StartRampCameraChild = "StartRampCamera";
constexpr const char* FinishLineCameraChild = "A/Camera";

// Throws instead of returning an empty handle, so the placing methods can use the result without a
// check and their callers decide whether a missing piece matters.
Handle<GameObject> InstantiateAt(const std::string& templateName, const Vector3& position,
                                 const Quaternion& rotation) {
    Handle<GameObject> made = Engine::Runtime::Current().Scenes().Instantiate(templateName);
    if (!made)
        throw World::RoadFurnitureError("The template " + templateName + " could not be placed");
    made->transform.SetPositionAndRotation(position, rotation);
    return made;
}

// Moves a placed object by an offset in its own axes.
void MoveLocal(GameObject& object, const Vector3& offset) {
    // The offset is turned by the object's current rotation, so the final rotation has to be set
    // before this call; turning the object afterwards would leave it displaced along the old axes.
    object.transform.SetPosition(object.transform.Position() +
                                 object.transform.Rotation() * offset);
}

// Heading in degrees about the vertical axis (0 along +z, 90 along +x).
float Heading(const Vector3& direction) {
    return std::atan2(direction.x, direction.z) * 180.0f / 3.14159265358979f;
}

// Gives an empty handle when the object, the child or its camera is missing. Callers can pass the
// result straight on, because RegisterCamera and the two line camera setups ignore an empty
// handle.
Handle<Engine::Camera> ChildCamera(const GameObject* object, const char* path) {
    if (object == nullptr)
        return {};
    Engine::Transform* child = object->transform.Find(path);
    return child != nullptr ? child->gameObject->GetComponent<Engine::Camera>()
                            : Handle<Engine::Camera>();
}

void RegisterCamera(const Handle<Engine::Camera>& camera, bool setToActive) {
    if (CameraManager* cameras = CameraManager::Instance(); cameras != nullptr && camera)
        cameras->AddCamera(camera, setToActive);
}

// One object on each side of the road at the same distance; both or neither.
std::pair<Handle<GameObject>, Handle<GameObject>> PlaceSidePair(const std::string& templateName,
                                                                const GameSpline& spline,
                                                                float distance, float zOffset,
                                                                bool faceInwards) {
    Handle<GameObject> right = World::PlaceSideObjectAtDistance(templateName, spline, distance,
                                                                1.0f, zOffset, faceInwards);
    try {
        Handle<GameObject> left = World::PlaceSideObjectAtDistance(templateName, spline, distance,
                                                                   -1.0f, zOffset, faceInwards);
        return {right, left};
    } catch (const World::RoadFurnitureError&) {
        // The right object already stands when the left one fails, so it is removed before the
        // error goes on. Otherwise a lone barrier or board would remain that no caller knows
        // about.
        right->Owner().Destroy(*right);
        throw;
    }
}

void PlaceBarrierPair(const GameSpline& spline, float distance, int pair) {
    auto [right, left] = PlaceSidePair(BarrierTemplate, spline, distance, BarrierZOffset, true);
    for (const Handle<GameObject>& barrier : {right, left}) {
        // The template may lack the component; the barrier then still stands, just without an
        // index.
        if (auto component = barrier->GetComponent<RoadSideBarrier>())
            component->barrierIndex = pair / BarriersPerIndex;
    }
}

}  // namespace

// ---- Placement ----

Handle<GameObject> World::PlaceRoadFurnitureAtTF(const std::string& templateName,
                                                 const GameSpline& spline, float tf,
                                                 const Vector3& offset) {
    // tf is the position as a fraction of the spline: AddRoadFurniture passes 1 for the finish,
    // and AddHelicopter uses 0 for the start.
    Handle<GameObject> placed = InstantiateAt(templateName, SplineMaker::PositionAtTF(spline, tf),
                                              SplineMaker::RotationAtTF(spline, tf));
    MoveLocal(*placed, offset);
    return placed;
}

// A negative distance is allowed here, unlike in PlaceSideObjectAtDistance. The piece then snaps
// to a control point of the road behind the start, so the distance asked for is met only
// approximately.
Handle<GameObject> World::PlaceRoadFurnitureAtDistance(const std::string& templateName,
                                                       const GameSpline& spline, float distance,
                                                       const Vector3& offset) {
    Vector3 position = SplineMaker::PositionAtDistance(spline, distance);
    Quaternion rotation = SplineMaker::RotationAtDistance(spline, distance);
    if (distance < 0.0f) {
        // Before the spline's start: the nearest road control point to the spot that far back
        // along the start's heading, facing along its road.
        const Vector3 start = SplineMaker::PositionAtDistance(spline, 0.0f);
        // The distance is negative here, so multiplying the forward vector by it leads backwards:
        // -5 gives a spot 5 units behind the start.
        const Vector3 back =
            start + SplineMaker::RotationAtDistance(spline, 0.0f) * Vector3::forward * distance;
        auto point = SplineMaker::GetClosestControlPoint(back, &spline);
        // The point may belong to a different spline from the one passed in, so the position and
        // heading below are read from the point's own road.
        GameSpline* road = point ? point->Spline().Get() : nullptr;
        if (road == nullptr)
            throw RoadFurnitureError("There is no road before the start to place " + templateName);
        position = road->GetSpline().HandleOutPosition(point->Index());
        rotation = SplineMaker::RotationAtDistance(*road, point->Distance());
    }
    Handle<GameObject> placed = InstantiateAt(templateName, position, rotation);
    MoveLocal(*placed, offset);
    return placed;
}

// widthOffset counts in half road widths from the centre line: 1 is the right edge, -1 the left
// edge. zOffset runs along the road for an unturned object, but across it when faceInwards is set.
Handle<GameObject> World::PlaceSideObjectAtDistance(const std::string& templateName,
                                                    const GameSpline& spline, float distance,
                                                    float widthOffset, float zOffset,
                                                    bool faceInwards) {
    if (distance < 0.0f)
        throw RoadFurnitureError("Can only have positive distance for road objects");
    const Vector3 position = SplineMaker::PositionAtDistance(spline, distance);
    const Quaternion rotation = SplineMaker::RotationAtDistance(spline, distance);
    auto point = SplineMaker::GetClosestControlPoint(position, &spline);
    // Without a width the road's edge cannot be found. Writing the test as a negated "greater
    // than" also rejects a width that is not a number.
    if (!point || !(point->RoadWidth > 0.0f)) {
        // Finds a name for the error message, so that the road lacking a width can be found: the
        // road object first, then the owner of the spline, else "none".
        std::string road = "none";
        if (point) {
            if (const GameObject* gob = point->RoadGob().Get())
                road = gob->name;
            else if (const GameSpline* owner = point->Spline().Get())
                road = owner->gameObject->name;
        }
        throw RoadFurnitureError("There needs to be a road width reference on the closest cp " +
                                 road);
    }
    const float halfWidth = point->RoadWidth / 2.0f;
    Handle<GameObject> placed = InstantiateAt(templateName, position, rotation);
    if (faceInwards) {
        // Turned to face the road, then stepped back from the centre line to the edge.
        const float turn = widthOffset > 0.0f ? -90.0f : 90.0f;
        // An object on the right is turned -90 degrees and so looks left across the road; one on
        // the left is turned +90 and looks right. In both cases its own backward direction now
        // leads away from the centre line.
        placed->transform.SetRotation(rotation * Quaternion::AngleAxis(turn, Vector3::up));
        // With a road width of 8, a widthOffset of 1 and a zOffset of -0.7 the step is -4 + 0.7 =
        // -3.3, which puts the object 3.3 units from the centre. The absolute value is needed
        // because the turn has already chosen the side.
        MoveLocal(*placed, {0.0f, 0.0f, -(halfWidth * std::fabs(widthOffset)) - zOffset});
    } else {
        MoveLocal(*placed, {halfWidth * widthOffset, 0.0f, zOffset});
    }
    return placed;
}

// ---- Road furniture ----

void World::AddRoadFurniture() {
    // The cast gives null for an empty session or one of another class, and then nothing is
    // placed.
    auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    const GameSpline* spline = racing ? racing->spline.Get() : nullptr;
    if (spline == nullptr || racing->type != Kelm::SessionType::Racing)
        return;
    // Lengths and distances here are in spline units; multiplying by WorldMeterFactor gives
    // metres, dividing metres by it gives units.
    const float length = SplineMaker::GetSplineLength(*spline);
    const bool circuit = racing->route && racing->route->circuit;
    const float runin = racing->runinLength;

    if (!circuit && length * WorldMeterFactor / 1000.0f >= MinBarrierRouteKm) {
        for (int pair = 0; pair < StartBarrierPairs; ++pair) {
            // A pair that cannot stand leaves a gap; the following pairs keep their places.
            try {
                PlaceBarrierPair(*spline, static_cast<float>(pair) * StartBarrierStep, pair);
            } catch (const RoadFurnitureError&) {
            }
        }
    }
    if (!circuit) {
        for (int pair = 0; pair < EndBarrierPairsMax; ++pair) {
            // Counts back from the end, starting one step before it: with a length of 1000, pair 0
            // stands at 998.334 and pair 1 at 996.668.
            const float distance = length - static_cast<float>(pair + 1) * EndBarrierStep;
            // Distances shrink with every pair, so once one comes within a step of the start the
            // rest would too, and the loop can end. This also keeps negative distances away from
            // PlaceSideObjectAtDistance.
            if (distance < EndBarrierStep)
                break;
            try {
                PlaceBarrierPair(*spline, distance, pair);
            } catch (const RoadFurnitureError& e) {
                Engine::Log::Error("End barrier pair {} was not placed: {}", pair, e.what());
            }
        }
    }
    for (int metres : DistSignMetres) {
        const float units = static_cast<float>(metres) / WorldMeterFactor;
        // Skips just this board, since the list runs from far to near: a 300 m route has no 500 m
        // boards but still gets those from 250 m down.
        if (length < units)
            continue;
        try {
            auto [right, left] =
                PlaceSidePair(DistSignTemplate, *spline, length - units, DistSignZOffset, false);
            for (const Handle<GameObject>& board : {right, left}) {
                if (auto sign = board->GetComponent<DistSign>())
                    sign->distance = metres;
            }
            // The boards of both sides carry a camera child, but a single one, picked at random,
            // is registered for this distance.
            const Handle<GameObject>& filmed = GameRandom::Range(0, 2) == 0 ? right : left;
            RegisterCamera(ChildCamera(filmed.Get(), DistSignCamera), false);
        } catch (const RoadFurnitureError& e) {
            Engine::Log::Error("The {} m boards were not placed: {}", metres, e.what());
        }
    }

    // Each further piece stands alone: one that cannot be placed is logged and left out.
    auto place = [&](const char* templateName, float distance, const Vector3& offset,
                     const char* name) -> Handle<GameObject> {
        try {
            Handle<GameObject> placed =
                PlaceRoadFurnitureAtDistance(templateName, *spline, distance, offset);
            placed->name = name;
            return placed;
        } catch (const RoadFurnitureError& e) {
            Engine::Log::Error("{} was not placed: {}", name, e.what());
            return {};
        }
    };
    // A time trial starts from a ramp and gets no sprint or mountain line; other races get a plain
    // start line, unless they run on a circuit, and the classification lines.
    if (racing->discipline == Kelm::Discipline::TimeTrial) {
        const bool team = racing->race && racing->race->format == Kelm::RaceFormat::TeamTimeTrial;
        Handle<GameObject> ramp = place(team ? RampTeamTemplate : RampIndividualTemplate, runin,
                                        Vector3::zero, "RF_StartLine");
        if (!racing->online) {
            Handle<GameObject> tent =
                place(TentTemplate, runin - TentBeforeRamp, {0.0f, TentLift, 0.0f}, "RF_StartTent");
            // Either piece may have failed to be placed, and turning the tent towards the ramp
            // needs both.
            if (tent && ramp) {
                const Vector3 toRamp = ramp->transform.Position() - tent->transform.Position();
                // With no horizontal distance between the two there is no direction to face, so
                // the tent keeps the rotation of the road.
                if (std::fabs(toRamp.x) + std::fabs(toRamp.z) > 1e-4f) {
                    // The turn is the difference of two headings: a ramp at heading 90 seen from a
                    // tent facing 30 needs 60 degrees. Applied on the left of the rotation below,
                    // it turns about the world's vertical axis and keeps any tilt the tent took
                    // from the road.
                    const float turn = Heading(toRamp) - Heading(tent->transform.Forward());
                    tent->transform.SetRotation(Quaternion::AngleAxis(turn, Vector3::up) *
                                                tent->transform.Rotation());
                }
            }
        }
        // Stored even when empty. AddRaceConvoy later looks for the ramp's camera under this
        // object, and an empty handle simply yields no camera.
        racing->startLine = ramp;
    } else {
        if (!circuit)
            racing->startLine =
                place(LineTemplate, runin + StartLineAfterRunin, Vector3::zero, "RF_StartLine");
        const std::shared_ptr<Kelm::Race> root = racing->RootRace();
        auto line = [&](const char* competition, const std::optional<Kelm::RouteWaypoint>& point,
                        const char* templateName, const char* name, Handle<GameObject>& object,
                        std::shared_ptr<SplineControlPoint>& cp) {
            // A line needs three things: a root race, the classification enabled in it, and a
            // waypoint on the route. If one is missing, the session's line and control point stay
            // as they were.
            if (!root || !root->GetCompetitionEnabled(competition) || !point)
                return;
            // Waypoint distances count from the end of the run-in, so a point at 300 with a run-in
            // of 50 stands at 350 on the spline.
            object = place(templateName, runin + point->distance, Vector3::zero, name);
            if (object)
                cp = SplineMaker::GetClosestControlPointOnSpline(object->transform.Position(),
                                                                 spline);
        };
        if (racing->route) {
            line("Sprint Classification", racing->route->SprintPoint(), SprintLineTemplate,
                 "RF_SprintPoint", racing->sprintLine, racing->sprintLineCp);
            line("Mountains Classification", racing->route->KOMPoint(), KOMLineTemplate,
                 "RF_KOMLine", racing->komLine, racing->komLineCp);
        }
    }
    try {
        // Placed for circuits and time trials as well. AddRearMotos later takes the finish camera
        // from this object.
        Handle<GameObject> finish =
            PlaceRoadFurnitureAtTF(LineTemplate, *spline, 1.0f, Vector3::zero);
        finish->name = "RF_FinishLine";
        racing->finishLine = finish;
    } catch (const RoadFurnitureError& e) {
        Engine::Log::Error("RF_FinishLine was not placed: {}", e.what());
    }
}

// ---- Convoy ----

void World::AddCars() {
    if (!session || session != racingSession)
        return;
    Handle<Car> car = AddCar(0, true);
    if (!car)
        return;
    session->cars.push_back(car);
    // When the user plays as the team car, the car itself becomes the player's object: it takes
    // the player's name in place of "Car0Front" and is stored as the session's player object.
    if (session->PlayingAsTeamCar()) {
        car->gameObject->name = Player::MyPlayerName;
        session->myPlayerGob = car->gameObject->Self();
    }
}

// Returns an empty handle when there is no spline, the template cannot be made or it has no Car.
// Adding the car to the session's list is left to the caller.
Handle<Car> World::AddCar(int number, bool frontCar) {
    const GameSpline* spline = session ? session->spline.Get() : nullptr;
    if (spline == nullptr)
        return {};
    const float distance = session->runinLength + CarAfterRunin;
    Handle<GameObject> made = Engine::Runtime::Current().Scenes().Instantiate(CarTemplate);
    if (!made) {
        Engine::Log::Error("The team car could not be placed");
        return {};
    }
    made->transform.SetPositionAndRotation(
        SplineMaker::PositionAtDistance(*spline, distance),
        Quaternion::Inverse(SplineMaker::RotationAtDistance(*spline, distance)));
    made->name = std::string(CarTemplate) + std::to_string(number) + (frontCar ? "Front" : "Rear");
    Handle<Car> car = made->GetComponent<Car>();
    if (!car) {
        Engine::Log::Error("The team car template has no Car");
        // The object is already in the scene at this point, so it is removed rather than left
        // behind without a Car to drive it.
        made->Owner().Destroy(*made);
        return {};
    }
    car->roadOffset = Vector3::zero;
    car->startDistanceOnSpline = distance;
    car->CarNumber = number;
    car->tagBunch = number;
    car->frontCar = frontCar;
    // A front car counts as started from the moment it is placed; a rear one does not. AddMoto
    // does the same for motorbikes.
    car->StartedOff = frontCar;
    return car;
}

void World::AddHelicopter(bool setToActive) {
    const GameSpline* spline = session ? session->spline.Get() : nullptr;
    if (spline == nullptr)
        return;
    Handle<GameObject> made = Engine::Runtime::Current().Scenes().Instantiate(HelicopterTemplate);
    if (!made) {
        Engine::Log::Error("The television helicopter could not be placed");
        return;
    }
    // Hovers 50 units above the start of the spline, which is the beginning of the run-in and not
    // the start line.
    made->transform.SetPosition(SplineMaker::PositionAtTF(*spline, 0.0f) +
                                Vector3{0.0f, HelicopterHeight, 0.0f});
    made->name = HelicopterTemplate;
    if (auto helicopter = made->GetComponent<HelicopterTV>())
        RegisterCamera(helicopter->heliCamera, setToActive);
}

// Builds one motorbike and registers its camera, but leaves the tvChance and the session's list to
// AddMotos and AddRearMotos. Returns an empty handle on failure, so those loops carry on with the
// next number.
Handle<Moto> World::AddMoto(int number, bool frontMoto) {
    const GameSpline* spline = session ? session->spline.Get() : nullptr;
    if (spline == nullptr)
        return {};
    const float ahead =
        frontMoto ? static_cast<float>(number) * MotoFrontSpacing + MotoFrontBase : MotoRear;
    const float distance = session->runinLength + MotoAfterRunin + ahead;
    Handle<GameObject> made = Engine::Runtime::Current().Scenes().Instantiate(MotoTemplate);
    if (!made) {
        Engine::Log::Error("A camera motorbike could not be placed");
        return {};
    }
    made->transform.SetPositionAndRotation(
        SplineMaker::PositionAtDistance(*spline, distance),
        Quaternion::Inverse(SplineMaker::RotationAtDistance(*spline, distance)));
    const std::string side = frontMoto ? "Front" : "Rear";
    made->name = std::string(MotoTemplate) + std::to_string(number) + side;
    // Even numbers go to one side and odd numbers to the other, so neighbours in the row do not
    // stand in one line.
    const float sideways = number % 2 == 0 ? MotoSideOffset : -MotoSideOffset;
    MoveLocal(*made, {sideways, 0.0f, 0.0f});
    Handle<Moto> moto = made->GetComponent<Moto>();
    if (!moto) {
        Engine::Log::Error("The motorbike template has no Moto");
        made->Owner().Destroy(*made);
        return {};
    }
    // Repeats the sideways shift just applied to the object, as startDistanceOnSpline below
    // repeats its distance. Change them together, or the component's values no longer match where
    // the motorbike stands.
    moto->roadOffset = {sideways, 0.0f, 0.0f};
    moto->MotoNumber = number;
    moto->tagBunch = number;
    moto->frontMoto = frontMoto;
    moto->StartedOff = frontMoto;
    moto->startDistanceOnSpline = distance;
    if (Engine::Camera* camera = moto->motoCamera.Get()) {
        // The camera's name counts from 1 while the object's name counts from 0: "Moto0Front"
        // carries "Moto 1 Front Camera".
        camera->gameObject->name = "Moto " + std::to_string(number + 1) + " " + side + " Camera";
        RegisterCamera(moto->motoCamera, false);
    }
    return moto;
}

void World::AddMotos() {
    static constexpr float Chances[] = {0.5f, 0.3f, 0.15f};
    for (int number = 0; number < Motos; ++number) {
        if (Handle<Moto> moto = AddMoto(number, true)) {
            // The table covers the first three motorbikes; further ones fall back to 0.1, which
            // also keeps the index inside the array if Motos is raised.
            moto->tvChance = number < 3 ? Chances[number] : 0.1f;
            // Using session without a check is fine here, because AddMoto returns a motorbike only
            // when there is a session.
            session->motos.push_back(moto);
        }
    }
}

Engine::Routine World::AddRearMotos() {
    // The ride may end during the waits; it is not kept alive for them.
    const std::weak_ptr<Kelm::Session> ride = session;
    // Gives the session only while it still exists and is still the world's current one. It is
    // asked again after every wait, since the ride may have ended or been replaced in the
    // meantime.
    auto current = [this, ride] {
        std::shared_ptr<Kelm::Session> started = ride.lock();
        return started && started == session ? started : nullptr;
    };
    if (!current())
        co_return;
    co_await Engine::WaitForSeconds{RearMotosFirstWait};
    // The strong pointer lives only for this statement, so it does not hold the session during the
    // next wait.
    if (auto started = current())
        SetupFinishLineCamera(ChildCamera(started->finishLine.Get(), FinishLineCameraChild));
    else
        co_return;
    co_await Engine::WaitUntil{[this, current] {
        std::shared_ptr<Kelm::Session> started = current();
        // Ends the wait when the ride is gone, as the condition might otherwise never come true.
        // The check after the wait then stops the routine.
        if (!started)
            return true;
        // Online, the start is reported by a callback; while none is set, the routine goes on
        // waiting.
        if (started->online)
            return onlineEventStarted && onlineEventStarted();
        const Player* front = started->FrontPlayer().Get();
        const RiderAI* ai = front ? front->riderAI.Get() : nullptr;
        // Offline, the wait lasts until the front player's AI has rolled out. A missing player or
        // AI counts as not yet.
        return ai != nullptr && ai->rolledOut;
    }};
    if (!current())
        co_return;
    co_await Engine::WaitForSeconds{RearMotosAfterRollOut};
    // From here the session is held until the end. No wait follows, so it also stays the current
    // one that AddMoto reads.
    std::shared_ptr<Kelm::Session> started = current();
    if (!started)
        co_return;
    // Lower than the front motorbikes' chances: 0.25 against 0.5 for the first and 0.15 against
    // 0.3 for the second.
    static constexpr float Chances[] = {0.25f, 0.15f, 0.05f};
    for (int number = 0; number < Motos; ++number) {
        if (Handle<Moto> moto = AddMoto(number, false)) {
            moto->tvChance = number < 3 ? Chances[number] : 0.05f;
            started->motos.push_back(moto);
        }
    }
}

// Does nothing without a camera or a session. The camera is registered as inactive and kept in the
// session.
void World::SetupStartLineCamera(const Handle<Engine::Camera>& camera) {
    Engine::Camera* found = camera.Get();
    if (found == nullptr || !session)
        return;
    found->gameObject->name = "Start Line Camera";
    RegisterCamera(camera, false);
    session->startLineCamera = camera;
}

void World::SetupFinishLineCamera(const Handle<Engine::Camera>& camera) {
    Engine::Camera* found = camera.Get();
    if (found == nullptr || !session)
        return;
    found->gameObject->name = "Finish Line Camera";
    RegisterCamera(camera, false);
    session->finishLineCamera = camera;
}

// Has to run after AddRoadFurniture, because the ramp that carries the start camera is read from
// racing->startLine. A session that is not the world's current one is ignored, since the Add
// methods work on the current one.
void World::AddRaceConvoy(const std::shared_ptr<Kelm::SessionRacing>& racing) {
    if (!racing || session != racing)
        return;
    // The helicopter's camera is the one registered as active; the line, board and motorbike
    // cameras are registered as inactive.
    AddHelicopter(true);
    if (racing->discipline == Kelm::Discipline::TimeTrial)
        SetupStartLineCamera(ChildCamera(racing->startLine.Get(), StartRampCameraChild));
    AddMotos();
    Engine::Handle<World> self = SelfAs<World>();
    // The rear motorbikes wait for the session to start, and the delays in AddRearMotos count from
    // then. The callback holds a handle instead of a plain pointer, so it does nothing if the
    // world is gone by that time.
    racing->onSessionStarted.push_back([self] {
        if (World* world = self.Get())
            world->StartRoutine(world->AddRearMotos());
    });
}
