#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class ModelRenderTexture;
class Player;
class UIKitPicker;
class Vendor;
namespace Kelm {
struct OnlinePlayer;
class PlayerData;
}  // namespace Kelm

// The menu "MultiplayerEditPlayer": the player edits the rider that stands for him online,
// the rider of his online profile. Identity, metrics and FTP are sent only by Save, which
// checks them and sends a changed copy of the profile to the login server; appearance
// changes act on the profile's rider at once, and kit changes go through the kit picker.
// Two previews: the appearance tab's (with a face view) and the kit tab's.
class UIMultiplayerEditMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIMultiplayerEditMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMultiplayerEditMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIMultiplayerEditMenu& screen);

    static constexpr const char* MenuName = "MultiplayerEditPlayer";
    static constexpr const char* RoadCategory = "road";
    static constexpr const char* TTCategory = "TT";
    static constexpr const char* KitImagePath = "Panel/Tabs/Kit/RiderImage";
    static constexpr const char* AppearanceImagePath = "Panel/Tabs/Appearance/RiderImage";

    static UIMultiplayerEditMenu* Instance() { return instance.Get(); }

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<Engine::Dropdown> countryDropdown;
    Engine::Handle<Engine::GameObject> riderMenu;
    std::string currentMenu;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<Engine::CanvasGroup> appearanceTab;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<UIKitPicker> uiKitPicker;
    float lastMenuShown = -1;
    int studioCamView = 0;
    float scamorthographicSize = 0;
    Engine::Handle<Engine::GameObject> studioEyewear;
    Engine::Handle<Engine::Button> roadCatTabBtn, ttCatTabBtn;
    Engine::Handle<GameUI> kitCategoriesUI;
    std::string currentCategory = RoadCategory;
    Engine::Handle<ModelRenderTexture> mrtKitMenu, mrtAprMenu;
    // Layout field: the studio both previews are rendered in.
    Engine::Handle<Engine::GameObject> miniStudioTemplate;

    // The rider of the online profile; none before the profile arrived.
    std::shared_ptr<Kelm::Rider> rider() const;
    Player* StudioPlayerKit() const;
    Player* StudioPlayerApr() const;
    Kelm::Discipline Discipline() const;

    void ShowRider();
    void OnShowMenuMultiplayerEditPlayer();
    void ShowTabMenu(const std::string& name);
    void SaveRider();
    // Back to the menu the editor was opened from; nothing is sent.
    void CloseTap();
    void SelectCatTab(const std::string& category);
    void RefreshKit();
    void Refresh();
    void NextPedalExpression();
    void PreviousPedalExpression();
    void OnStudioPexChanged();
    void UpdateAppearanceValues();
    void ToggleStudioCamView();
    void UpdateStudios();
    void UpdateStudioPlayers();
    void UpdatePowerInfo();
    void UpdateCountryIcon();
    void CheckCadenceInputField();
    // A Kit tab button: opens the kit picker on the slot its argument names.
    void OpenKitPicker(const std::string& slotPicker);

protected:
    void Awake() override;
    void Start() override;

private:
    void LookUp();
    Vendor* Store() const;
    Engine::GameObject& Panel() const;
    void Fill();
    void UpdateStudio(ModelRenderTexture& preview, const Engine::Vector3& offset);
    void UpdateStudioPlayer(ModelRenderTexture* preview);
    void UpdateKitUI();
    void UpdateCategorySwitches();
    void UpdatePexPicker();
    void DrawMorphFields();
    void WireControls();
    // The profile to send: a copy of the live one with the typed entries; nothing (with the
    // notice shown) when an entry is refused.
    std::optional<Kelm::OnlinePlayer> EditedProfile();
    // The rider of a profile that has none yet, from the player's own profile.
    static std::shared_ptr<Kelm::Rider> FirstOnlineRider(const Kelm::PlayerData* player);
    static constexpr int FirstRiderAge = 30;

    static inline Engine::Handle<UIMultiplayerEditMenu> instance;
};
