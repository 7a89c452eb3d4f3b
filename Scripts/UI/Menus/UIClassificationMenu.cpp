/*
 * Fills the in-race results table from the running session and handles its buttons. A show or
 * update message refreshes the world and interface handles through LookUp, then DrawClassification
 * asks RowsOf for the rows, title and row kind and binds them to the list. RowsOf picks either the
 * session's own times or the stored general classification, and reduces team results through
 * TeamRows. An online session takes another way: tapping for the results opens the remote result
 * screen instead of this menu.
 */
#include "Scripts/UI/Menus/UIClassificationMenu.h"

#include <map>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/ResultRowLook.h"
#include "Scripts/UI/Menus/UIRemoteRaceResultMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"

namespace {

// Team rows appear once the team's third rider is classified.
constexpr int TeamRowRider = 3;

}  // namespace

// Nothing in this class assigns the two row templates, so they are exposed as fields to be set
// from outside.
void UIClassificationMenu::Reflect(Engine::TypeBuilder<UIClassificationMenu>& t) {
    t.Field("individualRow", &UIClassificationMenu::individualRow)
        .Field("teamRow", &UIClassificationMenu::teamRow)
        .Message("OnShowMenuClassification", &UIClassificationMenu::OnShowMenuClassification)
        .Message("OnClassificationUpdated", &UIClassificationMenu::OnClassificationUpdated)
        .Message("ShowClassificationTap", &UIClassificationMenu::ShowClassificationTap)
        .Message("Finish", &UIClassificationMenu::Finish)
        .Message("CloseTap", &UIClassificationMenu::CloseTap);
}

std::vector<ScreenPath> UIClassificationMenu::RequiredPaths(const UIClassificationMenu& screen) {
    std::vector<ScreenPath> paths{Requires<Engine::Button>(ClosePath), Requires<UIList>(ListPath),
                                  Requires<Engine::Text>(TitlePath)};
    for (const Engine::GameObject* row : {screen.individualRow.Get(), screen.teamRow.Get()}) {
        // An unset template is reported as an entry of its own, and the loop goes on so that the
        // other template is still checked.
        if (row == nullptr) {
            paths.push_back(ScreenPath{"(row template not set)"});
            continue;
        }
        paths.push_back(Requires<Engine::Image>("", row));
        paths.push_back(Requires<Engine::Image>("Flag", row));
        paths.push_back(Requires<Engine::Text>("Position", row));
        paths.push_back(Requires<Engine::Text>("Time", row));
        paths.push_back(Requires<Engine::Image>("Trophy", row));
        paths.push_back(Requires<Engine::Image>("PositionSlice", row));
    }
    return paths;
}

// A handle is looked up only while it is empty, so entry points can call this freely, and an
// instance that appears late is found by a later call.
void UIClassificationMenu::LookUp() {
    if (!world) {
        if (World* found = World::Instance())
            world = found->SelfAs<World>();
    }
    if (!ui) {
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    }
}

void UIClassificationMenu::OnShowMenuClassification() {
    LookUp();
    DrawClassification();
}

// An update that arrives while the menu is hidden is dropped, because showing the menu draws it
// afresh.
void UIClassificationMenu::OnClassificationUpdated() {
    LookUp();
    const GameUI* global = ui.Get();
    if (global != nullptr && global->IsMenuShowing(MenuName))
        DrawClassification();
}

void UIClassificationMenu::ShowClassificationTap() {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    global->Click();
    const World* ride = world.Get();
    const std::shared_ptr<Kelm::Session> session = ride != nullptr ? ride->session : nullptr;
    if (session && session->online) {
        // Online results belong to an event: a free ride has none to show.
        const GameServerClientUtility* hub = GameServerClientUtility::Instance();
        UIRemoteRaceResultMenu* remote = UIRemoteRaceResultMenu::Instance();
        // A missing hub, no joined event and a missing result screen all end in the same notice.
        if (hub == nullptr || !hub->MyOnlineEvent || remote == nullptr) {
            global->Notice(NoEventNotice);
            return;
        }
        remote->ShowEventResult(hub->MyOnlineEvent, static_cast<int>(Kelm::ResultsMode::Result),
                                "");
        return;
    }
    // Also reached when there is no session at all; DrawClassification then leaves the list
    // untouched.
    global->ShowMenu(MenuName, true);
}

void UIClassificationMenu::Finish() {
    LookUp();
    if (World* ride = world.Get())
        ride->QuitToMainMenuTap();
}

void UIClassificationMenu::CloseTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->HideMenuTap(MenuName);
}

// The order of the input decides the result. For finishers A, B, A, A, B, B, team A gets its row
// at the fourth finisher and B at the sixth. A team with fewer than three finishers gets no row.
std::vector<Kelm::TimeResult> UIClassificationMenu::TeamRows(
    const std::vector<Kelm::TimeResult>& riders) {
    std::vector<Kelm::TimeResult> teams;
    std::map<std::string, int> counted;
    const Vendor* store = Vendor::Instance();
    for (const Kelm::TimeResult& row : riders) {
        // Counts first, then compares for equality: the third rider passes, while a fourth or
        // fifth does not add a second row for the same team.
        if (++counted[row.teamName] != TeamRowRider)
            continue;
        // The clone keeps the third rider's time as the team's time and leaves the input row
        // unchanged.
        Kelm::TimeResult team = row.Clone();
        // The team's flag; a team no longer stored shows none.
        const std::shared_ptr<Kelm::Team> record =
            store != nullptr ? store->teams.Get(row.teamId) : nullptr;
        team.countryCode = record ? record->countryCode : std::string();
        teams.push_back(std::move(team));
    }
    return teams;
}

