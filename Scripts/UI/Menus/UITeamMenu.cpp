/*
 * Edits one team: its identity, kits, staff and roster, with extra tips while a tutorial runs.
 * ShowTeam is the way in; it stores the team, the return menu and the tutorial flag, and then
 * opening or refreshing the menu runs OnShowMenuTeam, which fills the controls from the team.
 * Typing and choosing write straight into that shared team object, while SaveTeam checks it, marks
 * it created and passes it to the store. DeleteTeam asks first and leaves the removal to
 * RemoveTeam, which also resets the campaign when the career team goes.
 */
#include "Scripts/UI/Menus/UITeamMenu.h"

#include <algorithm>
#include <array>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIKitPicker.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/ScreenLookup.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"

namespace {

// A staff role that a save insists on, with the notice shown when nobody holds it.
struct RequiredRole {
    Kelm::StaffRole role;
    const char* notice;
};
// Checked in this order; the first missing role is the one the player is told about.
constexpr std::array<RequiredRole, 4> RequiredRoles{{
    {Kelm::StaffRole::TeamPrincipal, "The team needs a principal. Add one via the Staff tab."},
    {Kelm::StaffRole::Soigneur, "The team needs a soigneur. Add one via the Staff tab."},
    {Kelm::StaffRole::Coach, "The team needs a coach. Add one via the Staff tab."},
    {Kelm::StaffRole::SportsDirector,
     "The team needs a sports director. Add one via the Staff tab."},
}};

// ShowTeam makes all of these visible again, and SaveRefusal reads the staff one to decide whether
// staff is needed.
constexpr std::array<const char*, 4> TabButtonPaths{
    UITeamMenu::TabIdentityPath, UITeamMenu::TabKitPath, UITeamMenu::TabStaffPath,
    UITeamMenu::TabRosterPath};

// Every tip in this list is hidden each time the menu is shown, so a new tip that is left out here
// would stay visible from one opening to the next.
constexpr std::array<const char*, 7> TipPaths{
    UITeamMenu::StaffAddTipPath, UITeamMenu::RosterAddTipPath,    UITeamMenu::NameTipPath,
    UITeamMenu::CountryTipPath,  UITeamMenu::IdentitySaveTipPath, UITeamMenu::TailorTipPath,
    UITeamMenu::SaveTipPath};

// Opaque red for a balance below zero.
const Engine::Color NegativeBalance{1, 0, 0, 1};

}  // namespace

void UITeamMenu::Reflect(Engine::TypeBuilder<UITeamMenu>& t) {
    t.Field("miniStudioTemplate", &UITeamMenu::miniStudioTemplate)
        .Field("maxTeamNameLength", &UITeamMenu::maxTeamNameLength)
        .Message("OnShowMenuTeam", &UITeamMenu::OnShowMenuTeam)
        .Message("OnStaffSaved", &UITeamMenu::OnStaffSaved)
        .Message("OnRiderClicked", &UITeamMenu::OnRiderClicked)
        .Message("OnKitCustomColorChanged", &UITeamMenu::OnKitCustomColorChanged)
        .Message("RefreshKit", &UITeamMenu::RefreshKit)
        .Message("SaveTeam", &UITeamMenu::SaveTeam)
        .Message("DeleteTeam", &UITeamMenu::DeleteTeam)
        .Message("EditTeamRoster", &UITeamMenu::EditTeamRoster)
        .Message("SelectCatTab", &UITeamMenu::SelectCatTab)
        .Message("SelectTailorButton", &UITeamMenu::SelectTailorButton)
        .Message("HideCountryTip", &UITeamMenu::HideCountryTip)
        .Message("ReturnMenu", &UITeamMenu::ReturnMenu);
}

