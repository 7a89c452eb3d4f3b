#pragma once

#include <string>
#include <string_view>

#include "engine/Engine.h"

class Player;

// Bends one limb of the rider rig (an arm: shoulder, elbow, hand; or a leg: hip, knee, foot) so
// that its end reaches a target on the bike, the grip of the bars or a pedal, with the middle
// joint swung towards a hint object. It runs after every per-frame update, so it corrects
// whatever pose the clips gave this frame. A pose that cannot be solved (a target on the
// shoulder, a bone of no length) stays as the clips gave it.
class CustomIK : public Engine::Component {
    TAVRIN_COMPONENT(CustomIK, Engine::Component)
public:
    enum class Limb { Arms = 0, Legs = 1 };
    enum class GripMode { Hoods = 0, Bars = 1, Drops = 2, Tribars = 3 };

    static void Reflect(Engine::TypeBuilder<CustomIK>& t);

    Engine::Handle<Engine::GameObject> rootBone, elbowBone, endBone;
    Engine::Handle<Engine::GameObject> elbowIK;
    Limb limb = Limb::Arms;
    GripMode gripMode = GripMode::Hoods;
    // The target's path below the rider object; an arm's path is followed by "_" and the
    // grip's name. The override, when set, is the whole path.
    std::string targetIKPath;
    std::string targetIKPathOverride;
    bool isEnabled = true;
    Engine::Vector3 targetOffset;

    std::string currentIKPath;
    Engine::Handle<Engine::GameObject> targetIK;
    float upperArmLen = 0, forearmLen = 0;
    Engine::Handle<Player> player;

    void AssignPlayer();
    void CacheStaticData();
    void UpdateTargetIKReference();
    // The grip held: time-trial riders hold the hoods rather than the bars or the drops.
    GripMode EffectiveGrip() const;
    std::string TargetPath() const;
    static const char* GripName(GripMode grip);

    // Poses the limb towards its target; false when it was left as it was.
    bool Solve();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    bool ShouldSkipInRide() const;
    // Whether `path` is the one TargetPath() gives, without building it.
    bool IsTargetPath(std::string_view path) const;
};
