/*
 * Lets the player pick riders and give them a command while the ride is paused. Opening the menu
 * pauses the world, builds the rider rows and then the command rows, and selects the watched
 * rider. A toggle change rebuilds the commands, whose choice depends on the selected riders;
 * choosing one sends it to them and closes the menu. IssueCommand is a shorter way that goes
 * straight to the watched rider. The rows' toggles in playerToggles are the one record of who is
 * selected.
 */
#include "Scripts/UI/Ingame/UICommandsMenu.h"

#include <algorithm>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Ingame/UIIngameSlider.h"
#include "Scripts/UI/UIDraggableRect.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITipManager.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionType.h"
#include "Scripts/World/World.h"

TAVRIN_REGISTER_COMPONENT(UICommandsMenu);
TAVRIN_SCREEN_CONTRACT(UICommandsMenu);

namespace {
// Null when either the child or its component is missing, so a row may lack a part and still be
// filled in.
template <typename T>
T* PartOf(Engine::GameObject& row, const char* path) {
    Engine::Transform* found = row.transform.Find(path);
    return found ? found->gameObject->GetComponent<T>().Get() : nullptr;
}

void ReturnDrawer() {
    if (UIDraggableRect* drawer = UIIngameSlider::Instance())
        drawer->GoToMax();
}
}  // namespace

void UICommandsMenu::Reflect(Engine::TypeBuilder<UICommandsMenu>& t) {
    // These strings are the names the messages arrive under; renaming a method does not change
    // them.
    t.Message("OnShowMenuCommands", &UICommandsMenu::OnShowMenuCommands)
        .Message("ToggleSelectAllRiders", &UICommandsMenu::ToggleSelectAllRiders)
        .Message("CloseCommandsMenu", &UICommandsMenu::CloseCommandsMenu)
        .Message("IssueCommand", &UICommandsMenu::IssueCommand);
}

std::vector<ScreenPath> UICommandsMenu::RequiredPaths(const UICommandsMenu&) {
    return {Requires<UIList>(RidersListPath), Requires<UIList>(CommandsListPath),
            Requires<Engine::Button>(AllButtonPath), Requires<Engine::Text>(AllLabelPath),
            Requires<Engine::Button>(CloseButtonPath)};
}

void UICommandsMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UICommandsMenu::OnDestroy() {
    // Clears the shared handle only while it still points here, so the end of this menu can't wipe
    // out another one that holds it.
    if (instance.Get() == this)
        instance = {};
}

void UICommandsMenu::Start() {
    LookUp();
}

// Can be called again at no risk to what was found: only handles that are empty, or whose object
// has gone, are looked up. That is why the entry points repeat it after Start, when more of the
// scene may exist.
void UICommandsMenu::LookUp() {
    if (!world) {
        if (World* w = World::Instance())
            world = w->SelfAs<World>();
    }
    if (!vendor) {
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    }
    if (!ui) {
        if (GameUI* g = GameUI::Instance())
            ui = g->SelfAs<GameUI>();
    }
    if (!ridersList) {
        if (Engine::Transform* list = transform->Find(RidersListPath))
            ridersList = list->gameObject->GetComponent<UIList>();
    }
    if (!commandsList) {
        if (Engine::Transform* list = transform->Find(CommandsListPath))
            commandsList = list->gameObject->GetComponent<UIList>();
    }
    if (!igTips) {
        if (const UIIngameMenu* screen = UIIngameMenu::Instance())
            igTips = screen->gameObject->GetComponent<UITipManager>();
    }
}

void UICommandsMenu::Click() {
    if (GameUI* g = ui.Get())
        g->Click();
}

void UICommandsMenu::OnShowMenuCommands() {
    LookUp();
    World* w = world.Get();
    if (w == nullptr)
        return;
    // Must be read before Pause. Afterwards it would always say paused, and CloseCommandsMenu
    // would never set the ride going again.
    wasPaused = w->Paused;
    w->Pause();
    BuildRiders();
    BuildCommands();
    UpdateAllLabel();
    // Starts from an empty selection, so whatever state the rows come with does not count; the
    // watched rider is selected further down.
    for (const auto& [player, toggle] : playerToggles) {
        if (Engine::Toggle* t = toggle.Get())
            t->SetIsOn(false);
    }
    UpdateAllLabel();
    const Kelm::Session* session = w->session.get();
    const Engine::Handle<Player> watched = session ? session->ActivePlayer() : nullptr;
    // If the watched rider has no row, for example because it is the player's own, nothing is
    // selected.
    for (const auto& [player, toggle] : playerToggles) {
        if (player == watched && toggle)
            toggle->SetIsOn(true);
    }
}