std::vector<ScreenPath> UITeamMenu::RequiredPaths(const UITeamMenu&) {
    std::vector<ScreenPath> paths;
    for (const char* button : TabButtonPaths) {
        paths.push_back(Requires<Engine::Button>(button));
        paths.push_back(Requires<Engine::CanvasGroup>(button));
    }
    for (const char* text : {TitlePath, KredosPath, SeasonPointsPath})
        paths.push_back(Requires<Engine::Text>(text));
    for (const char* button : {DeletePath, RoadSwitchPath, TTSwitchPath})
        paths.push_back(Requires<Engine::Button>(button));
    // The staff tab's add button belongs to the staff table, which brings its own tip.
    for (const char* tip : TipPaths) {
        // The string_view makes this compare characters; two bare const char pointers would
        // compare addresses.
        if (std::string_view(tip) != StaffAddTipPath)
            paths.push_back(Requires<Engine::CanvasGroup>(tip));
    }
    paths.push_back(Requires<GameUI>(TabsPath));
    for (const char* tab : {"Identity", "Kit", "Staff", "Roster"})
        paths.push_back(Requires<Engine::CanvasGroup>(std::string(TabsPath) + "/" + tab));
    paths.push_back(Requires<Engine::InputField>(NameFieldPath));
    paths.push_back(Requires<Engine::Dropdown>(CountryPath));
    paths.push_back(Requires<Engine::Image>(FlagPath));
    paths.push_back(Requires<ModelRenderTexture>(RiderImagePath));
    paths.push_back(Requires<GameUI>(KitCategoriesPath));
    for (const char* category : {RoadCategory, TTCategory})
        paths.push_back(
            Requires<Engine::CanvasGroup>(std::string(KitCategoriesPath) + "/" + category));
    paths.push_back(Requires<UIRidersMenu>(RosterTablePath));
    return paths;
}

void UITeamMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

// LookUp has to come first, since WireControls connects only the controls already found.
// WireControls adds listeners and removes none, so a second call would make each change run its
// handler twice.
void UITeamMenu::Start() {
    LookUp();
    WireControls();
}

void UITeamMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    LookUpOnce(tabs, *gameObject, TabsPath);
    LookUpOnce(teamInputField, *gameObject, NameFieldPath);
    LookUpOnce(countryDropdown, *gameObject, CountryPath);
    LookUpOnce(roadCatTabBtn, *gameObject, RoadSwitchPath);
    LookUpOnce(ttCatTabBtn, *gameObject, TTSwitchPath);
    LookUpOnce(kitCategoriesUI, *gameObject, KitCategoriesPath);
    LookUpOnce(uiRidersMenu, *gameObject, RosterTablePath);
    // The kit picker is a separate menu of the start screen, so it is found through that screen
    // and not below this object; the search repeats until it succeeds.
    if (GameUI* start = startUI.Get(); start != nullptr && !uiKitPicker) {
        if (Engine::GameObject* picker = start->GetMenu("KitPicker"))
            uiKitPicker = picker->GetComponent<UIKitPicker>();
    }
}

void UITeamMenu::WireControls() {
    const Engine::Handle<UITeamMenu> self = SelfAs<UITeamMenu>();
    // Adapts a handler without parameters to any event: the value the event passes is dropped, and
    // the handler reads the control itself. The handle is resolved at each call, so an event after
    // the screen is gone does nothing.
    const auto call = [self](void (UITeamMenu::*handler)()) {
        return [self, handler](auto&&...) {
            if (UITeamMenu* screen = self.Get())
                (screen->*handler)();
        };
    };
    if (Engine::InputField* field = teamInputField.Get())
        field->onValueChanged.AddListener(call(&UITeamMenu::OnTeamNameInputChanged));
    if (Engine::Dropdown* dropdown = countryDropdown.Get())
        dropdown->onValueChanged.AddListener(call(&UITeamMenu::OnCountryDropdownChanged));
}

// Points into the open team, so the result must not be kept after the team changes. It is null
// with no team or with a category that is neither road nor time trial.
Kelm::Kit* UITeamMenu::kit() const {
    if (!team)
        return nullptr;
    if (currentCategory == TTCategory)
        return &team->ttKit;
    if (currentCategory == RoadCategory)
        return &team->kit;
    return nullptr;
}

// Unlike kit(), this has no empty answer: every category other than time trial counts as road.
Kelm::Discipline UITeamMenu::Discipline() const {
    return currentCategory == TTCategory ? Kelm::Discipline::TimeTrial : Kelm::Discipline::Road;
}

// Compares object identity, not ids, so a copy of the career team does not count. A null candidate
// gives false even when the campaign has no team, which keeps two nulls from matching.
bool UITeamMenu::IsCareerTeam(const std::shared_ptr<Kelm::Team>& candidate) const {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    return candidate && campaign != nullptr && campaign->team() == candidate;
}

// --- Opening and rebuilding ---------------------------------------------------------------

