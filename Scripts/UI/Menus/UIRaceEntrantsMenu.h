#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class GameUI;
class UIRaceMenu;
class Vendor;

// The start list inside the race editor: the entrants of the editor's copy with flag, name,
// team and role, sortable by name, role and team. A row opens the rider card; the entry
// button stays usable while the race has not ended.
class UIRaceEntrantsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRaceEntrantsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRaceEntrantsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRaceEntrantsMenu& screen);

    static constexpr const char* TablePath = "Table";
    static constexpr const char* ListPath = "Riders";

    using RiderPtr = std::shared_ptr<Kelm::Rider>;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<UIRaceMenu> uiRaceMenu;

    void OnShowMenuEntrants();
    void BuildEntrantsList();
    void OnBuildTable(const TableBuildInfo& info);
    void OnEntrantsChanged();
    void SetNewEntrants(const std::vector<RiderPtr>& entrants);
    static std::vector<RiderPtr> Sorted(std::vector<RiderPtr> riders, const TableBuildInfo& info);

private:
    void LookUp();
    void DecorateRow(const RiderPtr& rider, Engine::GameObject& row, int position);
};
