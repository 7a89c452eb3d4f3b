/*
 * Pulls the orbit rig closer when scenery stands between it and the followed rider. Awake finds
 * the CameraController on the same object; LateUpdate takes that rig's target, chooses a heart
 * point on it and moves the shared transform to what Resolve returns. It corrects the pose the rig
 * already has, so the rig must be posed first.
 */
#include "Scripts/Presentation/CameraCollision.h"

#include "Scripts/Presentation/CameraController.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/RiderFocus.h"
#include "Scripts/World/Player.h"
#include "engine/Physics/Physics.h"

using Engine::Vector3;

void CameraCollision::Reflect(Engine::TypeBuilder<CameraCollision>& t) {
    t.Field("collisionLayers", &CameraCollision::collisionLayers)
        .Field("collisionBuffer", &CameraCollision::collisionBuffer);
}

void CameraCollision::Awake() {
    cameraController = gameObject->GetComponent<CameraController>();
}

Vector3 CameraCollision::Resolve(const Vector3& heart, const Vector3& wanted) const {
    const auto hit = Engine::Physics::World().Linecast(heart, wanted, collisionLayers,
                                                       Engine::QueryTriggerInteraction::Ignore);
    if (!hit)
        return wanted;
    const Vector3 apart = wanted - heart;
    // Closer than 0.00001 there is no direction to normalise, so zero leaves the hit point as it
    // is.
    const Vector3 direction = apart.SqrMagnitude() < 1e-10f ? Vector3::zero : apart.Normalized();
    // Heart at 0, rig wanted at 10, hit at 6, buffer 1: the rig goes to 5.
    return hit->point - direction * collisionBuffer;
}

void CameraCollision::LateUpdate() {
    const CameraController* rig = cameraController.Get();
    if (rig == nullptr)
        return;
    const Engine::GameObject* followed = rig->target().Get();
    if (followed == nullptr)
        return;
    const Engine::Transform* heartChild = followed->transform.Find("Heart");
    const Player* player = followed->GetComponent<Player>().Get();
    const Vector3 heart = heartChild != nullptr ? heartChild->Position()
                          : player != nullptr   ? RiderFocus::Point(*player)
                                                : followed->transform.Position();
    transform->SetPosition(Resolve(heart, transform->Position()));
    // The master camera was posed earlier in this frame; it shows where the rig now stands.
    if (rig->RigActive())
        if (CameraManager* cameras = CameraManager::Instance())
            cameras->UpdateMasterCamera();
}

TAVRIN_REGISTER_COMPONENT(CameraCollision);
