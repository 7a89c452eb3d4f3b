#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class GameUI;
class Vendor;
namespace Kelm {
class Team;
}

// The start list of the career team on the menu "EnterRace": one tap enters or withdraws a
// rider of the career team, a button enters the whole roster up to the race's squad size. It
// changes the race it is given (the working copy of the screen that opened it) and tells the
// listeners "OnEntrantsChanged" after every change.
class UIEnterRaceMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIEnterRaceMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIEnterRaceMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIEnterRaceMenu& screen);

    static constexpr const char* MenuName = "EnterRace";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/Riders";

    using RiderPtr = std::shared_ptr<Kelm::Rider>;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    RiderPtr autoScrollToRider;
    // The screens told about every change; the second may be empty.
    Engine::Handle<Engine::GameObject> listenerGob;
    Engine::Handle<Engine::GameObject> listenerGob2;
    // Set by UIService::ShowEnterRaceMenu before the menu shows.
    std::shared_ptr<Kelm::Race> race;

    std::shared_ptr<Kelm::Team> team() const;
    void OnShowMenuEnterRace();
    void BuildList();
    void OnBuildTable(const TableBuildInfo& info);
    // Enters or withdraws one rider; false when the rider was refused.
    bool SelectRider(const RiderPtr& rider, bool positiveOnly);
    void SelectAllTap();
    void CloseTap();

    static std::vector<RiderPtr> Sorted(std::vector<RiderPtr> riders, const TableBuildInfo& info);

private:
    void LookUp();
    void DecorateRow(const RiderPtr& rider, Engine::GameObject& row, int position);
    void Notice(const std::string& message) const;
};
