#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class UITable;
class UIList;
class UIRiderMenu;
class UITeamMenu;
class Vendor;

// The riders table that several screens embed: the store's riders filtered by team and a
// search text, sorted by the header's column, optionally grouped under team headings, each
// row decorated by the table's mode. It changes no record except a row's role buttons and
// saves nothing; taps go to the owning screen (listener messages, an action) or open the
// rider editor, the rider card or the team card.
class UIRidersMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRidersMenu, Engine::Component)
public:
    using RiderPtr = std::shared_ptr<Kelm::Rider>;

    static void Reflect(Engine::TypeBuilder<UIRidersMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRidersMenu& table);

    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/Riders";
    // Group-key prefixes that put a group first or last.
    static constexpr const char* GroupFirst = "00000AAAAAAA";
    static constexpr const char* GroupLast = "ZZZZZZZZZZ";
    static constexpr const char* NoTeamHeading = "No Team";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    // The rider editor of the start interface's "Rider" menu.
    Engine::Handle<UIRiderMenu> uiRiderMenu;
    std::string messageName = "OnRiderClicked";
    std::string menuEnclosing;
    std::string teamFilter;
    std::string nameFilter;
    Engine::Handle<Engine::GameObject> listenerGob;
    bool overrideRiderClick = false;
    std::function<void(const RiderPtr&)> riderClickAction;
    bool autoScrollOnClick = true;
    bool hideAlwaysShowRidersOnSearch = true;
    int limitResults = 0;
    std::vector<RiderPtr> alwaysShowRidersAlpha;
    std::vector<RiderPtr> alwaysShowRiders;
    std::vector<RiderPtr> alwaysHideRiders;
    Engine::Handle<Engine::InputField> usernameInputFilter;
    Engine::Handle<Engine::GameObject> teamHeadingGob;
    std::function<void(const RiderPtr&, Engine::GameObject&, int)> onDecorate;
    std::optional<TableBuildInfo> lastTableBuildInfo;
    std::string autoScrollToRider;
    Engine::Handle<UITeamMenu> uiTeamMenu;
    RiderPtr selectedRider;

    void ShowTeamRoster(const std::string& sortBy);
    void OnBuildTable(const TableBuildInfo& info);
    void RebuildTable();
    void OnSearchRosterChanged();
    void RestoreScrollPosition();
    bool FilterRider(const RiderPtr& rider) const;
    void CreateNewRiderTap();
    void OnShowMenuRiders();
    void OnShowMenuTeam();
    void OnShowMenuRoster();

    // The sorting of one build: < 0 when a goes before b. The group key of the mode decides
    // first, then the column (reversed when descending); an unknown column compares equal.
    int CompareRiders(const Kelm::Rider& a, const Kelm::Rider& b, const std::string& sortBy,
                      bool ascending) const;
    // A rider of the career team; without a career team every teamless rider counts.
    static bool IsCareerRider(const Kelm::Rider& rider);
    UITable* Table() const;
    UIList* List() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void LookUp();
    std::string GroupKey(const Kelm::Rider& rider) const;
    bool IsAlwaysShown(const RiderPtr& rider) const;
    void DecorateRow(const RiderPtr& rider, Engine::GameObject& row, int position);
    void DecorateModeControls(const RiderPtr& rider, Engine::GameObject& row);
    void DecorateRole(const RiderPtr& rider, Engine::GameObject& container);
    float DecorateHeading(const RiderPtr& rider, Engine::GameObject& row, int position);
    void TapRow(const RiderPtr& rider);
    void SendToListener(const char* message, const std::any& argument) const;
    // Runs `action` on this table when `path` of `root` is a button and is tapped.
    void OnTap(Engine::GameObject& root, const std::string& path,
               std::function<void(UIRidersMenu&)> action);
    void Click() const;

    // State of one build.
    std::vector<RiderPtr> shownRiders;
    std::optional<const Kelm::Team*> lastTeam;  // empty: no heading made yet
    float offsetHeadingY = 0.0f;
    int searchToken = -1;
};
