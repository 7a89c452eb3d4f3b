#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Content/Workout.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;
class UIWorkout;
class Vendor;

// The workout editor (menu "Workout"): the name and description on the tab "Identity", the
// blocks on the tab "Blocks" with the graph, the selected block's zone, cadence and duration
// and a worked example in watts. It edits the stored record itself; only Save writes it.
class UIWorkoutMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIWorkoutMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIWorkoutMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIWorkoutMenu& screen);

    static constexpr const char* MenuName = "Workout";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* DurationPath = "Panel/Duration";
    static constexpr const char* NamePath = "Panel/Tabs/Identity/InputFieldName";
    static constexpr const char* DescPath = "Panel/Tabs/Identity/InputFieldDesc";
    static constexpr const char* PropertiesPath = "Panel/Tabs/Blocks/Properties";
    static constexpr const char* NoBlockPath = "Panel/Tabs/Blocks/NoBlock";
    static constexpr const char* GraphPath = "Panel/Tabs/Blocks/Workout";
    static constexpr const char* BlockNamePath = "Panel/Tabs/Blocks/Name";
    static constexpr const char* ZonePath = "Panel/Tabs/Blocks/Properties/InputFieldZone";
    static constexpr const char* CadencePath = "Panel/Tabs/Blocks/Properties/InputFieldCadence";
    static constexpr const char* MinutesPath = "Panel/Tabs/Blocks/Properties/InputFieldDurationM";
    static constexpr const char* SecondsPath = "Panel/Tabs/Blocks/Properties/InputFieldDurationS";
    static constexpr const char* ExamplePath = "Panel/Tabs/Blocks/Properties/Example";

    // Seconds without a further edit before the fields show the bounded values.
    static constexpr float RewriteDelay = 3.0f;
    // Seconds after a block deletion during which the next one asks nothing.
    static constexpr float DeleteWithoutAskingFor = 60.0f;

    static constexpr const char* NameNotice =
        "Please give your workout a name via the Identity tab";
    static constexpr const char* BlocksNotice =
        "Please give your workout some blocks on the Blocks tab";

    // A block's properties as typed, read strictly (the whole text a finite number, else 0)
    // and bounded: zone 0.5 .. 7, cadence 10 .. 130, minutes 0 .. 300, seconds 0 .. 59 and at
    // least 3 when the minutes are 0.
    struct BlockProperties {
        float zone = 0.0f;
        float cadence = 0.0f;
        float duration = 0.0f;  // seconds
    };
    static BlockProperties ReadProperties(std::string_view zone, std::string_view cadence,
                                          std::string_view minutes, std::string_view seconds);

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> tabs;
    std::string returnMenu;
    Engine::Handle<UIWorkout> uiWorkout;
    // Seconds since start of the last property edit; 0 when no rewrite is pending.
    double lastUpdateProperties = 0.0;
    // Seconds since start of the last block deletion; 0 before the first.
    double lastConfirmedDelete = 0.0;
    std::shared_ptr<Kelm::Workout> workout;
    // The index of the selected block.
    std::optional<int> currentBlock;

    void ShowWorkout(std::shared_ptr<Kelm::Workout> shown, const std::string& toMenu);
    void OnShowMenuWorkout();
    void OnShowMenuIdentity();
    void ShowTabMenu(const std::string& menu);
    void SaveWorkout();
    void DeleteWorkout();
    void AddBlockTap();
    void DeleteBlockTap();
    void UpdateBlockProperties();

    void AddBlock();
    void DeleteBlock();
    void SetCurrentBlock(std::optional<int> index);
    void UpdateBlockGraphics();
    void UpdateNameLabel();
    void UpdateBlockName();
    void UpdateExample();
    void ReturnMenu();
    Kelm::WorkoutBlock* SelectedBlock() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void LookUp();
    void WireControls();
    void Click() const;
    void Redraw();
    bool wired = false;
    // Set while the screen writes its own fields, so their change events are not edits.
    bool writingFields = false;
};
