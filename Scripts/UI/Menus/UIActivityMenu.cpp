/*
 * Fills the ride summary from an Activity and leads the player on from it. ShowActivity stores the
 * ride, a continuation and a fallback menu, then asks the start screen for the menu.
 * OnShowMenuActivity writes the figures from that stored ride, and DrawMiniMap takes the route
 * line and map picture from it. GoBackTap leaves through the continuation if there is one,
 * otherwise through the fallback menu. The flag left is cleared on showing and set on leaving.
 */
#include "Scripts/UI/Menus/UIActivityMenu.h"

#include <cmath>

#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

TAVRIN_REGISTER_COMPONENT(UIActivityMenu);
TAVRIN_SCREEN_CONTRACT(UIActivityMenu);

namespace {

constexpr const char* MetricChildren[] = {"MetricTime",  "MetricDistance", "MetricElev",
                                          "MetricSpeed", "MetricHr",       "MetricCadence"};
constexpr const char* PowerChildren[] = {"Avg", "Nrm", "Avg20", "Avg5", "Max"};

// Flooring first leaves the format no fraction to round: 149.7 becomes 149.
std::string Floored(float value) {
    return Engine::NumberFormat::Format(std::floor(value), "N0");
}

}  // namespace

void UIActivityMenu::Reflect(Engine::TypeBuilder<UIActivityMenu>& t) {
    t.Field("resolution", &UIActivityMenu::resolution)
        .Message("OnShowMenuActivity", &UIActivityMenu::OnShowMenuActivity)
        .Message("GoBackTap", &UIActivityMenu::GoBackTap);
}

std::vector<ScreenPath> UIActivityMenu::RequiredPaths(const UIActivityMenu&) {
    std::vector<ScreenPath> paths{Requires<Engine::Text>(TitlePath),
                                  Requires<Engine::RawImage>(MapPath),
                                  Requires<Engine::UILineRenderer>(LinePath)};
    // These children must stay in step with the paths OnShowMenuActivity writes, because SetText
    // passes over a missing one without a word. MetricsPath and PowerPath already end in a slash.
    for (const char* metric : MetricChildren)
        paths.push_back(Requires<Engine::Text>(std::string(MetricsPath) + metric + "/Value"));
    for (const char* power : PowerChildren)
        paths.push_back(Requires<Engine::Text>(std::string(PowerPath) + power + "/Value"));
    return paths;
}

void UIActivityMenu::TakeLinks() {
    if (!vendor) {
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    }
    // The start screen is the GameUI on the root of this object's own hierarchy, while ui below is
    // the global instance.
    if (!startUI) {
        Engine::GameObject& root = *gameObject->transform.Root().gameObject;
        startUI = root.GetComponent<GameUI>();
    }
    if (!ui) {
        if (GameUI* main = GameUI::Instance())
            ui = main->SelfAs<GameUI>();
    }
}

void UIActivityMenu::ShowActivity(std::shared_ptr<Kelm::Activity> shown, std::function<void()> then,
                                  std::string menuAfter) {
    TakeLinks();
    // The ride and what follows it are stored before ShowMenu, since OnShowMenuActivity reads the
    // ride from the field.
    activity = std::move(shown);
    onContinue = std::move(then);
    returnMenu = std::move(menuAfter);
    left = false;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName, true);
    else
        Engine::Log::Warning("The ride summary has no start screen to show on");
}

std::string UIActivityMenu::Watts(float power) {
    // NaN, infinity and negative power all read "0w", which also keeps NaN out of the integer cast
    // below. 249.9 reads "249w".
    if (!std::isfinite(power) || power < 0.0f)
        power = 0.0f;
    return std::to_string(static_cast<long long>(std::floor(power))) + "w";
}

void UIActivityMenu::SetText(const std::string& path, const std::string& value) {
    if (Engine::Transform* found = gameObject->transform.Find(path)) {
        if (Engine::Text* text = found->gameObject->GetComponent<Engine::Text>().Get())
            text->text = value;
    }
}

