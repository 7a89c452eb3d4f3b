/*
 * Runs the two live rider previews of the online rider editor, one for the kit and one for the
 * appearance, along with the controls that change what they show. UpdateStudios opens a studio for
 * each preview not yet rendered, and UpdateStudioPlayer puts the online profile's kits and rider
 * onto the preview's player. Edits change the rider or the kit category first and refresh both
 * previews afterwards. The camera size and eyewear recorded while a studio opens are what
 * ToggleStudioCamView later works with.
 */
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/RiderAnimation.h"
#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Menus/UIKitPicker.h"
#include "Scripts/UI/Menus/UIMultiplayerEditMenu.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/Player.h"

// The two previews (appearance with its face view, kit), the pedal expression, the morph
// rows and the Kit tab's road and time-trial switch.
namespace {

// UpdateStudio adds (100, -100, 0) to these, so the kit studio stands at (100, 0, 0) and the
// appearance studio at (100, -100, 0). Equal offsets would put both riders in the same spot.
const Engine::Vector3 KitPreviewOffset{0, 100, 0};
const Engine::Vector3 AppearancePreviewOffset{0, 0, 0};

// The picker's slot operations a Kit tab button may name.
constexpr const char* SlotPickers[] = {
    "ShowBikesPicker",    "ShowWheelsPicker", "ShowHelmetPicker", "ShowEyewearPicker",
    "ShowSkinsuitPicker", "ShowJerseyPicker", "ShowShortsPicker", "ShowSocksPicker",
    "ShowShoesPicker",    "ShowGlovesPicker"};

}  // namespace

Player* UIMultiplayerEditMenu::StudioPlayerKit() const {
    const ModelRenderTexture* preview = mrtKitMenu.Get();
    return preview != nullptr ? preview->SubjectPlayer() : nullptr;
}

Player* UIMultiplayerEditMenu::StudioPlayerApr() const {
    const ModelRenderTexture* preview = mrtAprMenu.Get();
    return preview != nullptr ? preview->SubjectPlayer() : nullptr;
}

void UIMultiplayerEditMenu::UpdateStudios() {
    LookUp();
    if (ModelRenderTexture* preview = mrtKitMenu.Get())
        UpdateStudio(*preview, KitPreviewOffset);
    if (ModelRenderTexture* preview = mrtAprMenu.Get())
        UpdateStudio(*preview, AppearancePreviewOffset);
}

void UIMultiplayerEditMenu::UpdateStudioPlayers() {
    UpdateStudioPlayer(mrtKitMenu.Get());
    UpdateStudioPlayer(mrtAprMenu.Get());
}

void UIMultiplayerEditMenu::UpdateStudio(ModelRenderTexture& preview,
                                         const Engine::Vector3& offset) {
    // A rendered preview keeps its studio, so UpdateStudios can be called again without opening a
    // second rider.
    if (preview.rendered)
        return;
    const Engine::Vector3 studioAt(offset.x + 100, offset.y - 100, offset.z);
    Engine::Handle<ModelRenderTexture> shown = preview.SelfAs<ModelRenderTexture>();
    Engine::Handle<Player> made = UIRiderMenu::OpenStudioRider(
        preview, *gameObject, miniStudioTemplate, studioAt, canvasGroup.Get(),
        [this, shown](Player&) { UpdateStudioPlayer(shown.Get()); });
    if (!made)
        return;
    // Recorded for either preview. UpdateStudios handles the appearance preview second, so when
    // both open in one pass its size is the one kept.
    if (Engine::Camera* camera = preview.Camera())
        scamorthographicSize = camera->orthographicSize;
    // The face view belongs to the appearance preview. A missing eyewear node clears the handle
    // instead of leaving one from an earlier rider, and a new studio starts in view 0.
    if (&preview == mrtAprMenu.Get()) {
        Engine::Transform* eyewear = made->gameObject->transform.Find(UIRiderMenu::EyewearPath);
        studioEyewear =
            eyewear != nullptr ? eyewear->gameObject->Self() : Engine::Handle<Engine::GameObject>();
        studioCamView = 0;
    }
}

void UIMultiplayerEditMenu::UpdateStudioPlayer(ModelRenderTexture* preview) {
    Player* player = preview != nullptr ? preview->SubjectPlayer() : nullptr;
    const Vendor* store = Store();
    if (player == nullptr || store == nullptr || !store->myOnlinePlayer ||
        !store->myOnlinePlayer->rider)
        return;
    const Kelm::OnlinePlayer& profile = *store->myOnlinePlayer;
    // Both overrides go on before IdentifyAs, so the kits are in place when the player takes on
    // the rider.
    player->KitOverrideRoad = profile.kit;
    player->KitOverrideTT = profile.ttKit;
    player->IdentifyAs(profile.rider, nullptr, Discipline(), {});
    preview->TriggerUpdateSubjectLayers();
    if (auto controller = player->GetComponent<RiderController>())
        controller->cadence = profile.rider->cadence;
}

