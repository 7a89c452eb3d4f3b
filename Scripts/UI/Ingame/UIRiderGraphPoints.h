#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/Math/Color.h"
#include "engine/UI/UI.h"

class ElevationProfileGraph;

// The bunches of a running race as dots on an elevation profile: one marker per bunch at its
// front rider's place along the route, the bunch of the watched or own rider drawn larger in
// its own colour. Markers are pooled in bunch order and only hidden when bunches go.
class UIRiderGraphPoints : public Engine::Component {
    TAVRIN_COMPONENT(UIRiderGraphPoints, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRiderGraphPoints>& t);

    static constexpr float UpdateInterval = 0.3f;  // seconds of engine time
    static constexpr float ActiveScale = 2.0f;
    static constexpr float DefaultScale = 1.25f;
    static constexpr const char* DotPath = "Dot";
    static constexpr const char* LinePath = "Line";

    Engine::Handle<ElevationProfileGraph> elevationProfileGraph;
    Engine::TemplateRef pointTemplate;
    float offsetY = 0.0f;
    Engine::Color activeColor{1.0f, 0.8f, 0.0f, 1.0f};
    Engine::Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Handle<Engine::RectTransform> rectTransform;
    std::vector<Engine::Handle<Engine::RectTransform>> points;
    float lastUpdate = 0.0f;

    void OnUnloadGame();
    // Places the markers now, whatever the time since the last placement.
    void PlaceMarkers();

protected:
    void Awake() override;
    void Update() override;

private:
    void GrowPool(std::size_t count);
};