void UIActivityMenu::OnShowMenuActivity() {
    left = false;
    const Kelm::Activity* ride = activity.get();
    // Without a ride the texts keep what they last held.
    if (ride == nullptr)
        return;
    // Distance, climbing and speed are scaled by the world's meter factor before formatting;
    // times, heart rate, cadence and power are not.
    const float meters = World::WorldMeterFactor;
    const std::string m = MetricsPath;
    SetText(TitlePath, ride->name);
    SetText(m + "MetricTime/Value", Vendor::GetTimeString(ride->duration));
    SetText(m + "MetricDistance/Value", Vendor::GetDistanceString(ride->distance * meters));
    SetText(m + "MetricElev/Value", Vendor::GetDistanceStringGranular(ride->ElevationM() * meters));
    SetText(m + "MetricSpeed/Value", Vendor::GetSpeedString(ride->AvgSpeedKmph() * meters));
    SetText(m + "MetricHr/Value", Floored(ride->AvgHeartRate()) + "bpm");
    SetText(m + "MetricCadence/Value", Floored(ride->AvgCadence()) + "rpm");
    const std::string p = PowerPath;
    SetText(p + "Avg/Value", Watts(ride->AvgPower()));
    SetText(p + "Nrm/Value", Watts(ride->NrmPower()));
    // 1200 and 300 are the twenty and five minutes of the child names in seconds.
    SetText(p + "Avg20/Value", Watts(ride->GetPowerWithin(1200)));
    SetText(p + "Avg5/Value", Watts(ride->GetPowerWithin(300)));
    SetText(p + "Max/Value", Watts(ride->MaxPower()));
}

std::vector<Engine::Vector2> UIActivityMenu::MiniMapPoints(const Kelm::Activity& ride, float step) {
    // A step below one sample would take samples twice; a broken one takes every sample.
    const std::size_t stride =
        std::isfinite(step) && step > 1.0f ? static_cast<std::size_t>(step) : 1;
    std::vector<Engine::Vector2> points;
    const auto& samples = ride.ActivityWaypoints;
    // Room for every point taken: 10 samples at stride 3 use indexes 0, 3, 6 and 9, and 10 / 3 + 1
    // is 4. The stride is at least 1, without which the loop would not end. The last sample is
    // left out unless the stride lands on it.
    points.reserve(samples.size() / stride + 1);
    for (std::size_t i = 0; i < samples.size(); i += stride)
        points.emplace_back(samples[i].position.z, samples[i].position.x);
    return points;
}

void UIActivityMenu::DrawMiniMap() {
    TakeLinks();
    const Kelm::Activity* ride = activity.get();
    Engine::Transform* mapObject = gameObject->transform.Find(MapPath);
    Engine::Transform* lineObject = gameObject->transform.Find(LinePath);
    if (ride == nullptr || mapObject == nullptr || lineObject == nullptr)
        return;
    Engine::RawImage* map = mapObject->gameObject->GetComponent<Engine::RawImage>().Get();
    Engine::UILineRenderer* line =
        lineObject->gameObject->GetComponent<Engine::UILineRenderer>().Get();
    if (line != nullptr) {
        line->points = MiniMapPoints(*ride, resolution);
        const auto* mapRect = mapObject->gameObject->GetComponent<Engine::RectTransform>().Get();
        // The points stay in world units and the line object is scaled to fit: a map 510 wide
        // gives 510 / 5100 = 0.1, so 1000 world units span 100 on the picture. Changing the map's
        // width later needs another call.
        const float scale = mapRect ? mapRect->Width() / MinimapWorldWidth : 1.0f;
        lineObject->SetLocalScale(Engine::Vector3(scale, scale, scale));
    }
    if (map != nullptr) {
        Vendor* store = vendor.Get();
        std::shared_ptr<TextureAsset> picture =
            store
                ? store->GetAndPool<TextureAsset>(MinimapPrefix + ride->sceneId, MinimapGroup, true)
                : nullptr;
        // Assigned even when null, so the map of an earlier ride does not stay behind this one's
        // line.
        map->texture = picture ? picture->texture : nullptr;
    }
}

void UIActivityMenu::GoBackTap() {
    if (left)
        return;
    // Set before anything is called, so a second tap arriving while the continuation runs is
    // already refused.
    left = true;
    if (onContinue) {
        // Kept: the same continuation serves if the summary is shown again without a new ride.
        std::function<void()> then = onContinue;
        // Running a copy lets the continuation call ShowActivity, which assigns onContinue,
        // without replacing the function being executed.
        then();
        return;
    }
    TakeLinks();
    if (GameUI* main = ui.Get())
        main->Click();
    if (GameUI* start = startUI.Get(); start != nullptr && !returnMenu.empty())
        start->ShowMenu(returnMenu, true);
}