void UITeamMenu::ShowTeam(std::shared_ptr<Kelm::Team> edited, const std::string& fromMenu,
                          bool tutorial) {
    LookUp();
    if (!edited)
        return;
    const World* world = World::Instance();
    const bool editAll = world != nullptr && world->TEST_EDIT_ALL;
    // Only a team already created can be refused, and only when it is read-only, is not the career
    // team and the test switch is off. The check comes before any state changes, so a refusal
    // leaves the team that was open before untouched.
    if (!IsCareerTeam(edited) && edited->created && edited->readOnly && !editAll) {
        if (GameUI* global = ui.Get())
            global->Notice("You can not edit this team");
        return;
    }
    team = std::move(edited);
    // Set before the menu opens, because showing it rebuilds the roster, which should already be
    // limited to this team.
    if (UIRidersMenu* roster = uiRidersMenu.Get())
        roster->teamFilter = team->id;
    // A tutorial step may have hidden some tab buttons, so each opening brings them back.
    for (const char* button : TabButtonPaths) {
        if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(*gameObject, button))
            GameUI::ShowCanvasGroup(*group, true);
    }
    // Starts on the road kit, so a time trial view left over from the previous team does not carry
    // over.
    currentCategory = RoadCategory;
    if (GameUI* container = tabs.Get())
        container->ShowDefault();
    returnMenu = fromMenu;
    isTutorial = tutorial;
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    // The current menu, not the one still fading: an editor left a moment ago opens again.
    if (start->GetCurrentPrimaryMenu() == "Team")
        Refresh();
    else
        start->ShowMenu("Team");
}

void UITeamMenu::ShowTabMenu(const std::string& name) {
    LookUp();
    if (GameUI* container = tabs.Get())
        container->ShowMenu(name);
}

// Used when the editor is already the current menu: it runs the show handler by hand and then
// shows the current tab again, so its contents follow the new team. An empty tab name means none
// is shown, and that step is skipped.
void UITeamMenu::Refresh() {
    OnShowMenuTeam();
    if (UIRidersMenu* roster = uiRidersMenu.Get())
        roster->OnShowMenuRoster();
    if (GameUI* container = tabs.Get(); container != nullptr) {
        const std::string shown = container->GetCurrentPrimaryMenu();
        if (!shown.empty())
            container->ShowMenu(shown);
    }
}

void UITeamMenu::OnShowMenuTeam() {
    LookUp();
    if (!team)
        return;
    Engine::Log::Info("Team editor: {}", team->id);
    if (Engine::Dropdown* dropdown = countryDropdown.Get()) {
        // The options must be in place before IndexOf can find the country. The value is then set
        // without notifying, as a notification would run OnCountryDropdownChanged and write to the
        // team while it is only being displayed.
        dropdown->ClearOptions();
        if (const Vendor* store = vendor.Get())
            dropdown->AddOptions(store->countryStrings);
        if (const Kelm::Country country = team->country(); !country.code.empty()) {
            if (const int index = dropdown->IndexOf(country.name); index >= 0)
                dropdown->SetValueWithoutNotify(index);
        }
        dropdown->RefreshShownValue();
    }
    // Set silently for the same reason: OnTeamNameInputChanged is for the player's typing, not for
    // filling the field.
    if (Engine::InputField* field = teamInputField.Get())
        field->SetTextWithoutNotify(team->name);
    if (auto* remove = ScreenChildren::Get<Engine::Button>(*gameObject, DeletePath))
        remove->interactable = !isTutorial;
    ShowKitCategory();
    UpdateKredosLabel();
    ScreenChildren::SetText(*gameObject, SeasonPointsPath,
                            Engine::NumberFormat::Format(team->seasonPoints, "N0"));
    UpdateCategorySwitches();
    // In a tutorial with a named team this switches on the country and save tips; the loop at the
    // end of this method hides them again, so it has to stay last.
    UpdateTeamNameLabel();
    // Reads the dropdown, so it must come after the options and the value are set.
    UpdateFlag();
    UpdateStudio();
    if (UIRidersMenu* roster = uiRidersMenu.Get())
        roster->OnShowMenuRoster();
    // The wizard shows the tip it needs once the screen is up.
    for (const char* tip : TipPaths)
        SetTip(tip, false);
}

void UITeamMenu::UpdateKredosLabel() {
    if (!team)
        return;
    ScreenChildren::SetText(*gameObject, KredosPath,
                            Engine::NumberFormat::Format(team->kredos, "N0"));
    // Zero still counts as in order: -1 is drawn in red, 0 in white.
    ScreenChildren::SetTextColor(*gameObject, KredosPath,
                                 team->kredos < 0 ? NegativeBalance : Engine::Color::white);
}

