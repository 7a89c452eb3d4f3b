/*
 * Fills the roll-out card when OnShowMenuRollout arrives: CardFor turns the session into texts and
 * flags, and these are then written to the card's children. After that, Update refreshes only the
 * difficulty label, and only while both the card and its difficulty group are visible. The group's
 * alpha is the link between the two: the show message sets it and Update reads it.
 */
#include "Scripts/UI/Ingame/UIRolloutMenu.h"

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/StartPanelLookups.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Services/NumberFormat.h"

TAVRIN_REGISTER_COMPONENT(UIRolloutMenu);
TAVRIN_SCREEN_CONTRACT(UIRolloutMenu);

void UIRolloutMenu::Reflect(Engine::TypeBuilder<UIRolloutMenu>& t) {
    t.Message("OnShowMenuRollout", &UIRolloutMenu::OnShowMenuRollout);
}

std::vector<ScreenPath> UIRolloutMenu::RequiredPaths(const UIRolloutMenu&) {
    return {Requires<Engine::CanvasGroup>(DifficultyPath),
            Requires<Engine::Text>(DifficultyLabelPath),
            Requires<Engine::Text>(LapsPath),
            Requires<Engine::CanvasGroup>(LapsPath),
            Requires<Engine::Text>(TitlePath),
            Requires<Engine::Text>(LengthPath),
            Requires<Engine::Text>(ElevationPath),
            Requires<ElevationProfileGraph>(ElevationGraphPath)};
}

void UIRolloutMenu::Start() {
    LookUp();
}

// Runs at Start and again before each showing. It fills only handles that are still empty, so
// whatever was absent the first time gets another chance and found ones are not searched for
// again.
void UIRolloutMenu::LookUp() {
    if (!vendor)
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    if (!world)
        if (World* w = World::Instance())
            world = w->SelfAs<World>();
    if (!ui)
        if (GameUI* g = GameUI::Instance())
            ui = g->SelfAs<GameUI>();
    // The card's own group, or else the group of the menu it lies in.
    if (!cg)
        cg = GetComponentInParent<Engine::CanvasGroup>();
    if (!difficultyCg)
        if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(*gameObject, DifficultyPath))
            difficultyCg = group->SelfAs<Engine::CanvasGroup>();
    if (!difficultyLabel)
        if (auto* label = ScreenChildren::Get<Engine::Text>(*gameObject, DifficultyLabelPath))
            difficultyLabel = label->SelfAs<Engine::Text>();
}

// Any alpha above 0 counts as showing, so the label stays current during a fade as well. Without a
// group the card counts as hidden.
bool UIRolloutMenu::MenuShowing() const {
    const Engine::CanvasGroup* group = cg.Get();
    return group != nullptr && group->alpha > 0.0f;
}

UIRolloutMenu::Card UIRolloutMenu::CardFor(const Kelm::Session& session) {
    Card card;
    const auto* racing = dynamic_cast<const Kelm::SessionRacing*>(&session);
    const bool race = racing != nullptr && session.type == Kelm::SessionType::Racing;
    float km = 0, climbing = 0;
    // The race's own figures are used only when the session is of racing type and holds a race.
    // Everything else falls back to the route, and with neither the length and climb stay 0.
    if (race && racing->race) {
        km = racing->race->LengthKm();
        climbing = racing->race->ElevationM();
        // A single lap leaves the text empty, which is the sign to hide the laps line; 5 laps give
        // "5 laps".
        if (racing->race->laps > 1)
            card.laps = std::to_string(racing->race->laps) + " laps";
    } else if (session.route) {
        km = session.route->LengthKm();
        climbing = session.route->ElevationM();
    }
    card.title = session.FullName();
    card.length = Engine::NumberFormat::Format(km, "0.0") + "km";
    card.elevation = Engine::NumberFormat::Format(climbing, "N0") + "m";
    // Difficulty belongs to races alone, and not to those followed from the team car.
    card.difficultyShown = race && !session.PlayingAsTeamCar();
    return card;
}

void UIRolloutMenu::OnShowMenuRollout() {
    LookUp();
    const std::shared_ptr<Kelm::Session> session = StartPanelLookups::CurrentSession();
    if (!session)
        return;
    const Card card = CardFor(*session);
    if (auto* laps = ScreenChildren::Get<Engine::CanvasGroup>(*gameObject, LapsPath))
        MenuScreens::ToggleCanvasGroup(*laps, !card.laps.empty(), 0.0f);
    // The text is written even when the line is hidden, so laps from an earlier showing do not
    // linger.
    ScreenChildren::SetText(*gameObject, LapsPath, card.laps);
    ScreenChildren::SetText(*gameObject, TitlePath, card.title);
    ScreenChildren::SetText(*gameObject, LengthPath, card.length);
    ScreenChildren::SetText(*gameObject, ElevationPath, card.elevation);
    // The card shows the ride's own spline and must never take it over: the ride destroys
    // it when it unloads, and a second showing must not destroy the spline still ridden on.
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(*gameObject, ElevationGraphPath))
        graph->SetSpline(session->spline, false, false);
    if (Engine::CanvasGroup* group = difficultyCg.Get())
        MenuScreens::ToggleCanvasGroup(*group, card.difficultyShown, 0.0f);
    // The label is set along with the rest of the card, without waiting for the next Update.
    if (card.difficultyShown)
        UpdateDifficultyLabel(*session);
}

void UIRolloutMenu::Update() {
    if (!MenuShowing())
        return;
    const std::shared_ptr<Kelm::Session> session = StartPanelLookups::CurrentSession();
    const Engine::CanvasGroup* group = difficultyCg.Get();
    // The multiplier is read afresh each frame, so a change made while the card is open shows at
    // once.
    if (session && group != nullptr && group->alpha > 0.0f)
        UpdateDifficultyLabel(*session);
}

void UIRolloutMenu::UpdateDifficultyLabel(const Kelm::Session& session) {
    Engine::Text* label = difficultyLabel.Get();
    if (label == nullptr)
        return;
    // Wording and colour come from the same multiplier and so stay in agreement. Without the
    // curves the text is still written and the label keeps its present colour.
    label->SetPlainText(Vendor::GetDifficultyFromSession(session.difficultyPowerMult));
    if (const Kelm::Curves* curves = Kelm::Curves::Instance())
        label->color = curves->difficultyGradient.Evaluate(session.difficultyPowerMult);
}
