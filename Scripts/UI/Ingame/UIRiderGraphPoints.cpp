/*
 * Keeps a pool of markers in step with the session's bunches, marker i standing for bunch i.
 * Update limits the pace and PlaceMarkers does the work: it grows the pool, hides surplus markers,
 * then colours, scales and positions the rest. OnUnloadGame destroys the markers and empties the
 * pool, and the next placement builds it again from the template.
 */
#include "Scripts/UI/Ingame/UIRiderGraphPoints.h"

#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Spline/SplineFollower.h"

TAVRIN_REGISTER_COMPONENT(UIRiderGraphPoints);

namespace {

// A marker without the named part, or a part without an Image, is skipped silently.
void Tint(Engine::Transform& marker, const char* path, const Engine::Color& colour) {
    if (Engine::Transform* part = marker.Find(path)) {
        if (Engine::Image* image = part->gameObject->GetComponent<Engine::Image>().Get())
            image->color = colour;
    }
}

// 0 at the route's start, 1 at its finish; 0 for a rider not on a spline.
float RoutePosition(const Player& rider) {
    const RiderController* controller = rider.riderController.Get();
    const Engine::SplineFollower* mouse = controller ? controller->MouseController() : nullptr;
    return mouse ? mouse->TF() : 0.0f;
}

}  // namespace

void UIRiderGraphPoints::Reflect(Engine::TypeBuilder<UIRiderGraphPoints>& t) {
    t.Field("elevationProfileGraph", &UIRiderGraphPoints::elevationProfileGraph)
        .Field("pointTemplate", &UIRiderGraphPoints::pointTemplate)
        .Field("offsetY", &UIRiderGraphPoints::offsetY)
        .Field("activeColor", &UIRiderGraphPoints::activeColor)
        .Field("defaultColor", &UIRiderGraphPoints::defaultColor)
        .Message("OnUnloadGame", &UIRiderGraphPoints::OnUnloadGame);
}

void UIRiderGraphPoints::Awake() {
    rectTransform = gameObject->GetComponent<Engine::RectTransform>();
    if (pointTemplate.Empty())
        Engine::Log::Error("UIRiderGraphPoints {}: assign the marker template (pointTemplate)",
                           transform->Path());
}

void UIRiderGraphPoints::Update() {
    const float now = static_cast<float>(Engine::Time::TimeSinceStart());
    // PlaceMarkers stamps lastUpdate itself, and only when it runs to its end. While there is no
    // session or graph the wait is therefore not restarted, and the next frame tries again.
    if (now - lastUpdate < UpdateInterval)
        return;
    PlaceMarkers();
}

// The pool only grows here. The first failed copy ends the loop, which would otherwise never
// finish; the pool is then shorter than count and the bunches past its end get no marker.
void UIRiderGraphPoints::GrowPool(std::size_t count) {
    while (points.size() < count) {
        Engine::Handle<Engine::GameObject> made = pointTemplate.Instantiate(transform);
        Engine::Handle<Engine::RectTransform> marker =
            made ? made->GetComponent<Engine::RectTransform>() : nullptr;
        if (!marker) {
            // A copy without a RectTransform cannot be positioned, so it is destroyed rather than
            // left under this transform.
            if (made)
                gameObject->Owner().Destroy(*made);
            return;
        }
        points.push_back(marker);
    }
}

void UIRiderGraphPoints::PlaceMarkers() {
    const World* world = World::Instance();
    const ElevationProfileGraph* graph = elevationProfileGraph.Get();
    if (world == nullptr || !world->session || graph == nullptr || !graph->spline ||
        !world->InGame())
        return;
    const float now = static_cast<float>(Engine::Time::TimeSinceStart());
    const std::shared_ptr<const Kelm::Session::BunchList> bunches = world->session->Bunches();
    const std::size_t count = bunches ? bunches->size() : 0;
    GrowPool(count);
    const float width = rectTransform ? rectTransform->Width() : 0.0f;
    // The loop runs over the pool, not the bunches, so that leftovers get hidden: with 5 markers
    // and 3 bunches, markers 3 and 4 find no bunch and are switched off. A bunch without riders is
    // treated the same way.
    for (std::size_t i = 0; i < points.size(); ++i) {
        Engine::RectTransform* marker = points[i].Get();
        if (marker == nullptr)
            continue;
        const Kelm::Bunch* bunch = i < count ? (*bunches)[i].get() : nullptr;
        const Player* front =
            bunch != nullptr && !bunch->players.empty() ? bunch->players.front().Get() : nullptr;
        marker->gameObject->SetActive(front != nullptr);
        if (front == nullptr)
            continue;
        const bool watched = bunch->ContainsActivePlayer() || bunch->ContainsMyPlayer();
        const Engine::Color& colour = watched ? activeColor : defaultColor;
        Tint(*marker->transform, DotPath, colour);
        Tint(*marker->transform, LinePath, colour);
        const float scale = watched ? ActiveScale : DefaultScale;
        marker->transform->SetLocalScale(Engine::Vector3(scale, scale, scale));
        float t = RoutePosition(*front);
        // On a reversed graph the place is mirrored before both uses, so x and height stay
        // together: t = 0.25 becomes 0.75, which at a width of 400 puts the marker at x = 300.
        if (graph->isReverse)
            t = 1.0f - t;
        marker->anchoredPosition = Engine::Vector2(t * width, graph->GetGraphYAt(t) + offsetY);
    }
    lastUpdate = now;
}

void UIRiderGraphPoints::OnUnloadGame() {
    for (const Engine::Handle<Engine::RectTransform>& marker : points) {
        if (Engine::RectTransform* m = marker.Get())
            gameObject->Owner().Destroy(*m->gameObject);
    }
    // Dead handles left in the list would still count towards its size, and GrowPool would then
    // make no replacements.
    points.clear();
}
