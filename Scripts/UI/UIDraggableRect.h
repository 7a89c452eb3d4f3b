#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// A drawer sliding between two anchored positions: dragged by the pointer, or toggled by a
// tap on its tab (a press shorter than 0.25 s), gliding to the nearer bound when let go.
class UIDraggableRect : public Engine::Component {
    TAVRIN_COMPONENT(UIDraggableRect, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIDraggableRect>& t);

    Engine::Handle<Engine::RectTransform> rectTransform;
    bool isDragging = false;
    Engine::Vector2 lastMousePos;
    Engine::Vector2 initialOffset;
    float draggingEnded = 0.0f;
    float lastPressed = 0.0f;
    float distMin = 0.0f;
    float distMax = 0.0f;
    int autoScroll = 0;  // 0 none, 1 towards the maximum, 2 towards the minimum
    Engine::Handle<Engine::RectTransform> arrowRect;
    Engine::Vector3 arrowScale{1.0f, 1.0f, 1.0f};
    Engine::Vector2 boundsMin;
    Engine::Vector2 boundsMax;
    Engine::Vector2 multiplier{1.0f, 1.0f};
    bool autoPosition = false;
    float distSnap = 100.0f;

    void OnPressed();
    void OnReleased();
    void ScrollUp();
    void GoToMin();
    void GoToMax();
    void Reset() { GoToMax(); }
    float xDelta() const;
    float yDelta() const;
    bool BoundsInUse() const;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    static float Now();
    void Glide(const Engine::Vector2& target);
};
