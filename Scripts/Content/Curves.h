#pragma once

#include <vector>

#include "engine/Curves/CurveCodecs.h"
#include "engine/Engine.h"

namespace Kelm {

// The game's tuning curves and colour gradients. Their shapes are scene data (the template
// "TuningCurves"); what is fixed in code is which curve is read where and what its output
// means. A second copy removes itself.
class Curves : public Engine::Component {
    TAVRIN_COMPONENT(Curves, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Curves>& t);
    static Curves* Instance() { return instance.Get(); }

    Engine::AnimationCurve curve;
    Engine::AnimationCurve descentCoeffCurve;
    Engine::AnimationCurve riderFtpTradeValueCurve;
    Engine::AnimationCurve gravityCoeffCurve;
    Engine::AnimationCurve fatigueCurve;
    Engine::AnimationCurve windPenaltyCurve;
    Engine::AnimationCurve heliCamPanCurve;
    Engine::AnimationCurve orderBreakingCurve;
    Engine::AnimationCurve draftPercentCurve;
    Engine::AnimationCurve ageRecoveryCurve;
    Engine::AnimationCurve distanceToGoEffortCurve;
    Engine::AnimationCurve distanceToGoEffortCurveTT;
    Engine::AnimationCurve anaerobicThresholdCurve;
    Engine::AnimationCurve kitItemCurve;
    Engine::AnimationCurve skinsuitAeroCurve;
    Engine::AnimationCurve newRiderFTPCurve;
    Engine::AnimationCurve entropyWheelCurve;
    Engine::AnimationCurve resistanceCurve;
    Engine::AnimationCurve powerometerCurve;
    Engine::AnimationCurve cameraFarCurve;
    Engine::AnimationCurve legsOnTheDayCurve;
    Engine::AnimationCurve sponsorCurve;
    Engine::AnimationCurve carriedMomentumCurve;
    Engine::AnimationCurve sensitivityCurve;
    Engine::Gradient fatigueGradient;
    Engine::Gradient effortGradient;
    Engine::Gradient greenRedGradient;
    Engine::Gradient complianceGradient;
    Engine::Gradient difficultyGradient;

    // The input at which an increasing curve reaches the target, by bisection between its
    // first and last key times to a millionth of that span; never fails (a target outside the
    // curve's values gives an end of the span).
    static float FindTimeForValue(const Engine::AnimationCurve& curve, float targetValue);

    // A curve key as plain data, for exchanging a curve.
    struct SerializableKeyframe {
        float time = 0, value = 0, inTangent = 0, outTangent = 0, inWeight = 0, outWeight = 0;
        Engine::WeightedMode weightedMode = Engine::WeightedMode::None;

        SerializableKeyframe() = default;
        explicit SerializableKeyframe(const Engine::Keyframe& key);
        Engine::Keyframe ToKeyframe() const;
    };

    struct SerializableAnimationCurve {
        std::vector<SerializableKeyframe> keys;
        Engine::WrapMode preWrapMode = Engine::WrapMode::ClampForever;
        Engine::WrapMode postWrapMode = Engine::WrapMode::ClampForever;

        SerializableAnimationCurve() = default;
        explicit SerializableAnimationCurve(const Engine::AnimationCurve& curve);
        Engine::AnimationCurve ToAnimationCurve() const;
    };

protected:
    void Awake() override;

private:
    static inline Engine::Handle<Curves> instance;
};

}  // namespace Kelm
