#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class GameUI;
class Vendor;

// The races table "Races": every stored race the calendar shows, sortable by name, type, map
// and date. A row opens its race in the race editor; a button makes a new race there.
class UIRacesMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRacesMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRacesMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRacesMenu& screen);

    static constexpr const char* MenuName = "Races";
    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/Races";

    using RacePtr = std::shared_ptr<Kelm::Race>;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    std::string autoScrollToRace;

    void OnShowMenuRaces();
    void OnBuildTable(const TableBuildInfo& info);
    void CreateNewRaceTap();
    // Back to the dashboard the table is opened from.
    void BackTap();
    // The races listed, in the table's order.
    std::vector<RacePtr> Rows(const TableBuildInfo& info) const;

private:
    void LookUp();
    void Open(const RacePtr& race);
    void DecorateRow(const RacePtr& race, Engine::GameObject& row, int position);
};
