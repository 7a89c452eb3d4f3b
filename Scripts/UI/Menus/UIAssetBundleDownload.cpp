/*
 * Mirrors the state of the RemoteAssetManager on the download screen. Start looks up the texts,
 * the bar and the start interface once; Update then polls the manager and rewrites them from its
 * current operation, keeping no progress of its own. When no operation is left, the screen hides
 * its own menu. RetryButtonPressed asks the manager to load again, and later updates show the
 * outcome.
 */
#include "Scripts/UI/Menus/UIAssetBundleDownload.h"

#include <fmt/format.h>

#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/UIService.h"

using Engine::CanvasGroup;
using Engine::RectTransform;
using Engine::Text;

namespace {

template <typename T>
Engine::Handle<T> Child(Engine::Transform& root, const char* path) {
    // A missing path gives an empty handle, which the users of these handles test before writing.
    Engine::Transform* found = root.Find(path);
    return found ? found->gameObject->GetComponent<T>() : Engine::Handle<T>();
}

void SetText(const Engine::Handle<Text>& text, const std::string& value) {
    if (text) {
        text->text = value;
    }
}

}  // namespace

void UIAssetBundleDownload::Reflect(Engine::TypeBuilder<UIAssetBundleDownload>& t) {
    t.Field("essentialContentCg", &UIAssetBundleDownload::essentialContentCg);
    t.Message("RetryButtonPressed", &UIAssetBundleDownload::RetryButtonPressed);
}

std::vector<ScreenPath> UIAssetBundleDownload::RequiredPaths(const UIAssetBundleDownload&) {
    return {Requires<CanvasGroup>(""),
            Requires<Text>("Panel/Title"),
            Requires<Text>("Panel/Name"),
            Requires<Text>("Panel/SizeD"),
            Requires<Text>("Panel/SizeT"),
            Requires<Text>("Panel/Version"),
            Requires<Text>("Panel/Status"),
            Requires<RectTransform>("Panel/Progress"),
            Requires<RectTransform>("Panel/Progress/Bar")};
}
TAVRIN_SCREEN_CONTRACT(UIAssetBundleDownload);
TAVRIN_REGISTER_COMPONENT(UIAssetBundleDownload);

void UIAssetBundleDownload::Start() {
    canvasGroup = GetComponent<CanvasGroup>();
    if (GameUI* start = Kelm::UIService::StartUI()) {
        startUI = start->SelfAs<GameUI>();
    }
    titleText = Child<Text>(*transform, "Panel/Title");
    bundleNameText = Child<Text>(*transform, "Panel/Name");
    sizeDText = Child<Text>(*transform, "Panel/SizeD");
    sizeTText = Child<Text>(*transform, "Panel/SizeT");
    versionText = Child<Text>(*transform, "Panel/Version");
    statusText = Child<Text>(*transform, "Panel/Status");
    progressParent = Child<RectTransform>(*transform, "Panel/Progress");
    progressBar = Child<RectTransform>(*transform, "Panel/Progress/Bar");
}

void UIAssetBundleDownload::Update() {
    RemoteAssetManager* assets = RemoteAssetManager::Instance();
    if (assets == nullptr) {
        return;
    }
    if (CanvasGroup* panel = essentialContentCg.Get()) {
        // Alpha, interaction and raycasts change together, so the panel takes no taps and blocks
        // none while it is invisible.
        const bool show = assets->ContentDownloadRejected;
        panel->alpha = show ? 1.0f : 0.0f;
        panel->interactable = show;
        panel->blocksRaycasts = show;
    }
    // This comes after the panel above on purpose: a refused download may have no operation, and
    // the return below would otherwise skip the panel.
    const auto operation = assets->DownloadOperation;
    if (!operation) {
        // The alpha test limits the call to a visible screen, so the menu is not hidden again on
        // every update.
        if (canvasGroup && canvasGroup->alpha > 0.5f && startUI) {
            startUI->HideMenuImmediate(MenuName);
        }
        return;
    }
    SetText(titleText, fmt::format("Loading Content ({}/{})", assets->BundlesDownloaded,
                                   assets->downloads.size()));
    SetText(statusText, operation->state);
    // An operation without a bundle leaves the name and version as they were.
    if (const auto& bundle = operation->remoteAssetBundle) {
        SetText(bundleNameText, bundle->title);
        SetText(versionText, fmt::format("Version {}", bundle->version));
    }
    if (progressBar && progressParent) {
        // The bar's width is a share of its parent's: progress 0.25 in a parent 400 wide gives
        // 100. Reading the parent's width every time keeps the bar right after a change of layout.
        progressBar->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                               operation->Progress() * progressParent->Width());
    }
    // A total of -1 means the size is unknown, and then both size texts show a dash, even if bytes
    // have already arrived.
    const bool known = operation->totalSizeBytes != -1;
    SetText(
        sizeDText,
        known ? Vendor::FormatBytes(static_cast<std::int64_t>(operation->BytesReceived())) : "-");
    SetText(sizeTText, known ? Vendor::FormatBytes(operation->totalSizeBytes) : "-");
}

void UIAssetBundleDownload::RetryButtonPressed() {
    if (GameUI* ui = GameUI::Instance()) {
        ui->Click();
        ui->LoadingMini("Fetching Content");
    }
    // Loading does not depend on the interface above: without a GameUI the click and the loading
    // notice are skipped, but the retry still starts.
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance()) {
        assets->LoadRemoteAssetsDelayed();
    }
}