void UICommandsMenu::BuildRiders() {
    // Cleared before the early return, so a failed build leaves no toggles of an earlier opening
    // behind.
    playerToggles.clear();
    World* w = world.Get();
    UIList* list = ridersList.Get();
    const Kelm::Session* session = w ? w->session.get() : nullptr;
    if (list == nullptr || session == nullptr)
        return;
    const Vendor* store = vendor.Get();
    // Without a loaded profile this is empty.
    const std::string careerTeam =
        store && store->myPlayerData ? store->myPlayerData->campaign.teamId : std::string();
    const bool racing = session->type == Kelm::SessionType::Racing;
    std::vector<Engine::Handle<Player>> riders;
    if (const auto sorted = session->PlayersSorted()) {
        for (const Engine::Handle<Player>& handle : *sorted) {
            const Player* p = handle.Get();
            // The player's own rider takes no commands from this menu.
            if (p == nullptr || handle == session->myPlayer)
                continue;
            // In a race just the riders of the career team are listed; in other sessions the team
            // does not matter.
            if (racing && (!p->team || p->team->id != careerTeam))
                continue;
            // Commands go to the AI, so a rider without one, or one that has finished, gets no
            // row.
            const RiderAI* ai = p->riderAI.Get();
            if (ai == nullptr || ai->finished)
                continue;
            riders.push_back(handle);
        }
    }
    // The toggle listeners live on in the rows, so they hold a handle and test it instead of
    // relying on this menu still being there.
    Engine::Handle<UICommandsMenu> self = SelfAs<UICommandsMenu>();
    // While this is set the listeners ignore changes, so filling the rows does not rebuild the
    // commands from a half-built selection.
    building = true;
    list->Build<Engine::Handle<Player>>(
        riders, [](const Engine::Handle<Player>&) {},
        [this, self](const Engine::Handle<Player>& handle, Engine::GameObject& row, int) {
            const Player* p = handle.Get();
            if (p != nullptr && p->rider) {
                if (Engine::Image* flag = PartOf<Engine::Image>(row, "Flag"))
                    GameUI::UpdateFlag(*flag, p->rider->country());
                if (Engine::Text* name = PartOf<Engine::Text>(row, "Name"))
                    name->SetText(p->rider->FullNameNaturalCapped());
                if (Engine::Text* role = PartOf<Engine::Text>(row, "Role"))
                    role->SetText(Vendor::GetTeamRoleName(p->rider->role));
            }
            Engine::Toggle* toggle = PartOf<Engine::Toggle>(row, "Toggle");
            // A row without a toggle can't be selected and is left out of playerToggles.
            if (toggle == nullptr)
                return;
            toggle->onValueChanged.AddListener([self](bool) {
                UICommandsMenu* menu = self.Get();
                if (menu != nullptr && !menu->building)
                    menu->BuildCommands();
            });
            // Pairs the rider with its toggle. The riders come in the session's sorted order,
            // which ChooseCommand counts on when it reverses the selection.
            playerToggles.emplace_back(handle, toggle->SelfAs<Engine::Toggle>());
        });
    building = false;
}

std::vector<const Commandable*> UICommandsMenu::ListedCommands() const {
    const World* w = world.Get();
    const bool racing = w != nullptr && w->session && w->session->type == Kelm::SessionType::Racing;
    // Riders that have gone since the rows were built drop out here, even if their toggle is still
    // on.
    std::vector<const RiderAI*> selected;
    for (const auto& [player, toggle] : playerToggles) {
        const Player* p = player.Get();
        if (p != nullptr && toggle && toggle->isOn && p->riderAI)
            selected.push_back(p->riderAI.Get());
    }
    std::vector<const Commandable*> listed;
    // Iterates by reference because the addresses are kept: the result points into
    // RiderAI::Commands itself.
    for (const Commandable& entry : RiderAI::Commands) {
        if (entry.raceOnly && !racing)
            continue;
        // One suitable rider is enough. With two selected and just the second passing, the command
        // is listed, and ChooseCommand then sends it to both. With no one selected, or no
        // condition set, it is listed too.
        const bool shown = !entry.shouldShow || selected.empty() ||
                           std::any_of(selected.begin(), selected.end(),
                                       [&](const RiderAI* ai) { return entry.ShouldShow(*ai); });
        if (shown)
            listed.push_back(&entry);
    }
    return listed;
}

