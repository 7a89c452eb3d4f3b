/*
 * Each Update stores the current rate in fps and adds to a running window; once the window is
 * full, its frames divided by its seconds become fps3s, such as 180 / 3 = 60.
 */
#include "Scripts/Core/FPSManager.h"

#include <cmath>

void FPSManager::Reflect(Engine::TypeBuilder<FPSManager>& t) {
    t.Field("updateInterval", &FPSManager::updateInterval);
}

void FPSManager::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

float FPSManager::RateOf(float frameTime) {
    const float rate = 1.0f / frameTime;
    return std::isfinite(rate) ? rate : 30.0f;
}

float FPSManager::CalculateFPS() const {
    return RateOf(Engine::Time::DeltaTime());
}

void FPSManager::Update() {
    fps = CalculateFPS();
    timeAccumulator += Engine::Time::DeltaTime();
    ++frameCount;
    // The second test prevents a division by zero when updateInterval is 0 or less.
    if (timeAccumulator >= updateInterval && timeAccumulator > 0.0f) {
        fps3s = static_cast<float>(frameCount) / timeAccumulator;
        timeAccumulator = 0.0f;
        frameCount = 0;
    }
}

TAVRIN_REGISTER_COMPONENT(FPSManager);
