#pragma once

#include "engine/Core/SharedSnapshot.h"

#include <atomic>
#include <memory>

#include "engine/Curves/AnimationCurve.h"

namespace Kelm {

// A rider's zone curve, shared between the main thread and the session's worker thread: a
// rebuild publishes a complete new curve, so a reader sees the old one or the new one, never
// a partly built one. Copies share the curve they were made from.
class ZoneCurve {
public:
    ZoneCurve() = default;
    ZoneCurve(const ZoneCurve& other) : curve(other.curve.load()) {}
    ZoneCurve& operator=(const ZoneCurve& other) {
        curve.store(other.curve.load());
        return *this;
    }

    // Null until the first build.
    std::shared_ptr<const Engine::AnimationCurve> Get() const { return curve.load(); }
    void Publish(Engine::AnimationCurve built) {
        curve.store(std::make_shared<const Engine::AnimationCurve>(std::move(built)));
    }
    bool Built() const { return curve.load() != nullptr; }

private:
    Engine::SharedSnapshot<const Engine::AnimationCurve> curve;
};

}  // namespace Kelm
