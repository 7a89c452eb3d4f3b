/*
 * Turns the session's gel state into the button's visibility each frame, and lets a tap start a
 * routine that plays the clip, takes the gel and then waits a second. Update stores the session,
 * and the tap and the routine lock it when they need it. The redeeming flag stays set until that
 * second is over, and taps in between are ignored.
 */
#include "Scripts/UI/Ingame/UIEnergyGelAvailable.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/UI/UIAnimation.h"

TAVRIN_REGISTER_COMPONENT(UIEnergyGelAvailable);

void UIEnergyGelAvailable::Reflect(Engine::TypeBuilder<UIEnergyGelAvailable>& t) {
    t.Message("TakeGelTap", &UIEnergyGelAvailable::TakeGelTap);
}

void UIEnergyGelAvailable::Start() {
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    animation = GetComponent<Engine::UIAnimation>();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        GameUI::ToggleCanvasGroup(*group, false, 0);
}

void UIEnergyGelAvailable::Update() {
    const World* w = World::Instance();
    auto racing = w ? std::dynamic_pointer_cast<Kelm::SessionRacing>(w->session) : nullptr;
    if (racing && racing->type != Kelm::SessionType::Racing)
        racing = nullptr;
    // A null result clears the pointer too, so a tap after the race has ended finds no session.
    racingSession = racing;
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        GameUI::ToggleCanvasGroup(*group, racing && racing->gelAvailable, 0);
}

void UIEnergyGelAvailable::TakeGelTap() {
    const std::shared_ptr<Kelm::SessionRacing> racing = racingSession.lock();
    if (!racing || !racing->gelAvailable || redeeming)
        return;
    if (GameUI* ui = GameUI::Instance())
        ui->Click();
    if (soundEffect) {
        if (Vendor* store = Vendor::Instance())
            store->PlayAudioClip(soundEffect);
    }
    StartRoutine(Redeem());
}

Engine::Routine UIEnergyGelAvailable::Redeem() {
    redeeming = true;
    Engine::Handle<Engine::UIAnimation> clip = animation;
    // The wait is entered only if the clip really started; otherwise the gel is taken at once.
    if (Engine::UIAnimation* a = clip.Get(); a && a->Play(RedeemClip, 1.0f, 0.0f))
        co_await Engine::WaitUntil{[clip] {
            // The wait ends when the animation is gone, the clip has stopped or its end is
            // reached, so the routine cannot hang on a destroyed object.
            const Engine::UIAnimation* a = clip.Get();
            return a == nullptr || !a->IsPlaying(RedeemClip) || a->NormalizedTime() >= 1.0f;
        }};
    // Locked afresh, since the session may have ended while the clip was playing.
    if (const std::shared_ptr<Kelm::SessionRacing> racing = racingSession.lock())
        racing->TakeEnergyGel();
    co_await Engine::WaitForSeconds{1.0f};
    redeeming = false;
    if (Engine::UIAnimation* a = clip.Get(); a && a->IsPlaying(RedeemClip))
        a->Stop();
}
