/*
 * Shows a countdown to the start of the player's own rider in a time trial. Update checks every
 * frame whether the countdown applies, hides the panel if not, and otherwise writes the remaining
 * time. The start time is asked for once per session and kept in exactTime, with timedSession
 * recording which session it belongs to.
 */
#include "Scripts/UI/Ingame/UIStartTimeTTMenu.h"

#include <algorithm>

#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/UI/Ingame/StartPanelLookups.h"
#include "Scripts/UI/ScreenChildren.h"

TAVRIN_REGISTER_COMPONENT(UIStartTimeTTMenu);
TAVRIN_SCREEN_CONTRACT(UIStartTimeTTMenu);

void UIStartTimeTTMenu::Reflect(Engine::TypeBuilder<UIStartTimeTTMenu>&) {}

std::vector<ScreenPath> UIStartTimeTTMenu::RequiredPaths(const UIStartTimeTTMenu&) {
    return {Requires<Engine::CanvasGroup>(""), Requires<Engine::Text>(TimePath)};
}

void UIStartTimeTTMenu::Start() {
    LookUp();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UIStartTimeTTMenu::LookUp() {
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!timeLabel)
        if (auto* label = ScreenChildren::Get<Engine::Text>(*gameObject, TimePath))
            timeLabel = label->SelfAs<Engine::Text>();
}

void UIStartTimeTTMenu::Update() {
    const std::shared_ptr<Kelm::SessionRacing> racing = StartPanelLookups::CurrentRace();
    const Player* own = racing ? racing->myPlayer.Get() : nullptr;
    const RiderAI* ai = own ? own->riderAI.Get() : nullptr;
    // A null race leaves ai null as well, so this first test also guards the uses of racing after
    // it. A positive StartTime on the AI ends the countdown.
    if (ai == nullptr || racing->discipline != Kelm::Discipline::TimeTrial ||
        racing->loadedTime <= 0 || racing->startTime <= 0 || ai->StartTime > 0) {
        StartPanelLookups::Hide(canvasGroup.Get());
        return;
    }
    StartPanelLookups::Show(canvasGroup.Get());
    // The weak pointer does not keep an old session alive, and once that session is gone it locks
    // to null, which differs from the current race and so fetches a new time.
    if (timedSession.lock() != racing) {
        timedSession = racing;
        exactTime = racing->GetStartTimeOf(racing->myPlayer);
    }
    if (Engine::Text* label = timeLabel.Get()) {
        // With a start at 100 the label shows 12 seconds at time 88 and stays at zero from 100 on.
        const double left = std::max(exactTime - Engine::Time::TimeSinceStart(), 0.0);
        label->SetPlainText(Vendor::GetHashedTimeStringSmall(static_cast<float>(left), false));
    }
}
