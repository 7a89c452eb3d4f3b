#include "Scripts/Presentation/ConvoyVehicle.h"

#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/World.h"

void ConvoyVehicle::Start() {
    const World* current = World::Instance();
    if (current != nullptr && current->session && current->session->spline && !mouseController)
        SetupMouse(current->session->spline);
}

void ConvoyVehicle::SetupMouse(Engine::Handle<Engine::SplineComponent> spline) {
    const Engine::SplineFollower::Holder holder =
        Engine::SplineFollower::FindOrCreate(gameObject->Owner(), gameObject->name + "_Mouse");
    mouse = holder.object;
    mouseController = holder.follower;
    Engine::SplineFollower* follower = holder.follower.Get();
    follower->direction = Engine::MovementDirection::Forward;
    follower->SetSpline(std::move(spline), 0.0f);
    follower->SetDistance(startDistanceOnSpline);
    follower->Pause();
}

float ConvoyVehicle::GetMouseTF() const {
    const Engine::SplineFollower* follower = mouseController.Get();
    return follower != nullptr ? follower->TF() : 0.0f;
}

void ConvoyVehicle::SetMouseTF(float tf) {
    if (Engine::SplineFollower* follower = mouseController.Get()) {
        follower->SetTF(tf);
        ForceUpdatePositionRotation();
    }
}

void ConvoyVehicle::ForceUpdatePositionRotation() {
    const Engine::SplineFollower* follower = mouseController.Get();
    if (follower == nullptr)
        return;
    const Engine::Quaternion rotation =
        Engine::Quaternion::LookRotation(follower->TravelDirection());
    transform->SetPositionAndRotation(follower->Position() + rotation * PlacementOffset(),
                                      rotation);
}
