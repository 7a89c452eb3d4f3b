/*
 * Declares a press timer driven by pointer events; the owner assigns the two callbacks, and either
 * may stay empty.
 */
#pragma once

#include <functional>

#include "engine/Core/Routine.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Hold to confirm: held for holdDuration seconds, it raises onHoldComplete once; a release
// always raises onRelease.
class UIHoldSensitiveButton : public Engine::Component,
                              public Engine::IPointerDownHandler,
                              public Engine::IPointerUpHandler {
    TAVRIN_COMPONENT(UIHoldSensitiveButton, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIHoldSensitiveButton>& t);

    // Optional: without a Button on the object, presses are accepted unconditionally.
    Engine::Handle<Engine::Button> button;
    Engine::RoutineHandle holdRoutine;
    // True from an accepted press until the release, even after the hold has completed.
    bool isHolding = false;
    float holdDuration = 3.0f;
    std::function<void()> onHoldComplete;
    std::function<void()> onRelease;

    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;

protected:
    void Awake() override;

private:
    Engine::Routine Hold();
};