void UICommandsMenu::BuildCommands() {
    UIList* list = commandsList.Get();
    if (list == nullptr)
        return;
    // The click handler runs later, so it goes through a handle and does nothing once the menu has
    // gone.
    Engine::Handle<UICommandsMenu> self = SelfAs<UICommandsMenu>();
    list->Build<const Commandable*>(
        ListedCommands(),
        [self](const Commandable* const& entry) {
            if (UICommandsMenu* menu = self.Get())
                menu->ChooseCommand(*entry);
        },
        [](const Commandable* const& entry, Engine::GameObject& row, int) {
            if (Engine::Image* image = row.GetComponent<Engine::Image>().Get())
                image->color = entry->Color();
            if (Engine::Text* name = PartOf<Engine::Text>(row, "Name"))
                name->SetText(entry->name);
        });
}

void UICommandsMenu::ChooseCommand(const Commandable& entry) {
    // Without a selection the menu stays open and the ride paused, so the player can pick a rider
    // and try again.
    if (!IsAnyToggled()) {
        if (GameUI* g = ui.Get())
            g->Notice(NoRiderSelected);
        return;
    }
    // A rider who has left the road since the menu opened is gone from its handle.
    std::vector<Engine::Handle<RiderAI>> selected;
    for (const auto& [player, toggle] : playerToggles) {
        const Player* p = player.Get();
        if (p != nullptr && toggle && toggle->isOn && p->riderAI)
            selected.push_back(p->riderAI);
    }
    // The rider furthest back in the course order first.
    std::reverse(selected.begin(), selected.end());
    for (const Engine::Handle<RiderAI>& ai : selected) {
        // Each handle is resolved again just before use, so a rider that goes away during the loop
        // is passed over.
        if (RiderAI* rider = ai.Get())
            rider->OnCommand(entry.command);
    }
    ReturnDrawer();
    CloseCommandsMenu();
}

void UICommandsMenu::ToggleSelectAllRiders() {
    Click();
    // A mixed selection is completed first: with 2 of 5 on, the first tap turns all 5 on and the
    // next turns all 5 off.
    const bool on = !IsAllToggled();
    // Holds back the listeners, so the commands are rebuilt once below and not for each toggle.
    building = true;
    for (const auto& [player, toggle] : playerToggles) {
        if (Engine::Toggle* t = toggle.Get())
            t->SetIsOn(on);
    }
    building = false;
    BuildCommands();
    UpdateAllLabel();
}

void UICommandsMenu::CloseCommandsMenu() {
    World* w = world.Get();
    // A ride that was already paused when the menu opened stays paused.
    if (w != nullptr && !wasPaused)
        w->Unpause();
    if (GameUI* g = ui.Get())
        g->HideMenuTap(MenuName);
}

void UICommandsMenu::IssueCommand(std::string command) {
    Click();
    // This message can come without the menu having been opened, so the handles are looked up here
    // too.
    LookUp();
    World* w = world.Get();
    const Kelm::Session* session = w ? w->session.get() : nullptr;
    const Engine::Handle<Player> watched = session ? session->ActivePlayer() : nullptr;
    const Player* p = watched.Get();
    // With no watched rider, or one without an AI, there is no one to command and the drawer stays
    // where it is.
    if (p == nullptr || !p->riderAI)
        return;
    // The command arrives as text and must match the name of an enum value; an unknown name is
    // logged and goes no further.
    const auto parsed = FindEnumByName<RiderAICommand>(command);
    if (!parsed) {
        // The name is cut to 60 characters, so a long string can't flood the log; shorter ones are
        // printed whole.
        Engine::Log::Warning("No rider command {:?}", command.substr(0, 60));
        return;
    }
    p->riderAI->OnCommand(*parsed);
    ReturnDrawer();
    if (UITipManager* tips = igTips.Get())
        tips->CheckTips(2);
}

bool UICommandsMenu::IsAllToggled() const {
    // A toggle that has gone counts as on, so it can't keep the rest from being "all". An empty
    // list gives true as well.
    return std::all_of(playerToggles.begin(), playerToggles.end(),
                       [](const auto& entry) { return !entry.second || entry.second->isOn; });
}

bool UICommandsMenu::IsAnyToggled() const {
    // Here a toggle that has gone counts as off, and an empty list gives false, so ChooseCommand
    // asks for a rider.
    return std::any_of(playerToggles.begin(), playerToggles.end(),
                       [](const auto& entry) { return entry.second && entry.second->isOn; });
}

void UICommandsMenu::UpdateAllLabel() {
    Engine::Transform* label = transform->Find(AllLabelPath);
    Engine::Text* text = label ? label->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
    // The label names what the next tap does, using the same test as ToggleSelectAllRiders.
    if (text != nullptr)
        text->SetText(std::string(IsAllToggled() ? "DESELECT" : "SELECT") + " ALL");
}
