/*
 * Samples the own rider's ride into the session's list of waypoints. Start fetches the player and
 * the session, Update decides whether a sample is due, and TakeSample builds and appends it.
 * Engine time sets the pace, while real time is kept beside it for the time since the first
 * sample.
 */
#include "Scripts/World/ActivityRecorder.h"

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

TAVRIN_REGISTER_COMPONENT(ActivityRecorder);

namespace {

Kelm::Readings CurrentReadings() {
    const Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    // With no manager or no component the readings are default ones, so a ride without sensors is
    // still recorded.
    const BracBluetoothComponent* link = manager != nullptr ? manager->Component.Get() : nullptr;
    return link != nullptr ? link->Readings : Kelm::Readings{};
}

}  // namespace

void ActivityRecorder::Start() {
    player = GetComponent<Player>();
    if (const World* world = World::Instance())
        session = world->session;
}

void ActivityRecorder::Update() {
    const Player* own = player.Get();
    if (!session || own == nullptr || !(session->myPlayer == player))
        return;
    if (const RiderAI* ai = own->riderAI.Get(); ai != nullptr && ai->finished)
        return;
    const double now = Engine::Time::TimeSinceStart();
    // The next interval counts from the actual sample: at rate 1, a sample taken at 5.3 makes the
    // next one due at 6.3, not 6.0.
    if (now - lastRecording < recordingRate)
        return;
    // The sample must come before the update of lastRecording, because TakeSample measures stime
    // from the old value: 10.0 before and 11.25 now give 1.25.
    TakeSample();
    lastRecording = now;
}

void ActivityRecorder::TakeSample() {
    const double realNow = Engine::Time::UnscaledTime();
    const bool first = firstRecording < 0;
    if (first)
        firstRecording = realNow;
    const RiderController* controller = player->riderController.Get();
    const Engine::Vector3 at =
        controller != nullptr ? controller->MouseControllerPosition() : transform->Position();
    const Kelm::Readings readings = CurrentReadings();

    Kelm::ActivityWaypoint sample;
    sample.time = Engine::DateTime::Now();
    sample.ntime = static_cast<float>(realNow - firstRecording);
    sample.stime =
        first ? 0.0f : static_cast<float>(Engine::Time::TimeSinceStart() - lastRecording);
    sample.position = Kelm::SimpleVector3(at);
    sample.heading = transform->EulerAngles().y;
    sample.elevation = at.y;
    sample.heartRate = static_cast<float>(readings.Heartrate);
    sample.cadence = static_cast<float>(readings.Cadence);
    sample.power = static_cast<float>(readings.Power);
    // Without a controller, grade and speed keep the sample's defaults.
    if (controller != nullptr) {
        sample.grade = controller->gradAngle;
        sample.speedMs = controller->speedMs * World::WorldMeterFactor;
    }
    session->ActivityWaypoints.push_back(sample);
}
