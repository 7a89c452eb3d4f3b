/*
 * Pairs the bones of two skeletons once, at Start, and from then on copies local positions and
 * rotations from source to target. DeepCopy rebuilds the pair list through the recursive Map and
 * syncs at once; SyncLinks then walks the flat list without searching names again. Bones added or
 * renamed later are picked up only by another DeepCopy.
 */
#include "Scripts/Presentation/ArmatureDeepCopy.h"

#include "Scripts/Presentation/BoneLinkOffset.h"

TAVRIN_REGISTER_COMPONENT(ArmatureDeepCopy);

void ArmatureDeepCopy::Reflect(Engine::TypeBuilder<ArmatureDeepCopy>& t) {
    t.Field("sourceTransform", &ArmatureDeepCopy::sourceTransform)
        .Field("renderer", &ArmatureDeepCopy::renderer)
        .Message("LODGroupVisible", &ArmatureDeepCopy::SyncLinks);
}

void ArmatureDeepCopy::Start() {
    if (!sourceTransform) {
        Engine::Log::Error("Source or target transform not assigned!");
        return;
    }
    DeepCopy();
}

void ArmatureDeepCopy::DeepCopy() {
    targetTransform = gameObject->Self();
    boneLinks.clear();
    // The two roots are not paired themselves, only what lies below them.
    if (Engine::GameObject* source = sourceTransform.Get())
        Map(source->transform, gameObject->transform);
    SyncLinks();
}

void ArmatureDeepCopy::Map(Engine::Transform& source, Engine::Transform& target) {
    for (Engine::Transform* child : source.Children()) {
        Engine::Transform* namesake = nullptr;
        for (Engine::Transform* candidate : target.Children()) {
            // The first child of that name wins, so two source siblings with the same name would
            // both drive the same target.
            if (candidate->gameObject->name == child->gameObject->name) {
                namesake = candidate;
                break;
            }
        }
        // A bone the copy does not have is left out with all below it.
        if (namesake == nullptr)
            continue;
        ArmaturePair pair{child->gameObject->Self(),
                          namesake->gameObject->Self(),
                          {},
                          Engine::Quaternion::identity};
        if (auto offset = namesake->gameObject->GetComponent<BoneLinkOffset>()) {
            // Copied while pairing: a later change to the component has no effect until the next
            // DeepCopy. Without the component the bone follows its source exactly.
            pair.positionOffset = offset->localPosition;
            pair.rotationOffset = offset->localRotation;
        }
        boneLinks.push_back(pair);
        Map(*child, *namesake);
    }
}

void ArmatureDeepCopy::LateUpdate() {
    // The bones it copies are posed for drawn frames only.
    if (Engine::Time::IsDrawnFrame())
        SyncLinks();
}

void ArmatureDeepCopy::SyncLinks() {
    const Engine::Renderer* drawn = renderer.Get();
    if (drawn == nullptr || !drawn->IsVisible())
        return;
    for (const ArmaturePair& pair : boneLinks) {
        const Engine::GameObject* source = pair.source.Get();
        Engine::GameObject* target = pair.target.Get();
        // A bone destroyed since the skeletons were paired is passed over.
        if (source == nullptr || target == nullptr)
            continue;
        const Engine::Vector3 p = source->transform.LocalPosition() + pair.positionOffset;
        const Engine::Quaternion q = source->transform.LocalRotation() * pair.rotationOffset;
        Engine::Transform& bone = target->transform;
        // Skips differences too small to see: about 0.00001 units of distance, and a turn of
        // roughly 0.16 degrees, since the dot product is the cosine of half the angle.
        if ((bone.LocalPosition() - p).SqrMagnitude() <= 1e-10f &&
            Engine::Quaternion::Dot(bone.LocalRotation(), q) > 0.999999f)
            continue;
        bone.SetLocalPosition(p);
        bone.SetLocalRotation(q);
    }
}
