#include "Scripts/UI/Ingame/UISpectatingMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/LeaderJerseys.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/UITipManager.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Core/Singleton.h"
#include "engine/Render/Camera.h"

TAVRIN_REGISTER_COMPONENT(UISpectatingMenu);
TAVRIN_SCREEN_CONTRACT(UISpectatingMenu);

namespace {

constexpr const char* ValueTexts[] = {"TargetPower/Value", "TargetZone/Value", "ActualPower/Value",
                                      "ActualZone/Value",  "RPE/Value",        "Tank/Value"};

std::string OneDecimal(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", std::isfinite(value) ? value : 0.0f);
    return buffer;
}

void Write(const Engine::Handle<Engine::Text>& text, const std::string& value,
           const Engine::Color& color) {
    if (Engine::Text* t = text.Get()) {
        t->SetText(value);
        t->color = color;
    }
}

float EaseTowards(float value, float target, float k) {
    const float eased = value + (target - value) * k;
    return std::isfinite(eased) ? eased : (std::isfinite(target) ? target : 0.0f);
}

}  // namespace

void UISpectatingMenu::Reflect(Engine::TypeBuilder<UISpectatingMenu>&) {}

std::vector<ScreenPath> UISpectatingMenu::RequiredPaths(const UISpectatingMenu&) {
    std::vector<ScreenPath> paths{Requires<Engine::CanvasGroup>(""),
                                  Requires<Engine::RectTransform>("Labels"),
                                  Requires<Engine::Text>("Labels/WatchingBar/WatchingLabel"),
                                  Requires<Engine::Image>("Labels/WatchingBar/Flag"),
                                  Requires<Engine::Image>("Labels/WatchingBar/Radials/RadialTank")};
    for (const char* text : ValueTexts)
        paths.push_back(Requires<Engine::Text>(std::string("Labels/") + text));
    return paths;
}

void UISpectatingMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UISpectatingMenu::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void UISpectatingMenu::Start() {
    LookUp();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UISpectatingMenu::LookUp() {
    lookedUp = true;
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    if (CameraManager* cameras = CameraManager::Instance())
        cameraManager = cameras->SelfAs<CameraManager>();
    if (UIIngameMenu* ingame = UIIngameMenu::Instance())
        igTips = ingame->GetComponent<UITipManager>();
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    const Engine::Transform* labels = transform->Find("Labels");
    metricLabels = labels ? labels->gameObject->Self() : Engine::Handle<Engine::GameObject>();
    Engine::GameObject& self = *gameObject;
    watchingLabel = ChildPart<Engine::Text>(self, "Labels/WatchingBar/WatchingLabel");
    watchingFlag = ChildPart<Engine::Image>(self, "Labels/WatchingBar/Flag");
    radialTank = ChildPart<Engine::Image>(self, "Labels/WatchingBar/Radials/RadialTank");
    Engine::Handle<Engine::Text>* texts[] = {&targetPowerText, &targetZoneText, &actualPowerText,
                                             &actualZoneText,  &rpeText,        &tankText};
    for (int i = 0; i < 6; ++i)
        *texts[i] = ChildPart<Engine::Text>(self, std::string("Labels/") + ValueTexts[i]);
}

float UISpectatingMenu::RoundToQuarter(float zone) {
    return static_cast<float>(Kelm::RoundHalfEvenToInt(zone * 4.0)) / 4.0f;
}

std::string UISpectatingMenu::TankText(float tank) {
    const float percent = std::floor(std::clamp(tank, 0.0f, 10.0f) * 100.0f);
    return std::to_string(static_cast<int>(percent)) + "%";
}

bool UISpectatingMenu::SupportedCamera() const {
    const CameraManager* cameras = cameraManager.Get();
    if (cameras == nullptr)
        return false;
    const std::string name = cameras->ActiveCameraSmartName();
    if (name == "Moto") {
        const Engine::Camera* camera = cameras->activeCamera.Get();
        const Moto* moto =
            camera ? camera->transform->Root().gameObject->GetComponent<Moto>().Get() : nullptr;
        return moto != nullptr && moto->tagPlayer && moto->tagPlayer == activePlayer;
    }
    return name != "Start Line Camera";
}

void UISpectatingMenu::SetUpFor(const Engine::Handle<Player>& rider) {
    setUp = true;
    activePlayer = rider;
    const Player* p = rider.Get();
    if (p == nullptr)
        return;
    riderAI = p->riderAI;
    rcontroller = p->riderController;
    engine = p->gameObject->GetComponent<RiderEngine>();
    if (Engine::Text* label = watchingLabel.Get())
        label->SetPlainText(p->rider ? p->rider->FullNameNatural() : std::string());
    if (Engine::Image* flag = watchingFlag.Get(); flag && p->rider)
        GameUI::UpdateFlag(*flag, p->rider->country());
}

void UISpectatingMenu::Ease(float frameSeconds) {
    const RiderEngine* e = engine.Get();
    const RiderController* controller = rcontroller.Get();
    if (e == nullptr)
        return;
    const float k = std::clamp(EaseRate * frameSeconds, 0.0f, 1.0f);
    metric_wpkg_target = EaseTowards(metric_wpkg_target, e->wpkgTo, k);
    if (controller != nullptr)
        metric_wpkg_actual = EaseTowards(metric_wpkg_actual, controller->NetWpkg(), k);
    metric_zone_target = EaseTowards(metric_zone_target, RoundToQuarter(e->zoneTo), k);
    metric_zone_actual = EaseTowards(metric_zone_actual, e->netZoneRounded, k);
    matric_rpe = EaseTowards(matric_rpe, e->NetRPE(), k);
}

bool UISpectatingMenu::ShowsFor(const Kelm::Session& session, const Player* rider) const {
    if (session.online || rider == nullptr || !rider->rider)
        return false;
    const std::string careerTeam = Kelm::Session::CareerTeamId();
    if (careerTeam.empty() || rider->rider->teamId != careerTeam)
        return false;
    if (session.myPlayer.Get() == rider)
        return false;
    if (const RiderAI* ai = riderAI.Get(); ai && ai->finished)
        return false;
    return SupportedCamera() && session.CanCommandRiders();
}

void UISpectatingMenu::UpdateFields(const Player& rider) {
    const Kelm::Curves* curves = Kelm::Curves::Instance();
    const auto effort = [&](float share) {
        return curves ? curves->effortGradient.Evaluate(std::clamp(share, 0.0f, 1.0f))
                      : Engine::Color::white;
    };
    const float ftp = rider.rider ? rider.rider->stats.ftp * 1.25f : 0.0f;
    const auto powerShare = [&](float wpkg) { return ftp > 0 ? wpkg / ftp : 0.0f; };
    Write(targetPowerText, OneDecimal(metric_wpkg_target) + " w/kg",
          effort(powerShare(metric_wpkg_target)));
    Write(actualPowerText, OneDecimal(metric_wpkg_actual) + " w/kg",
          effort(powerShare(metric_wpkg_actual)));
    Write(targetZoneText, OneDecimal(metric_zone_target), effort(metric_zone_target / 7.0f));
    Write(actualZoneText, OneDecimal(metric_zone_actual), effort(metric_zone_actual / 7.0f));
    Write(rpeText, OneDecimal(matric_rpe), effort(matric_rpe / 10.0f));
    const RiderEngine* e = engine.Get();
    const float tank = e ? static_cast<float>(e->tank) : 0.0f;
    const Engine::Color tankColor = e ? e->TankColor() : Engine::Color::white;
    Write(tankText, TankText(tank), tankColor);
    if (Engine::Image* ring = radialTank.Get()) {
        ring->SetFillAmount(tank);
        ring->color = tankColor;
    }
    if (tank < LowTank) {
        if (UITipManager* tips = igTips.Get())
            tips->CheckTips(LowTankTip);
    }
    if (Engine::CanvasGroup* group = canvasGroup.Get(); group && group->alpha < 1.0f)
        MenuScreens::ShowCanvasGroup(*group, true);
}

void UISpectatingMenu::Hide(float above) {
    if (Engine::CanvasGroup* group = canvasGroup.Get(); group && group->alpha > above)
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UISpectatingMenu::Update() {
    if (!lookedUp)
        LookUp();
    const World* w = world.Get();
    const std::shared_ptr<Kelm::Session> session = w ? w->session : nullptr;
    if (!session || session->online) {
        Hide(0.5f);
        return;
    }
    const Engine::Handle<Player> active = session->ActivePlayer();
    if (!setUp || active != activePlayer)
        SetUpFor(active);
    const Player* rider = active.Get();
    const RiderAI* ai = riderAI.Get();
    if (rider != nullptr && ai != nullptr && !ai->rolledOut) {
        Hide(0.0f);
        return;
    }
    if (rider != nullptr)
        Ease(Engine::Time::DeltaTime());
    if (ShowsFor(*session, rider))
        UpdateFields(*rider);
    else
        Hide(0.0f);
}
