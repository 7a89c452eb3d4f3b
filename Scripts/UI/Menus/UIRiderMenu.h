#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/TeamRole.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class ModelRenderTexture;
class Player;
class RiderController;
class RiderMorphs;
class UIList;
class Vendor;

// The menu "Rider": edits one rider of the player's store (identity, metrics, power,
// abilities and appearance) beside a 3D preview in a small studio. Saving checks the
// entries in a fixed order and stores the rider; an empty name on a rider never saved
// removes it. Abilities and appearance change the rider in memory as they move; only the
// save writes the file.
class UIRiderMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRiderMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRiderMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRiderMenu& screen);

    // The weights a stored rider may hold.
    static constexpr float MinWeight = Kelm::Rider::MinWeight, MaxWeight = Kelm::Rider::MaxWeight;
    static constexpr float MinHeight = 0.1f;  // m
    static constexpr const char* FaceCamPath =
        "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/spine01/"
        "neck01/head/FaceCam";
    static constexpr const char* EyewearPath =
        "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/spine01/"
        "neck01/head/EyewearItem";
    static constexpr const char* HelmetPath =
        "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/spine01/"
        "neck01/head/HeadItem";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<Engine::Dropdown> countryDropdown;
    Engine::Handle<Engine::GameObject> riderMenu;
    std::string currentMenu;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<Engine::CanvasGroup> appearanceTab;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Player> studioPlayer;
    Engine::Handle<RiderController> rcontrollerStudio;
    Engine::Handle<RiderMorphs> riderMorphs;
    Engine::Handle<ModelRenderTexture> mrt;
    float lastMenuShown = -1;
    int studioCamView = 0;
    float scamorthographicSize = 0;
    Engine::Handle<Engine::GameObject> studioEyewear;
    Engine::Handle<Engine::GameObject> studioHelmet;
    std::shared_ptr<Kelm::Rider> rider;
    // Layout field: the studio the preview is rendered in.
    Engine::Handle<Engine::GameObject> miniStudioTemplate;

    void ShowRider(std::shared_ptr<Kelm::Rider> edited);
    void OnShowMenuRider();
    void SaveRider();
    void DeleteRiderTap();
    void DeleteRider();
    void UpdatePowerInfo();
    void UpdateRiderStats();
    void UpdateAppearanceValues();
    void CheckCadenceInputField();
    void UpdateCountryIcon();
    void OnRoleDropdownUpdate();
    void NextPedalExpression();
    void PreviousPedalExpression();
    void OnStudioPexChanged();
    void ToggleStudioCamView();
    // Makes a rider object inert for a preview: no motion, no AI, no triggers, highest detail.
    static void SanitizeStudioSubject(Engine::GameObject& subject, Player& studioPlayer);
    // Renders the preview of a rider from the pooled rider template in the studio given and
    // returns the shown subject, or nullptr when the preview could not be made.
    static Engine::GameObject* RenderStudioRider(
        ModelRenderTexture& preview, Engine::GameObject& screen,
        const Engine::Handle<Engine::GameObject>& miniStudio, const Engine::Vector3& offset,
        Engine::CanvasGroup* hook);
    // Renders a preview rider, dresses it (`dress` runs once the rider object is known), makes
    // it inert and points the preview's orbiting camera at its "Heart". None when the preview
    // could not be made.
    static Engine::Handle<Player> OpenStudioRider(
        ModelRenderTexture& preview, Engine::GameObject& screen,
        const Engine::Handle<Engine::GameObject>& miniStudio, const Engine::Vector3& offset,
        Engine::CanvasGroup* hook, const std::function<void(Player&)>& dress);
    // --- Shared with the online rider editor, which lays out the same fields ---
    // The typed entries of the Metrics and Appearance tabs, strictly parsed.
    struct Entries {
        float weight = 0, height = 0, cadence = 0;
        Engine::DateTime dateOfBirth;
    };
    // The heights a screen takes, in metres; birth years outside are refused.
    struct EntryLimits {
        float minHeight = MinHeight;
        float maxHeight = std::numeric_limits<float>::infinity();
        int earliestBirthYear = 1;
        int latestBirthYear = 9999;
    };
    // The notice refusing the entries under `panel`, or nothing when they can be stored.
    static std::optional<std::string> ReadEntries(const Engine::GameObject& panel,
                                                  const EntryLimits& limits, Entries& entries);
    static void FillCountryDropdown(Engine::Dropdown& dropdown, const Vendor* store,
                                    const std::string& countryName);
    static std::optional<Kelm::Country> CountryOf(const Engine::Dropdown* dropdown,
                                                  const Vendor* store);
    // The flag of the dropdown's country under `panel`.
    static void ShowCountryFlag(const Engine::GameObject& panel, const Engine::Dropdown* dropdown,
                                const Vendor* store);
    // The three power boxes from the FTP slider and the typed weight under `panel`.
    static void ShowPowerFigures(const Engine::GameObject& panel);
    static void ShowBirthDate(const Engine::GameObject& panel, const Engine::DateTime& born);
    // Whole-body view (0) or face view (1) of a preview; `hiddenInFace` goes in the face view.
    static void ApplyStudioCamView(ModelRenderTexture* preview, int view, float orthographicSize,
                                   Engine::GameObject* hiddenInFace);
    // What the morph rows act on, looked up at each use: the preview rig may change.
    struct MorphBinding {
        std::function<RiderMorphs*()> shapes;
        std::function<Kelm::Rider*()> rider;
        std::function<GameUI*()> ui;
    };
    // One row per shape of the rig (the "female" one aside): a slider writes the rider's
    // morph and the rig's, the reset button asks first.
    static void DrawMorphRows(UIList& list, const MorphBinding& binding);
    std::optional<Kelm::Country> GetCountryFromDropdown() const;
    Kelm::TeamRole GetTeamRoleFromDropdown() const;
    float GetFTP() const;
    void UpdateBirthDate();
    void UpdatePexPicker();
    void UpdateStudio();
    void UpdateStudioPlayer();
    void SetupRiderRolesDropdown();
    void UpdateRiderRoleDescription();
    void DrawMorphFields();

protected:
    void Start() override;

private:
    void LookUp();
    Engine::GameObject& Panel() const;
    float SliderValue(const char* path) const;
    void SetSlider(const char* path, float value) const;
    void ShowCurrentMenu();
    void WireControls();
    static Engine::Routine ForceHighestLODLater(Engine::Handle<Engine::GameObject> target);
};
