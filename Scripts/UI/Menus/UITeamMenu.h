#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/Kit.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class ModelRenderTexture;
class Player;
class UIKitPicker;
class UISignRiderMenu;
class UITerminateContractMenu;
class Vendor;

// The team editor of the menu "Team": one team's name and country, its road and time-trial
// kits beside a preview rider, its staff and its roster, in four tabs. It edits the live
// record of the store; only SaveTeam (after the name rules) marks a new team created and
// writes it. The new-team wizard drives it through ShowTeam, ShowTabMenu, ShowSaveTip and the
// public tutorial fields.
class UITeamMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITeamMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITeamMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITeamMenu& screen);
    static UITeamMenu* Instance() { return instance.Get(); }

    static constexpr const char* RoadCategory = "road";
    static constexpr const char* TTCategory = "TT";
    static constexpr const char* TabIdentityPath = "Panel/TabButtons/Tab_Identity";
    static constexpr const char* TabKitPath = "Panel/TabButtons/Tab_Kit";
    static constexpr const char* TabStaffPath = "Panel/TabButtons/Tab_Staff";
    static constexpr const char* TabRosterPath = "Panel/TabButtons/Tab_Roster";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* KredosPath = "Panel/KredosBox/Kredos";
    static constexpr const char* SeasonPointsPath = "Panel/SpBox/SeasonPoints";
    static constexpr const char* DeletePath = "Panel/ButtonDelete";
    static constexpr const char* SaveTipPath = "Panel/TipSave";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* NameFieldPath = "Panel/Tabs/Identity/InputFieldTeam";
    static constexpr const char* CountryPath = "Panel/Tabs/Identity/Dropdown";
    static constexpr const char* FlagPath = "Panel/Tabs/Identity/Flag";
    static constexpr const char* NameTipPath = "Panel/Tabs/Identity/TipName";
    static constexpr const char* CountryTipPath = "Panel/Tabs/Identity/TipCountry";
    static constexpr const char* IdentitySaveTipPath = "Panel/Tabs/Identity/TipSave";
    static constexpr const char* RiderImagePath = "Panel/Tabs/Kit/RiderImage";
    static constexpr const char* RoadSwitchPath = "Panel/Tabs/Kit/RiderImage/RoadSwitch";
    static constexpr const char* TTSwitchPath = "Panel/Tabs/Kit/RiderImage/TTSwitch";
    static constexpr const char* KitCategoriesPath = "Panel/Tabs/Kit/Categories";
    static constexpr const char* TailorTipPath = "Panel/Tabs/Kit/TipTailor";
    static constexpr const char* StaffAddTipPath = "Panel/Tabs/Staff/ButtonAdd/Tip";
    static constexpr const char* RosterAddTipPath = "Panel/Tabs/Roster/ButtonAdd/Tip";
    static constexpr const char* RosterTablePath = "Panel/Tabs/Roster/Riders";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    // The roster table of the Roster tab.
    Engine::Handle<UIRidersMenu> uiRidersMenu;
    // The roster screen ("Roster" of the start interface) and its two tables: the riders to
    // sign ("Panel/Riders") and the team's roster ("Panel/Roster"); found when first needed.
    Engine::Handle<UIRidersMenu> uiRidersMenuRosterLeft;
    Engine::Handle<UIRidersMenu> uiRidersMenuRosterRight;
    // The start interface's "SignRider" and "TerminateContract" screens, found at first use.
    Engine::Handle<UISignRiderMenu> uiSignRiderMenu;
    Engine::Handle<UITerminateContractMenu> uiTerminateContractMenu;
    Engine::Handle<Engine::Dropdown> countryDropdown;
    Engine::Handle<Engine::InputField> teamInputField;
    Engine::Handle<GameUI> tabs;
    // The preview rider, made on first need and re-dressed afterwards.
    Engine::Handle<Player> studioPlayer;
    Engine::Handle<ModelRenderTexture> mrt;
    std::string currentCategory = RoadCategory;
    Engine::Handle<Engine::Button> roadCatTabBtn;
    Engine::Handle<Engine::Button> ttCatTabBtn;
    Engine::Handle<UIKitPicker> uiKitPicker;
    Engine::Handle<GameUI> kitCategoriesUI;
    Engine::Handle<Engine::GameObject> rosterMenu;
    // Shown after saving a team that existed before; empty means "Teams".
    std::string returnMenu;
    // When set, a successful save runs it once instead of navigating.
    std::function<void()> onBackButtonPressedOverride;
    bool AllowAllTailorKitTypesOverride = false;
    int maxTeamNameLength = Kelm::Team::maxNameLength;
    // The record being edited: a live record of the store, not a copy.
    std::shared_ptr<Kelm::Team> team;
    // Layout field: the studio the preview is rendered in.
    Engine::Handle<Engine::GameObject> miniStudioTemplate;

    bool IsTutorial() const { return isTutorial; }
    void SetTutorial(bool tutorial) { isTutorial = tutorial; }
    // The kit of the current category: the time-trial kit for "TT", the road kit for "road".
    Kelm::Kit* kit() const;
    Kelm::Discipline Discipline() const;

    void ShowTeam(std::shared_ptr<Kelm::Team> edited, const std::string& fromMenu, bool tutorial);
    void ShowTabMenu(const std::string& name);
    // Shows the reminder to save the team ("Panel/TipSave").
    void ShowSaveTip();
    void Refresh();
    void RefreshKit() { Refresh(); }
    void RefreshKredos() { UpdateKredosLabel(); }
    void UpdateKredosLabel();
    Player* GetStudioPlayer() const;

    void OnShowMenuTeam();
    void OnStaffSaved();
    void OnRiderClicked(const std::shared_ptr<Kelm::Rider>& rider);
    void OnKitCustomColorChanged() {}

    void SaveTeam();
    void DeleteTeam();
    // Prepares the roster screen's two tables for the team and shows it.
    void EditTeamRoster();
    void SelectCatTab(const std::string& category);
    void SelectTailorButton();
    void HideCountryTip();
    void OnTeamNameInputChanged();
    void OnCountryDropdownChanged();
    void ReturnMenu();
    // Open the signing and termination screens for a rider of the roster screen.
    void ShowSignRiderFromRoster(const std::shared_ptr<Kelm::Rider>& rider);
    void ShowTerminateRiderFromRoster(const std::shared_ptr<Kelm::Rider>& rider);

    // The notice refusing the entries, in the order the player meets them; none to save.
    std::optional<std::string> SaveRefusal(const std::string& typedName) const;
    // The road and time-trial switches of a Kit tab: the current category's rests grey.
    static void TintCategorySwitches(Engine::Button* road, Engine::Button* tt,
                                     const std::string& current);

protected:
    void Awake() override;
    void Start() override;

private:
    void LookUp();
    void WireControls();
    void UpdateTeamNameLabel();
    void UpdateFlag();
    void UpdateCategorySwitches();
    void ShowKitCategory();
    void UpdateStudio();
    void UpdateStudioPlayer();
    std::optional<Kelm::Country> GetCountryFromDropdown() const;
    void SetTip(const char* path, bool shown) const;
    bool StaffTabShown() const;
    bool IsCareerTeam(const std::shared_ptr<Kelm::Team>& candidate) const;
    void RemoveTeam(const std::shared_ptr<Kelm::Team>& removed);

    bool isTutorial = false;
    static inline Engine::Handle<UITeamMenu> instance;
};