UIClassificationMenu::Drawing UIClassificationMenu::RowsOf(const Kelm::Session& session,
                                                           bool generalPodium) {
    Drawing drawing;
    drawing.rows = session.TimeResultsSorted();
    drawing.title = session.FullName();
    // Only a racing session carries a race result; for another kind the cast gives null and the
    // session's own rows stay.
    const auto* racing = dynamic_cast<const Kelm::SessionRacing*>(&session);
    if (generalPodium && racing != nullptr && racing->raceResult) {
        drawing.rows = racing->raceResult->gcResults;
        const std::shared_ptr<Kelm::Race> root = racing->RootRace();
        drawing.title = (root ? root->name : std::string()) + GeneralClassificationSuffix;
    }
    // The first row's type decides for the whole list. This runs after the choice above, so a
    // general classification made of team rows is reduced as well.
    if (!drawing.rows.empty() && drawing.rows.front().type == Kelm::ResultType::Team) {
        drawing.teams = true;
        drawing.rows = TeamRows(drawing.rows);
    }
    return drawing;
}

void UIClassificationMenu::DrawClassification() {
    World* ride = world.Get();
    auto* list = ScreenChildren::Get<UIList>(*gameObject, ListPath);
    const std::shared_ptr<Kelm::Session> session = ride != nullptr ? ride->session : nullptr;
    if (!session || list == nullptr)
        return;
    // Once everyone is classified the race is left through Finish, until the podium runs.
    if (auto* close = ScreenChildren::Get<Engine::Button>(*gameObject, ClosePath))
        close->interactable = !session->EveryoneFinished() || ride->PodiumActive;
    const Podium* podium = Podium::Instance();
    const Drawing drawing =
        RowsOf(*session, podium != nullptr && podium->mode == Kelm::PodiumMode::GC);
    // Must come before the call to front() below, which needs at least one row. Team results can
    // also end up here, when no team has three finishers yet.
    if (drawing.rows.empty()) {
        list->Clear();
        return;
    }
    ScreenChildren::SetText(*gameObject, TitlePath, drawing.title);
    // The template has to be chosen before Build creates rows; if the wanted one is not set, the
    // list keeps its present template.
    if (Engine::GameObject* row = (drawing.teams ? teamRow : individualRow).Get())
        list->listItemTemplate = row->Self();
    // Stays empty when the session has no player or the player has no rider; the row code tests
    // for this so that no row is then marked as the player's own.
    const std::string ownRider = session->myPlayer && session->myPlayer->rider
                                     ? session->myPlayer->rider->id
                                     : std::string();
    const float firstRiderTime = drawing.rows.front().time;
    Engine::Handle<GameUI> global = ui;
    Engine::Handle<UIList> listHandle = list->SelfAs<UIList>();
    // The click handler can run long after this method has returned, so it holds a handle by
    // value. The row filler captures locals by reference and is valid only during this call.
    list->Build<Kelm::TimeResult>(
        drawing.rows,
        [global](const Kelm::TimeResult&) {
            if (GameUI* container = global.Get())
                container->Click();
        },
        [&](const Kelm::TimeResult& result, Engine::GameObject& row, int position) {
            ResultRowLook::Flag(row, "Flag", result);
            if (auto* background = row.GetComponent<Engine::Image>().Get()) {
                // Positions count from 0, so the first row gets the darker shade, 15/255, and the
                // second the lighter, 35/255.
                const float grey = (position % 2 == 1 ? 35.0f : 15.0f) / 255.0f;
                background->color = Engine::Color{grey, grey, grey, 1.0f};
            }
            TableRows::SetTextAt(row, "Position", std::to_string(position + 1));
            // A rider no longer stored keeps the name and team frozen in the row.
            const std::shared_ptr<Kelm::Rider> rider = result.Rider();
            TableRows::SetTextAt(row, "Name",
                                 rider ? rider->FullNameNaturalCapped() : result.FullName());
            TableRows::SetTextAt(row, "Team", rider ? rider->TeamName() : result.teamName);
            TableRows::SetTextAt(
                row, "Time", ResultRowLook::TimeOrGap(result.time, position == 0, firstRiderTime));
            ResultRowLook::Trophy(row, position);
            // The player's own row gets a blue position slice and is scrolled into view.
            if (!ownRider.empty() && result.riderId == ownRider) {
                if (auto* slice = TableRows::ComponentAt<Engine::Image>(row, "PositionSlice"))
                    slice->color = Engine::Color{0, 0, 1, 1};
                if (UIList* shown = listHandle.Get())
                    shown->ScrollTo(row);
            }
        });
}

TAVRIN_REGISTER_COMPONENT(UIClassificationMenu);
TAVRIN_SCREEN_CONTRACT(UIClassificationMenu);
