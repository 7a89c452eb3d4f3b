#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Riders/PedalMode.h"
#include "Scripts/Riders/RiderPose.h"
#include "engine/Engine.h"

namespace Engine {
class Animation;
class Renderer;
struct AnimationState;
}  // namespace Engine
class Player;
class RiderAI;
class RiderController;
class RiderEngine;

// Makes a rider object look like a cyclist riding the way the simulation says: the pedalling
// clip at the rider's cadence, an expression clip for its effort (casual, effort, suffering,
// out of the saddle, sprint, aero tuck, victory salute), unmounting when standing still,
// time-trial poses. It publishes the animation cadence, the pedal phase and the body-bob
// factor the rider's simulation reads. Clips play on the rider's "Character" Animation, whose
// Update samples them; arm IK (LateUpdate of its own components) runs on the sampled pose.
class RiderAnimation : public RiderPose {
    TAVRIN_COMPONENT(RiderAnimation, RiderPose)
public:
    static void Reflect(Engine::TypeBuilder<RiderAnimation>& t);

    static constexpr float maxSprintCadence = 85;
    static constexpr const char* NeckPath =
        "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/spine01/neck01";
    static constexpr const char* LeftArmContainerPath =
        "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/spine01/"
        "clavicle.L/shoulder01.L/LeftArmContainer";
    static constexpr const char* RightArmContainerPath =
        "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/spine01/"
        "clavicle.R/shoulder01.R/RightArmContainer";
    std::string characterLod1Path = "Character/Rider";
    std::string characterLod2Path = "Character/CharacterLOD2/Rider";
    std::string characterLod3Path = "Character/CharacterLOD3/Rider";

    Engine::Handle<Engine::Animation> animation;
    Engine::Handle<RiderController> rcontroller;
    Engine::Handle<RiderEngine> engine;
    Engine::Handle<Player> player;
    Engine::Handle<RiderAI> riderAI;
    Engine::Handle<Engine::Renderer> lodStage1Renderer, lodStage2Renderer, lodStage3Renderer;
    Engine::Handle<Engine::GameObject> entropyPoint;
    Engine::Handle<Engine::Animation> entropyPointAnim;
    // The arm IK components, found once and switched by the salute; any component type with
    // an `enabled` switch serves.
    Engine::Handle<Engine::Component> leftArmIK, rightArmIK;
    Engine::Handle<Engine::GameObject> leftArmContainerIK, rightArmContainerIK;

    bool inTTBars = false;
    float cadence = 0;  // revolutions per second
    PedalMode pedalMode = PedalMode::Casual;
    bool pedalOnSpot = false;
    bool doNotUpdateExpression = false;
    float effortScoreTest = 0;
    bool InTTBarsOverride = false;
    float stopMovingTime = 0;
    bool isMoving = true;
    bool neverMoved = true;
    bool unmounting = false;
    bool mounting = false;
    std::string lastExpClip;
    PedalMode lastPedalMode = PedalMode::None;
    std::string pedalExpression;
    float cadenceMult = 1;
    float lastExpressionUpdate = -1000, lastOosUpdate = -1000, lastOos = -1000;
    float gradAngle = 0;
    float expressionUpdateRate = 0.6f;
    float descentAeroSpeedMph = 25;
    float descentAeroGrad = -3;
    float oosRate = 6;
    bool celebratedVictory = false;
    float lastInTTBarsTime = -1000;
    Engine::Handle<Engine::GameObject> neck;

    // The controller's cadence (0 without one) times cadenceMult, capped at 85 rpm in a sprint;
    // 0 for a cadence that is not a finite number.
    float AnimationCadence() const override;
    static float AnimationCadenceOf(float controllerCadence, float cadenceMult, PedalMode mode);
    float PedalDelta() const { return pedalDelta; }
    float EffortMotionDelta() const { return effortMotionDelta; }
    // The bob as a share of its own mean over the stroke: what the rider's pace is multiplied
    // by, so the body surges with each stroke but covers the same ground whether or not a
    // camera shows it.
    float EffortMotionSpeedFactor() const override { return effortMotionSpeedFactor; }
    // 1 - 0.12 (1 - (1 - b) (w / 7) s): two strokes a revolution, less at speed; 1 for inputs
    // that are not finite.
    static float EffortMotionOf(float pedalDelta, float speedMs, float wpkg);
    // Its mean over a whole stroke (the stroke term averages a half).
    static float EffortMotionMean(float speedMs, float wpkg);
    bool InTTBars() const override { return inTTBars || InTTBarsOverride; }
    PedalMode PosePedalMode() const override { return pedalMode; }
    void ShowPedalMode(PedalMode mode) override { pedalMode = mode; }
    // Any of the three body renderers is visible to a camera (frustum and level of detail, the
    // same headless and in the window).
    bool IsIKActive() const;

    std::string GetPedalExpression();
    static const char* GetDefaultPedalExpression(PedalMode mode);
    void ResetPedalExpression() { lastPedalMode = PedalMode::None; }

    // What the pedal mode is chosen from, and the mode's memory between choices.
    struct EffortInputs {
        float netWpkg = 0, ftp = 0, tank = 1, wpkgTo = 0, gradAngle = 0, speedMph = 0;
        float avgWatts10s = 0, weightKg = 0, avgGrad5s = 0, punchy = 0, climb = 0;
        bool winner = false, attacking = false, rolledOut = false, onTribars = false;
    };
    struct EffortChoice {
        PedalMode mode = PedalMode::Casual;
        float cadenceMult = 1;
        float effortScore = 0;
    };
    // Effort score: net w/kg over FTP x (0.5 + 0.5 tank); 0 when that is not a finite number
    // (an FTP of 0).
    static float EffortScore(float netWpkg, float ftp, float tank);
    // One expression update at time `now`; moves lastOos/lastOosUpdate as standing requires.
    EffortChoice ChooseMode(const EffortInputs& in, float now);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void TakeComponents();
    void SetUpClips();
    void UpdateDeltas();
    void UpdateExpression();
    void UpdateIKSwitch();
    void UpdateClips();
    void UpdateTimeTrialPose(float pedalRate, float pedalPhase);
    EffortInputs GatherEffort() const;
    bool Moving() const;
    Engine::AnimationState* State(std::string_view name) const;
    const std::vector<std::string>* ExpressionsFor(PedalMode mode) const;

    float pedalDelta = 0;
    float effortMotionDelta = 1;
    float effortMotionSpeedFactor = 1;
    bool started = false;
};
