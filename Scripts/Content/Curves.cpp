/*
 * Publishes a set of tuning curves and gradients through reflection and gives static helpers that
 * work on whatever curve they are handed. Reflect ties names to members, and Awake claims the
 * shared instance that Instance hands to readers such as Finances. FindTimeForValue runs a curve
 * backwards, from value to time. The Serializable types carry a curve to plain data and back, keys
 * and wrap modes included.
 */
#include "Scripts/Content/Curves.h"

#include <cmath>

namespace Kelm {

void Curves::Reflect(Engine::TypeBuilder<Curves>& t) {
    t.Field("curve", &Curves::curve)
        .Field("descentCoeffCurve", &Curves::descentCoeffCurve)
        .Field("riderFtpTradeValueCurve", &Curves::riderFtpTradeValueCurve)
        .Field("gravityCoeffCurve", &Curves::gravityCoeffCurve)
        .Field("fatigueCurve", &Curves::fatigueCurve)
        .Field("windPenaltyCurve", &Curves::windPenaltyCurve)
        .Field("heliCamPanCurve", &Curves::heliCamPanCurve)
        .Field("orderBreakingCurve", &Curves::orderBreakingCurve)
        .Field("draftPercentCurve", &Curves::draftPercentCurve)
        .Field("ageRecoveryCurve", &Curves::ageRecoveryCurve)
        .Field("distanceToGoEffortCurve", &Curves::distanceToGoEffortCurve)
        .Field("distanceToGoEffortCurveTT", &Curves::distanceToGoEffortCurveTT)
        .Field("anaerobicThresholdCurve", &Curves::anaerobicThresholdCurve)
        .Field("kitItemCurve", &Curves::kitItemCurve)
        .Field("skinsuitAeroCurve", &Curves::skinsuitAeroCurve)
        .Field("newRiderFTPCurve", &Curves::newRiderFTPCurve)
        .Field("entropyWheelCurve", &Curves::entropyWheelCurve)
        .Field("resistanceCurve", &Curves::resistanceCurve)
        .Field("powerometerCurve", &Curves::powerometerCurve)
        .Field("cameraFarCurve", &Curves::cameraFarCurve)
        .Field("legsOnTheDayCurve", &Curves::legsOnTheDayCurve)
        .Field("sponsorCurve", &Curves::sponsorCurve)
        .Field("carriedMomentumCurve", &Curves::carriedMomentumCurve)
        .Field("sensitivityCurve", &Curves::sensitivityCurve)
        .Field("fatigueGradient", &Curves::fatigueGradient)
        .Field("effortGradient", &Curves::effortGradient)
        .Field("greenRedGradient", &Curves::greenRedGradient)
        .Field("complianceGradient", &Curves::complianceGradient)
        .Field("difficultyGradient", &Curves::difficultyGradient);
}

void Curves::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

float Curves::FindTimeForValue(const Engine::AnimationCurve& curve, float targetValue) {
    // An empty curve has no first or last key to read, so it is answered with 0 before any
    // indexing.
    if (curve.length() == 0)
        return 0.0f;
    // With a single key both ends are equal, the precision is 0, and the first pass returns that
    // key's time.
    float lo = curve[0].time;
    float hi = curve[curve.length() - 1].time;
    // The bracket is halved to a millionth of the curve's span (about 20 steps): a stop on
    // the value alone ends early where the curve is flat, and a rider's threshold power then
    // reads as a zone well below 4.
    const float precision = (hi - lo) * 1e-6f;
    for (;;) {
        float mid = (lo + hi) / 2.0f;
        // Once lo and hi are neighbouring floats, mid equals one of them and halving no longer
        // narrows the bracket. Between 1000 and 1001 the precision is 0.000001, finer than float
        // spacing there, so only the mid tests end the loop.
        if (hi - lo <= precision || mid == lo || mid == hi)
            return mid;
        float v = curve.Evaluate(mid);
        if (v == targetValue)
            return mid;
        // Keeping the half that holds the target relies on a rising curve. On a straight line from
        // 0 to 8 with target 2, mid 4 is too high, hi becomes 4, and the next mid, 2, matches.
        if (v < targetValue) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
}

Curves::SerializableKeyframe::SerializableKeyframe(const Engine::Keyframe& key)
    : time(key.time),
      value(key.value),
      inTangent(key.inTangent),
      outTangent(key.outTangent),
      inWeight(key.inWeight),
      outWeight(key.outWeight),
      weightedMode(key.weightedMode) {}

Engine::Keyframe Curves::SerializableKeyframe::ToKeyframe() const {
    Engine::Keyframe key(time, value, inTangent, outTangent, inWeight, outWeight);
    // The constructor call above takes no weighted mode, so it is set separately or the round trip
    // would lose it.
    key.weightedMode = weightedMode;
    return key;
}

Curves::SerializableAnimationCurve::SerializableAnimationCurve(const Engine::AnimationCurve& curve)
    : preWrapMode(curve.preWrapMode), postWrapMode(curve.postWrapMode) {
    for (int i = 0; i < curve.length(); ++i)
        keys.emplace_back(curve[i]);
}

Engine::AnimationCurve Curves::SerializableAnimationCurve::ToAnimationCurve() const {
    std::vector<Engine::Keyframe> made;
    made.reserve(keys.size());
    for (const SerializableKeyframe& key : keys)
        made.push_back(key.ToKeyframe());
    Engine::AnimationCurve curve(made);
    // Wrap modes belong to the curve rather than to its keys, so they are restored after it is
    // built.
    curve.preWrapMode = preWrapMode;
    curve.postWrapMode = postWrapMode;
    return curve;
}

TAVRIN_REGISTER_COMPONENT(Curves);

}  // namespace Kelm
