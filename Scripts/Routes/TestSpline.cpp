/*
 * On start, logs the chosen spline's point at testInterpolate and the TF it gives for testDist.
 * Without a spline it logs nothing, and changing the fields after the start has no effect.
 */
#include "Scripts/Routes/TestSpline.h"

void TestSpline::Reflect(Engine::TypeBuilder<TestSpline>& t) {
    t.Field("spline", &TestSpline::spline)
        .Field("testInterpolate", &TestSpline::testInterpolate)
        .Field("testDist", &TestSpline::testDist);
}

void TestSpline::Start() {
    const GameSpline* target = spline.Get();
    if (target == nullptr)
        return;
    const Engine::Spline& s = target->GetSpline();
    // In the spline's own space.
    const Engine::Vector3 local =
        target->transform->InverseTransformPoint(s.PositionAtTF(testInterpolate));
    Engine::Log::Info("{}, {}, {}", local.x, local.y, local.z);
    Engine::Log::Info("{}", s.DistanceToTF(testDist));
}

TAVRIN_REGISTER_COMPONENT(TestSpline);
