#include "Scripts/Presentation/CustomIK.h"

#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Animation/TwoBoneSolver.h"

TAVRIN_REGISTER_COMPONENT(CustomIK);

using Engine::Quaternion;
using Engine::Vector3;

void CustomIK::Reflect(Engine::TypeBuilder<CustomIK>& t) {
    t.Field("rootBone", &CustomIK::rootBone)
        .Field("elbowBone", &CustomIK::elbowBone)
        .Field("endBone", &CustomIK::endBone)
        .Field("elbowIK", &CustomIK::elbowIK)
        .Field("limb", &CustomIK::limb)
        .Field("gripMode", &CustomIK::gripMode)
        .Field("targetIKPath", &CustomIK::targetIKPath)
        .Field("targetIKPathOverride", &CustomIK::targetIKPathOverride)
        .Field("isEnabled", &CustomIK::isEnabled)
        .Field("targetOffset", &CustomIK::targetOffset);
}

void CustomIK::Start() {
    AssignPlayer();
    CacheStaticData();
    UpdateTargetIKReference();
}

void CustomIK::AssignPlayer() {
    player = GetComponentInParent<Player>();
}

void CustomIK::CacheStaticData() {
    const Engine::GameObject* root = rootBone.Get();
    const Engine::GameObject* elbow = elbowBone.Get();
    const Engine::GameObject* end = endBone.Get();
    if (root == nullptr || elbow == nullptr || end == nullptr)
        return;
    upperArmLen = Vector3::Distance(elbow->transform.Position(), root->transform.Position());
    forearmLen = Vector3::Distance(end->transform.Position(), elbow->transform.Position());
}

const char* CustomIK::GripName(GripMode grip) {
    switch (grip) {
        case GripMode::Bars:
            return "Bars";
        case GripMode::Drops:
            return "Drops";
        case GripMode::Tribars:
            return "Tribars";
        case GripMode::Hoods:
            break;
    }
    return "Hoods";
}

CustomIK::GripMode CustomIK::EffectiveGrip() const {
    const Player* rider = player.Get();
    if ((gripMode == GripMode::Bars || gripMode == GripMode::Drops) && rider != nullptr &&
        rider->CurrentDiscipline() == Kelm::Discipline::TimeTrial)
        return GripMode::Hoods;
    return gripMode;
}

std::string CustomIK::TargetPath() const {
    if (!targetIKPathOverride.empty())
        return targetIKPathOverride;
    if (limb == Limb::Arms)
        return targetIKPath + "_" + GripName(EffectiveGrip());
    return targetIKPath;
}

bool CustomIK::IsTargetPath(std::string_view path) const {
    if (!targetIKPathOverride.empty())
        return path == targetIKPathOverride;
    if (limb != Limb::Arms)
        return path == targetIKPath;
    // The arm's path and its grip, compared piece by piece: asked every frame, never built.
    const std::string_view grip = GripName(EffectiveGrip());
    return path.size() == targetIKPath.size() + 1 + grip.size() && path.starts_with(targetIKPath) &&
           path[targetIKPath.size()] == '_' && path.ends_with(grip);
}

void CustomIK::UpdateTargetIKReference() {
    if (targetIK && IsTargetPath(currentIKPath))
        return;
    const std::string path = TargetPath();
    // Below the rider object rather than the scene's root, so that a rider inside a preview
    // studio, renamed whenever it is bound to another record, finds the same grips.
    const Player* rider = player.Get();
    Engine::Transform& base = rider != nullptr ? rider->gameObject->transform : transform->Root();
    Engine::Transform* found = base.Find(path);
    targetIK = found ? found->gameObject->Self() : Engine::Handle<Engine::GameObject>();
    currentIKPath = path;
}

bool CustomIK::ShouldSkipInRide() const {
    const World* world = World::Instance();
    if (world == nullptr || !world->InGame())
        return false;
    const Player* rider = player.Get();
    if (rider == nullptr)
        return true;
    // Far away (the last level of detail) or not drawn at all, nobody sees the grip.
    if (const Engine::Renderer* last = rider->lodStage4Renderer.Get(); last && last->IsVisible())
        return true;
    return !rider->VisibleThisFrame();
}

void CustomIK::LateUpdate() {
    // The pose it corrects is sampled for drawn frames only.
    if (!isEnabled || !Engine::Time::IsDrawnFrame() || ShouldSkipInRide())
        return;
    // A new bike, or a new grip, is picked up here.
    UpdateTargetIKReference();
    Solve();
}

bool CustomIK::Solve() {
    Engine::GameObject* root = rootBone.Get();
    Engine::GameObject* elbow = elbowBone.Get();
    const Engine::GameObject* end = endBone.Get();
    const Engine::GameObject* target = targetIK.Get();
    const Engine::GameObject* hint = elbowIK.Get();
    if (root == nullptr || elbow == nullptr || end == nullptr || target == nullptr ||
        hint == nullptr)
        return false;
    const Vector3 r = root->transform.Position();
    const Vector3 m = elbow->transform.Position();
    const auto joints = Engine::TwoBoneSolver::Solve(r, m, end->transform.Position(),
                                                     target->transform.Position() + targetOffset,
                                                     hint->transform.Position());
    if (!joints)
        return false;
    // Each bone swings by the least turn that points it at its solved joint, so the twist the
    // clip gave it stays.
    root->transform.SetRotation(Quaternion::FromToRotation(m - r, joints->middle - r) *
                                root->transform.Rotation());
    const Vector3 middle = elbow->transform.Position();
    elbow->transform.SetRotation(
        Quaternion::FromToRotation(end->transform.Position() - middle, joints->end - middle) *
        elbow->transform.Rotation());
    return true;
}
