#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Scripts/Riders/Commandable.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class GameUI;
class Player;
class UIList;
class UITipManager;
class Vendor;
class World;

// The team commands menu "Commands": a pause overlay in which the player picks riders of his
// team and gives them one command of the command table. Opening it pauses the ride; a command
// goes to every selected rider and closes it. Its IssueCommand also serves the quick command
// buttons of the in-race screen, which command the watched rider.
class UICommandsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UICommandsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UICommandsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UICommandsMenu& screen);

    static constexpr const char* MenuName = "Commands";
    static constexpr const char* RidersListPath = "Panel/RidersList";
    static constexpr const char* CommandsListPath = "Panel/CommandsList";
    static constexpr const char* AllButtonPath = "Panel/ButtonAll";
    static constexpr const char* AllLabelPath = "Panel/ButtonAll/Text";
    static constexpr const char* CloseButtonPath = "Panel/ButtonClose";
    static constexpr const char* NoRiderSelected = "Select some rider(s) first";

    static UICommandsMenu* Instance() { return instance.Get(); }

    Engine::Handle<World> world;
    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIList> ridersList, commandsList;
    Engine::Handle<UITipManager> igTips;
    // The riders' rows in row order, each with the toggle that selects it.
    std::vector<std::pair<Engine::Handle<Player>, Engine::Handle<Engine::Toggle>>> playerToggles;
    bool wasPaused = false;

    void OnShowMenuCommands();
    void ToggleSelectAllRiders();
    void CloseCommandsMenu();
    // A quick command by its member name, to the watched rider.
    void IssueCommand(std::string command);
    bool IsAllToggled() const;
    bool IsAnyToggled() const;
    // The command table entries offered for the riders selected now.
    std::vector<const Commandable*> ListedCommands() const;
    // A command row tapped.
    void ChooseCommand(const Commandable& entry);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UICommandsMenu> instance;
    bool building = false;  // toggles switched while the rows are made rebuild nothing

    void LookUp();
    void Click();
    void BuildRiders();
    void BuildCommands();
    void UpdateAllLabel();
};