void UITeamMenu::UpdateTeamNameLabel() {
    if (!team)
        return;
    ScreenChildren::SetText(*gameObject, TitlePath, team->name.empty() ? "New team" : team->name);
    // Runs on every change of the name field, so the first typed character already moves the
    // tutorial on from the name to the country and to saving. Emptying the field later brings back
    // the title "New team" but not the name tip.
    if (!team->name.empty() && isTutorial) {
        SetTip(NameTipPath, false);
        SetTip(CountryTipPath, true);
        SetTip(SaveTipPath, true);
    }
}

// The choice is resolved by its shown text, not by its position, so the options and the store's
// country names have to agree. There is no answer without a dropdown, a store or options.
std::optional<Kelm::Country> UITeamMenu::GetCountryFromDropdown() const {
    const Engine::Dropdown* dropdown = countryDropdown.Get();
    const Vendor* store = vendor.Get();
    if (dropdown == nullptr || store == nullptr || dropdown->options.empty())
        return std::nullopt;
    // A negative value is raised to 0 before the cast, as -1 would otherwise become a huge
    // unsigned index. The empty check above guarantees that entry 0 exists.
    const auto index = static_cast<std::size_t>(std::max(0, dropdown->Value()));
    return store->GetCountryByName(dropdown->options.at(index).text);
}

// Follows the dropdown and not the team's stored code; without a resolved country the flag keeps
// its picture.
void UITeamMenu::UpdateFlag() {
    const auto country = GetCountryFromDropdown();
    auto* flag = ScreenChildren::Get<Engine::Image>(*gameObject, FlagPath);
    if (country && flag != nullptr)
        GameUI::UpdateFlag(*flag, *country);
}

// A path that is not found, or that has no canvas group, is passed over quietly. The staff tip
// depends on this, as the screen contract does not require it.
void UITeamMenu::SetTip(const char* path, bool shown) const {
    Engine::Transform* found = transform->Find(path);
    auto group =
        found != nullptr ? found->gameObject->GetComponent<Engine::CanvasGroup>() : nullptr;
    if (!group)
        return;
    if (shown)
        GameUI::ShowCanvasGroup(*group, true);
    else
        GameUI::HideCanvasGroup(*group, true, 0.0f);
}

void UITeamMenu::ShowSaveTip() {
    SetTip(SaveTipPath, true);
}

// --- Typing and choosing ------------------------------------------------------------------

void UITeamMenu::OnTeamNameInputChanged() {
    const Engine::InputField* field = teamInputField.Get();
    if (!team || field == nullptr)
        return;
    // The team takes each change at once, before any save; the length and sponsor checks wait for
    // SaveRefusal.
    team->name = field->text;
    UpdateTeamNameLabel();
}

void UITeamMenu::OnCountryDropdownChanged() {
    if (!team)
        return;
    // A choice that cannot be resolved leaves the team's present country code in place.
    if (const auto country = GetCountryFromDropdown())
        team->countryCode = country->code;
    UpdateFlag();
}

// Outside a tutorial this only hides the tip; within one it leads on to the tip for saving the
// identity.
void UITeamMenu::HideCountryTip() {
    SetTip(CountryTipPath, false);
    if (isTutorial)
        SetTip(IdentitySaveTipPath, true);
}

void UITeamMenu::OnStaffSaved() {
    if (isTutorial)
        ShowSaveTip();
}

void UITeamMenu::OnRiderClicked(const std::shared_ptr<Kelm::Rider>& rider) {
    if (rider)
        Kelm::UIService::ShowRiderCard(rider);
}

// --- Saving, deleting, leaving ------------------------------------------------------------

bool UITeamMenu::StaffTabShown() const {
    const auto* group = ScreenChildren::Get<Engine::CanvasGroup>(*gameObject, TabStaffPath);
    // Visibility is judged by alpha alone, so a button that is halfway through a fade counts as
    // shown.
    return group != nullptr && group->alpha > 0;
}

