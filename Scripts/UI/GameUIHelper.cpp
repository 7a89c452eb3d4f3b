/*
 * Drives the sync menu: a message, a progress bar and its animation. Start finds the parts and
 * keeps handles to them, and the other methods test those handles on use, so a missing part only
 * drops its own step. Hiding is delayed by a routine, which a later show cancels.
 */
#include "Scripts/UI/GameUIHelper.h"

void GameUIHelper::Start() {
    ui = GetComponent<GameUI>();
    if (!ui) {
        Engine::Log::Warning("GameUIHelper on {} has no GameUI beside it", gameObject->name);
        return;
    }
    if (Engine::GameObject* menu = ui->GetMenu("Sync"))
        syncMenu = menu->Self();
    if (Engine::Transform* bar = transform->Find(ProgressPath)) {
        syncProgBar = bar->gameObject->Self();
        syncProgAnim = bar->gameObject->GetComponent<Engine::UIAnimation>();
    }
    if (Engine::Transform* text = transform->Find(MessagePath))
        syncText = text->gameObject->GetComponent<Engine::Text>();
}

void GameUIHelper::ShowSyncUI(const std::string& message, bool withAnimation) {
    // Cancels a hide still waiting from HideSyncUI; otherwise it would close the menu that is
    // being shown again.
    StopAllRoutines();
    if (GameUI* container = ui.Get(); container != nullptr && !container->IsMenuShowing("Sync"))
        container->ShowMenu("Sync", true);
    UpdateSyncMessage(message);
    Engine::UIAnimation* animation = syncProgAnim.Get();
    if (animation == nullptr)
        return;
    if (!withAnimation) {
        animation->Stop();
        return;
    }
    if (const Engine::UIAnimationClip* clip = animation->GetClip("ProgressBar");
        clip != nullptr && clip->wrapMode != Engine::UIWrapMode::Loop) {
        // GetClip hands out a const clip, so the wrap mode is changed on a copy that is then added
        // to the animation.
        Engine::UIAnimationClip looping = *clip;
        looping.wrapMode = Engine::UIWrapMode::Loop;
        animation->AddClip(std::move(looping));
    }
    animation->Play("ProgressBar", 0.5f, 0.0f);
}

void GameUIHelper::UpdateSyncMessage(const std::string& message) {
    if (Engine::Text* text = syncText.Get())
        text->SetPlainText(message);
}

void GameUIHelper::UpdateSyncProgress(float prog) {
    Engine::GameObject* bar = syncProgBar.Get();
    // Null passes down the chain, so the one test below covers a missing bar, rect or parent.
    Engine::RectTransform* rect = bar != nullptr ? Engine::RectTransform::Of(*bar) : nullptr;
    Engine::RectTransform* parent = rect != nullptr ? rect->ParentRect() : nullptr;
    if (parent == nullptr)
        return;
    // The progress is a fraction of the parent's width: 0.25 in a parent 400 wide gives a bar of
    // 100.
    rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                    prog * parent->Width());
}

void GameUIHelper::HideSyncUI() {
    if (Engine::UIAnimation* animation = syncProgAnim.Get()) {
        if (animation->HasClip("ProgressBar")) {
            animation->Play("ProgressBar", 1.0f, 1.0f);
            animation->Stop();
        }
    }
    StartRoutine(HideAfterASecond());
}

Engine::Routine GameUIHelper::HideAfterASecond() {
    Engine::WaitForSeconds wait{1.0f};
    co_await wait;
    // The container may have gone, or the menu been closed, during the wait, so both are looked at
    // afresh.
    if (GameUI* container = ui.Get(); container != nullptr && container->IsMenuShowing("Sync"))
        container->HideMenu("Sync");
}

std::vector<ScreenPath> GameUIHelper::RequiredPaths(const GameUIHelper&) {
    return {Requires<GameUI>(""), Requires<Engine::CanvasGroup>("Sync"),
            Requires<Engine::UIAnimation>(ProgressPath), Requires<Engine::Text>(MessagePath)};
}

TAVRIN_REGISTER_COMPONENT(GameUIHelper);
TAVRIN_SCREEN_CONTRACT(GameUIHelper);