// The kit preview alone decides whether studios are opened: while it has a player, this is a plain
// refresh of both previews.
void UIMultiplayerEditMenu::UpdateKitUI() {
    if (StudioPlayerKit() == nullptr)
        UpdateStudios();
    UpdateStudioPlayers();
}

void UIMultiplayerEditMenu::SelectCatTab(const std::string& category) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    // An unknown category is refused before any state changes, so the stored category, the picker
    // and the visible menu stay in step.
    if (category != RoadCategory && category != TTCategory) {
        Engine::Log::Warning("Online rider editor: no kit category '{}'", category);
        return;
    }
    currentCategory = category;
    if (UIKitPicker* picker = uiKitPicker.Get())
        picker->currentCategory = category;
    UpdateStudioPlayers();
    UpdateCategorySwitches();
    if (GameUI* categories = kitCategoriesUI.Get())
        categories->ShowMenu(category);
}

void UIMultiplayerEditMenu::UpdateCategorySwitches() {
    UITeamMenu::TintCategorySwitches(roadCatTabBtn.Get(), ttCatTabBtn.Get(), currentCategory);
}

void UIMultiplayerEditMenu::OpenKitPicker(const std::string& slotPicker) {
    LookUp();
    UIKitPicker* picker = uiKitPicker.Get();
    // The argument is sent on as a message name, so this list limits what a button can invoke on
    // the picker. A new slot picker needs an entry in SlotPickers too.
    const bool known = std::find(std::begin(SlotPickers), std::end(SlotPickers), slotPicker) !=
                       std::end(SlotPickers);
    if (picker == nullptr || !known) {
        Engine::Log::Warning("Online rider editor: no kit picker for '{}'", slotPicker);
        return;
    }
    picker->gameObject->SendMessage(slotPicker);
}

// --- Appearance ---------------------------------------------------------------------------

void UIMultiplayerEditMenu::NextPedalExpression() {
    if (GameUI* global = ui.Get())
        global->Click();
    const std::shared_ptr<Kelm::Rider> edited = rider();
    if (!edited)
        return;
    // Expressions run from 1 to PedallingStyles and wrap: after the last comes 1, and an unset 0
    // also steps to 1. The >= brings a value beyond the range back to 1.
    edited->pex = edited->pex >= Vendor::PedallingStyles ? 1 : edited->pex + 1;
    OnStudioPexChanged();
}

void UIMultiplayerEditMenu::PreviousPedalExpression() {
    if (GameUI* global = ui.Get())
        global->Click();
    const std::shared_ptr<Kelm::Rider> edited = rider();
    if (!edited)
        return;
    // Mirrors the step forward: 1 goes back to PedallingStyles, as does 0 or less, so the result
    // never drops below 1.
    edited->pex = edited->pex <= 1 ? Vendor::PedallingStyles : edited->pex - 1;
    OnStudioPexChanged();
}

void UIMultiplayerEditMenu::OnStudioPexChanged() {
    if (Player* player = StudioPlayerApr()) {
        if (auto animation = player->GetComponent<RiderAnimation>())
            animation->ResetPedalExpression();
    }
    UpdatePexPicker();
    UpdateStudioPlayers();
}

void UIMultiplayerEditMenu::UpdatePexPicker() {
    const std::shared_ptr<Kelm::Rider> edited = rider();
    if (edited && riderMenu)
        ScreenChildren::SetText(Panel(), "Tabs/Appearance/PexLabel",
                                "Pedal Expression " + std::to_string(edited->pex));
}

void UIMultiplayerEditMenu::ToggleStudioCamView() {
    if (GameUI* global = ui.Get())
        global->Click();
    studioCamView = studioCamView == 0 ? 1 : 0;
    UIRiderMenu::ApplyStudioCamView(mrtAprMenu.Get(), studioCamView, scamorthographicSize,
                                    studioEyewear.Get());
}

void UIMultiplayerEditMenu::DrawMorphFields() {
    auto* list = ScreenChildren::Get<UIList>(Panel(), "Tabs/Appearance/Fields");
    if (list == nullptr)
        return;
    // The callbacks hold a handle and look up the player, rider and UI afresh on each call. Raw
    // pointers captured here would go stale once the preview got another player or the screen was
    // destroyed.
    const Engine::Handle<UIMultiplayerEditMenu> self = SelfAs<UIMultiplayerEditMenu>();
    UIRiderMenu::DrawMorphRows(
        *list, UIRiderMenu::MorphBinding{
                   [self]() -> RiderMorphs* {
                       const UIMultiplayerEditMenu* screen = self.Get();
                       Player* player = screen != nullptr ? screen->StudioPlayerApr() : nullptr;
                       return player != nullptr ? player->GetComponent<RiderMorphs>().Get()
                                                : nullptr;
                   },
                   [self]() -> Kelm::Rider* {
                       const UIMultiplayerEditMenu* screen = self.Get();
                       return screen != nullptr ? screen->rider().get() : nullptr;
                   },
                   [self]() -> GameUI* {
                       const UIMultiplayerEditMenu* screen = self.Get();
                       return screen != nullptr ? screen->ui.Get() : nullptr;
                   }});
}
