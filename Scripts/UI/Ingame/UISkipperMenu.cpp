#include "Scripts/UI/Ingame/UISkipperMenu.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameSlider.h"
#include "Scripts/UI/UIDraggableRect.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Spline/SplineFollower.h"

TAVRIN_REGISTER_COMPONENT(UISkipperMenu);
TAVRIN_SCREEN_CONTRACT(UISkipperMenu);

namespace {
template <typename T>
Engine::Handle<T> PartOf(Engine::GameObject& root, const char* path) {
    Engine::Transform* found = root.transform.Find(path);
    return found ? found->gameObject->GetComponent<T>() : Engine::Handle<T>();
}

Kelm::Session* CurrentSession() {
    const World* w = World::Instance();
    return w ? w->session.get() : nullptr;
}

std::string Shown(float worldKm) {
    return Vendor::GetDistanceString(worldKm * World::WorldMeterFactor * 1000.0f, Unit::Auto);
}
}  // namespace

void UISkipperMenu::Reflect(Engine::TypeBuilder<UISkipperMenu>& t) {
    t.Message("OnShowMenuSkipper", &UISkipperMenu::OnShowMenuSkipper)
        .Message("OnSliderChanged", &UISkipperMenu::OnSliderChanged)
        .Message("CloseTap", &UISkipperMenu::CloseTap)
        .Message("DoSkipTap", &UISkipperMenu::DoSkipTap);
}

std::vector<ScreenPath> UISkipperMenu::RequiredPaths(const UISkipperMenu&) {
    return {Requires<Engine::Text>("Panel/DistanceLabel"),
            Requires<Engine::Text>("Panel/MidLabel"),
            Requires<Engine::Text>("Panel/MaxLabel"),
            Requires<ElevationProfileGraph>("Panel/ElevationGraph"),
            Requires<Engine::RectTransform>("Panel/ElevationGraph/Progress"),
            Requires<Engine::Slider>(SliderPath),
            Requires<Engine::Button>(SkipButtonPath)};
}

void UISkipperMenu::Start() {
    LookUp();
}

void UISkipperMenu::LookUp() {
    if (!ui) {
        if (GameUI* g = GameUI::Instance())
            ui = g->SelfAs<GameUI>();
    }
    if (slider)
        return;
    Engine::GameObject& root = *gameObject;
    distanceLabel = PartOf<Engine::Text>(root, "Panel/DistanceLabel");
    midLabel = PartOf<Engine::Text>(root, "Panel/MidLabel");
    maxLabel = PartOf<Engine::Text>(root, "Panel/MaxLabel");
    elevationGraph = PartOf<ElevationProfileGraph>(root, "Panel/ElevationGraph");
    graphRect = PartOf<Engine::RectTransform>(root, "Panel/ElevationGraph");
    progressRect = PartOf<Engine::RectTransform>(root, "Panel/ElevationGraph/Progress");
    slider = PartOf<Engine::Slider>(root, SliderPath);
    if (Engine::Slider* s = slider.Get()) {
        Engine::Handle<UISkipperMenu> self = SelfAs<UISkipperMenu>();
        s->onValueChanged.AddListener([self](float) {
            if (UISkipperMenu* menu = self.Get())
                menu->OnSliderChanged();
        });
    }
}

float UISkipperMenu::SliderValue() const {
    const Engine::Slider* s = slider.Get();
    return s ? s->value : 0.0f;
}

float UISkipperMenu::TotalDistanceKM() const {
    const Kelm::Session* session = CurrentSession();
    const GameSpline* spline = session ? session->spline.Get() : nullptr;
    return spline ? spline->GetSpline().Length() / 1000.0f : 0.0f;
}

float UISkipperMenu::DistanceSliderKM() const {
    return TotalDistanceKM() * SliderValue();
}

float UISkipperMenu::DistanceToGoSliderKM() const {
    return TotalDistanceKM() - DistanceSliderKM();
}

float UISkipperMenu::FrontDistRiddenKM() const {
    const Kelm::Session* session = CurrentSession();
    const Engine::Handle<Player> front = session ? session->FrontPlayer() : nullptr;
    const Player* p = front.Get();
    const RiderController* rider = p ? p->riderController.Get() : nullptr;
    const Engine::SplineFollower* mouse = rider ? rider->MouseController() : nullptr;
    return mouse ? mouse->Distance() / 1000.0f : 0.0f;
}

void UISkipperMenu::OnShowMenuSkipper() {
    LookUp();
    Kelm::Session* session = CurrentSession();
    if (session == nullptr)
        return;
    if (ElevationProfileGraph* graph = elevationGraph.Get())
        graph->SetSpline(session->spline, false, false);
    const float total = TotalDistanceKM();
    if (Engine::Slider* s = slider.Get())
        s->SetValueWithoutNotify(total > 0 ? FrontDistRiddenKM() / total : 0.0f);
    UpdateLabels();
}

void UISkipperMenu::OnSliderChanged() {
    if (CurrentSession() != nullptr)
        UpdateLabels();
}

void UISkipperMenu::UpdateLabels() {
    const float total = TotalDistanceKM();
    if (Engine::Text* label = distanceLabel.Get())
        label->SetText(Shown(total - DistanceSliderKM()) + " to go");
    if (Engine::Text* label = midLabel.Get())
        label->SetText(Shown(total * 0.5f));
    if (Engine::Text* label = maxLabel.Get())
        label->SetText(Shown(total));
    if (Engine::RectTransform* progress = progressRect.Get()) {
        if (const Engine::RectTransform* graph = graphRect.Get())
            progress->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                                SliderValue() * graph->Width());
    }
}

std::string UISkipperMenu::SkipRefusal() const {
    const std::string limit = Vendor::GetDistanceString(MinShownKm * 1000.0f, Unit::Auto);
    if (DistanceToGoSliderKM() * World::WorldMeterFactor < MinShownKm)
        return "Please skip to a point before " + limit + " to go";
    if (DistanceSliderKM() * World::WorldMeterFactor < MinShownKm)
        return "Please skip to a point after " + limit + " to go";
    return "";
}

void UISkipperMenu::DoSkipTap() {
    LookUp();
    GameUI* g = ui.Get();
    if (g == nullptr)
        return;
    g->Click();
    if (const std::string refusal = SkipRefusal(); !refusal.empty()) {
        g->Notice(refusal);
        return;
    }
    const float to = SliderValue();
    Engine::Handle<GameUI> container = ui;
    g->Confirm(Warning, [container, to] {
        if (Kelm::Session* session = CurrentSession())
            session->SkipTo(to);
        if (GameUI* menus = container.Get())
            menus->HideMenuTap(MenuName);
        if (UIDraggableRect* drawer = UIIngameSlider::Instance())
            drawer->Reset();
    });
}

void UISkipperMenu::CloseTap() {
    if (GameUI* g = GameUI::Instance())
        g->HideMenuTap("Skipper");
}