// Returns the first reason against saving, or nothing when the team may be saved. Length is
// checked first, then staff, then the title sponsor, so the player gets one notice at a time. The
// caller must make sure a team is open, as it is used here without a check.
std::optional<std::string> UITeamMenu::SaveRefusal(const std::string& typedName) const {
    if (auto refusal = Kelm::Team::NameLengthRefusal(typedName, maxTeamNameLength))
        return refusal;
    // The wizard's first step hides the staff tab: no staff is asked for then.
    if (StaffTabShown()) {
        // A team with a principal but neither soigneur nor coach is told about the soigneur only;
        // the coach comes up at the next attempt.
        for (const RequiredRole& required : RequiredRoles) {
            if (team->GetStaffByRole(required.role).empty())
                return std::string(required.notice);
        }
    }
    return team->TitleSponsorRefusal(typedName);
}

void UITeamMenu::SaveTeam() {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    if (!team)
        return;
    const Engine::InputField* field = teamInputField.Get();
    // Without a name field the team's own name is checked and kept.
    const std::string typed = field != nullptr ? field->text : team->name;
    if (auto refusal = SaveRefusal(typed)) {
        if (global != nullptr)
            global->Notice(*refusal);
        return;
    }
    team->name = typed;
    if (const auto country = GetCountryFromDropdown())
        team->countryCode = country->code;
    // Read before the flag is set on the next line; afterwards every team would look like an
    // existing one, and a new team would close instead of staying open.
    const bool existed = team->created;
    team->created = true;
    if (Vendor* store = vendor.Get())
        store->SaveTeam(team, true);
    if (onBackButtonPressedOverride) {
        // The override is taken out before it runs, so it fires once, and a new override that it
        // sets itself is not wiped afterwards. It takes precedence over both ways of ending below.
        const auto back = std::exchange(onBackButtonPressedOverride, nullptr);
        back();
    } else if (existed) {
        ReturnMenu();
    } else {
        // A new team stays open, now in normal mode with every tab.
        ShowTeam(team, "", false);
    }
}

// With no global UI to ask for confirmation, nothing is deleted.
void UITeamMenu::DeleteTeam() {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr || !team)
        return;
    global->Click();
    const auto* title = ScreenChildren::Get<Engine::Text>(*gameObject, TitlePath);
    // Taken from the title so that a team without a name is asked about as "New team" and not with
    // a gap in the sentence.
    const std::string name = title != nullptr ? title->text : team->name;
    const bool career = IsCareerTeam(team);
    const Engine::Handle<UITeamMenu> self = SelfAs<UITeamMenu>();
    // The answer comes later, when another team may be open. Holding this pointer makes sure that
    // the team named in the question is the one removed, and keeps it alive until then.
    const std::shared_ptr<Kelm::Team> removed = team;
    global->Confirm("Are you sure you want to delete " + name +
                        (career ? "? Your campaign will completely reset." : "?"),
                    [self, removed] {
                        if (UITeamMenu* screen = self.Get())
                            screen->RemoveTeam(removed);
                    });
}

void UITeamMenu::RemoveTeam(const std::shared_ptr<Kelm::Team>& removed) {
    // Settled before the team is dissolved and the campaign reset, so the choice of path does not
    // depend on what those calls leave behind.
    const bool career = IsCareerTeam(removed);
    if (Vendor* store = vendor.Get())
        store->DissolveTeam(removed);
    // Clears the editor only if it still holds the removed team; one opened in the meantime stays.
    if (team == removed)
        team.reset();
    GameUI* start = startUI.Get();
    if (!career) {
        if (start != nullptr)
            start->ShowMenu("Teams");
        return;
    }
    // Comes before the start screen check, so the campaign is reset even when there is no screen
    // to show next.
    if (Kelm::Campaign* campaign = Kelm::Campaign::Instance())
        campaign->Reset();
    if (start == nullptr)
        return;
    // The wizard is put back to its default step before it is shown, so the player does not land
    // on the step where it was last left.
    if (Engine::GameObject* wizard = start->GetMenu("CampaignStart")) {
        if (auto* steps = ScreenChildren::Get<GameUI>(*wizard, "Panel/Steps"))
            steps->ShowDefault();
    }
    start->ShowMenu("CampaignStart");
}

// No menu name was given for a new team that stayed open after its save, so leaving it ends on
// "Teams".
void UITeamMenu::ReturnMenu() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(returnMenu.empty() ? "Teams" : returnMenu);
}

TAVRIN_REGISTER_COMPONENT(UITeamMenu);
TAVRIN_SCREEN_CONTRACT(UITeamMenu);
