#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/PointsResult.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/World/MiniClassificationType.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class UIList;
namespace Kelm {
class Session;
}

// The small panel that, while the active rider nears a sprint or mountains line, shows the
// points already given at that line and the distance still to go to it.
class UIMiniClassificationMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIMiniClassificationMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMiniClassificationMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIMiniClassificationMenu& panel);
    static UIMiniClassificationMenu* Instance() { return instance.Get(); }

    static constexpr const char* ListPath = "Classement";
    static constexpr const char* DistancePath = "Distance";
    static constexpr const char* LabelPath = "Label";
    static constexpr const char* JerseyPath = "JerseyIcon";
    static constexpr const char* PolkaPath = "JerseyIcon/Polka";

    Kelm::MiniClassificationType type = Kelm::MiniClassificationType::None;
    // Held weakly: the panel never keeps an ended ride alive.
    std::weak_ptr<Kelm::Session> session;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<UIList> uiList;
    Kelm::MiniClassificationType lastType = Kelm::MiniClassificationType::None;
    Engine::Handle<Engine::Text> distLabel;

    float DistanceToPoint() const { return distanceToPoint; }
    void SetDistanceToPoint(float distance) { distanceToPoint = distance; }

    std::string ClassificationName() const;
    Engine::Color ClassificationColor() const;
    bool IsVisible() const;
    // The points rows of the panel's line, in the order riders crossed it; none for no line.
    const std::vector<Kelm::PointsResult>* Results() const;

    void UpdateType();
    void Classify(Kelm::MiniClassificationType changed);
    void Reset();

protected:
    void Awake() override;
    void Update() override;

private:
    static inline Engine::Handle<UIMiniClassificationMenu> instance;
    float distanceToPoint = 0.0f;

    void LookUp();
    void UpdateLabel();
    void UpdateList();
};
