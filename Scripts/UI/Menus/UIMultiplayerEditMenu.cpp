/*
 * Edits the rider of the online profile through a tabbed form. ShowRider makes sure that a rider
 * exists and opens the menu, and Fill copies the rider into the controls. Skin colour and cadence
 * are written back to the live rider as they change, while SaveRider reads the whole form through
 * EditedProfile and sends the resulting copy. The answer arrives later through two event listeners
 * on the hub, which end the loading notice. Handlers run LookUp first where they need links, and
 * the rider is fetched from the store anew each time rather than kept.
 */
#include "Scripts/UI/Menus/UIMultiplayerEditMenu.h"

#include <algorithm>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIKitPicker.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/ScreenLookup.h"
#include "Scripts/UI/UIColorSquare.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

namespace {

// These paths start below "Panel": lookups pass Panel() as the root, and RequiredPaths puts
// "Panel/" in front.
constexpr const char* FirstNamePath = "Tabs/Identity/InputFieldFirstName";
constexpr const char* LastNamePath = "Tabs/Identity/InputFieldLastName";
constexpr const char* CountryPath = "Tabs/Identity/Dropdown";
constexpr const char* WeightPath = "Tabs/Metrics/InputFieldWeight";
constexpr const char* HeightPath = "Tabs/Metrics/InputFieldHeight";
constexpr const char* FTPPath = "Tabs/Power/SliderFTP";
constexpr const char* CadencePath = "Tabs/Appearance/InputFieldCadence";
constexpr const char* SkinPath = "Tabs/Appearance/ColorSquareSkinColor";

// The clock for the short quiet period after a fill; Fill and UpdateAppearanceValues must both
// read this one.
float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

}  // namespace

void UIMultiplayerEditMenu::Reflect(Engine::TypeBuilder<UIMultiplayerEditMenu>& t) {
    // The texts are the names by which messages reach these handlers, so renaming a method leaves
    // its text as it is.
    t.Field("miniStudioTemplate", &UIMultiplayerEditMenu::miniStudioTemplate)
        .Message("OnShowMenuMultiplayerEditPlayer",
                 &UIMultiplayerEditMenu::OnShowMenuMultiplayerEditPlayer)
        .Message("ShowTabMenu", &UIMultiplayerEditMenu::ShowTabMenu)
        .Message("SaveRider", &UIMultiplayerEditMenu::SaveRider)
        .Message("CloseTap", &UIMultiplayerEditMenu::CloseTap)
        .Message("SelectCatTab", &UIMultiplayerEditMenu::SelectCatTab)
        .Message("RefreshKit", &UIMultiplayerEditMenu::RefreshKit)
        .Message("NextPedalExpression", &UIMultiplayerEditMenu::NextPedalExpression)
        .Message("PreviousPedalExpression", &UIMultiplayerEditMenu::PreviousPedalExpression)
        .Message("ToggleStudioCamView", &UIMultiplayerEditMenu::ToggleStudioCamView)
        .Message("OpenKitPicker", &UIMultiplayerEditMenu::OpenKitPicker)
        .Message("UpdateStudios", &UIMultiplayerEditMenu::UpdateStudios)
        .Message("UpdateStudioPlayers", &UIMultiplayerEditMenu::UpdateStudioPlayers);
}

std::vector<ScreenPath> UIMultiplayerEditMenu::RequiredPaths(const UIMultiplayerEditMenu&) {
    std::vector<ScreenPath> paths;
    // Turns a path below the panel into one below the screen: "Tabs" becomes "Panel/Tabs".
    const auto under = [](const char* path) { return std::string("Panel/") + path; };
    paths.push_back(Requires<Engine::Text>(under("Title")));
    for (const char* field :
         {FirstNamePath, LastNamePath, WeightPath, HeightPath, "Tabs/Metrics/InputFieldDay",
          "Tabs/Metrics/InputFieldMonth", "Tabs/Metrics/InputFieldYear", CadencePath})
        paths.push_back(Requires<Engine::InputField>(under(field)));
    paths.push_back(Requires<Engine::Dropdown>(under(CountryPath)));
    paths.push_back(Requires<Engine::Image>(under("Tabs/Identity/Flag")));
    paths.push_back(Requires<Engine::Slider>(under(FTPPath)));
    // Three boxes with two texts each give six paths, such as "Panel/Tabs/Power/Power1Hour/WPKG".
    for (const char* box : {"Power1Hour", "Power20Mins", "Power5Mins"}) {
        for (const char* text : {"/Power", "/WPKG"})
            paths.push_back(Requires<Engine::Text>(under("Tabs/Power/") + box + text));
    }
    paths.push_back(Requires<UIColorSquare>(under(SkinPath)));
    paths.push_back(Requires<Engine::Text>(under("Tabs/Appearance/PexLabel")));
    paths.push_back(Requires<UIList>(under("Tabs/Appearance/Fields")));
    // The two image paths already begin with "Panel/", so they are not passed through under.
    paths.push_back(Requires<ModelRenderTexture>(AppearanceImagePath));
    paths.push_back(Requires<ModelRenderTexture>(KitImagePath));
    paths.push_back(Requires<Engine::Button>(under("Tabs/Kit/RiderImage/RoadSwitch")));
    paths.push_back(Requires<Engine::Button>(under("Tabs/Kit/RiderImage/TTSwitch")));
    paths.push_back(Requires<GameUI>(under("Tabs/Kit/Categories")));
    for (const char* category : {RoadCategory, TTCategory})
        paths.push_back(Requires<Engine::CanvasGroup>(under("Tabs/Kit/Categories/") + category));
    paths.push_back(Requires<GameUI>(under("Tabs")));
    for (const char* tab : {"Identity", "Metrics", "Power", "Appearance", "Kit"})
        paths.push_back(Requires<Engine::CanvasGroup>(under("Tabs/") + tab));
    paths.push_back(Requires<Engine::Button>(under("ButtonSave")));
    return paths;
}

void UIMultiplayerEditMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

// The lookup has to come first, since WireControls needs the panel and the country dropdown.
// Wiring is done here and not on each show, because every further AddListener would make a handler
// run once more per change.
void UIMultiplayerEditMenu::Start() {
    LookUp();
    WireControls();
}

void UIMultiplayerEditMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!riderMenu) {
        if (Engine::Transform* panel = transform->Find("Panel"))
            riderMenu = panel->gameObject->Self();
    }
    // The kit picker sits on another menu of the start interface, so it can be found only once
    // startUI is filled.
    if (!uiKitPicker) {
        if (GameUI* start = startUI.Get()) {
            if (Engine::GameObject* picker = start->GetMenu(UIKitPicker::MenuName))
                uiKitPicker = picker->GetComponent<UIKitPicker>();
        }
    }
    // Everything below is searched from the panel, and Panel() must not be called without it.
    if (!riderMenu)
        return;
    const Engine::GameObject& panel = Panel();
    LookUpOnce(countryDropdown, panel, CountryPath);
    LookUpOnce(tabs, panel, "Tabs");
    LookUpOnce(appearanceTab, panel, "Tabs/Appearance");
    LookUpOnce(roadCatTabBtn, panel, "Tabs/Kit/RiderImage/RoadSwitch");
    LookUpOnce(ttCatTabBtn, panel, "Tabs/Kit/RiderImage/TTSwitch");
    LookUpOnce(kitCategoriesUI, panel, "Tabs/Kit/Categories");
    // The previews are searched from the screen itself, because their paths include the panel.
    LookUpOnce(mrtKitMenu, *gameObject, KitImagePath);
    LookUpOnce(mrtAprMenu, *gameObject, AppearanceImagePath);
}

// Dereferences the handle without a test: callers check riderMenu first.
Engine::GameObject& UIMultiplayerEditMenu::Panel() const {
    return *riderMenu;
}

void UIMultiplayerEditMenu::WireControls() {
    if (!riderMenu)
        return;
    const Engine::Handle<UIMultiplayerEditMenu> self = SelfAs<UIMultiplayerEditMenu>();
    // Makes a listener out of a member function. It accepts and drops whatever arguments the event
    // passes, so one form serves sliders, text fields, swatches and dropdowns, and it does nothing
    // once the screen is gone.
    const auto call = [self](void (UIMultiplayerEditMenu::*handler)()) {
        return [self, handler](auto&&...) {
            if (UIMultiplayerEditMenu* screen = self.Get())
                (screen->*handler)();
        };
    };
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(Panel(), FTPPath))
        slider->onValueChanged.AddListener(call(&UIMultiplayerEditMenu::UpdatePowerInfo));
    // The power figures are redrawn for a change of weight as well as of FTP.
    if (auto* field = ScreenChildren::Get<Engine::InputField>(Panel(), WeightPath))
        field->onValueChanged.AddListener(call(&UIMultiplayerEditMenu::UpdatePowerInfo));
    // Cadence has two listeners: each keystroke updates the rider, and the end of editing puts the
    // value actually stored back into the field.
    if (auto* field = ScreenChildren::Get<Engine::InputField>(Panel(), CadencePath)) {
        field->onValueChanged.AddListener(call(&UIMultiplayerEditMenu::UpdateAppearanceValues));
        field->onEndEdit.AddListener(call(&UIMultiplayerEditMenu::CheckCadenceInputField));
    }
    if (auto* swatch = ScreenChildren::Get<UIColorSquare>(Panel(), SkinPath))
        swatch->onColorChanged = call(&UIMultiplayerEditMenu::UpdateAppearanceValues);
    if (Engine::Dropdown* dropdown = countryDropdown.Get())
        dropdown->onValueChanged.AddListener(call(&UIMultiplayerEditMenu::UpdateCountryIcon));
}

Vendor* UIMultiplayerEditMenu::Store() const {
    // Falls back to the global store while the handle is empty, so the rider can be read before
    // LookUp has filled it.
    return vendor.Get() != nullptr ? vendor.Get() : Vendor::Instance();
}

std::shared_ptr<Kelm::Rider> UIMultiplayerEditMenu::rider() const {
    const Vendor* store = Store();
    // No store, no profile and a profile without a rider all come out as null, so callers need a
    // single test.
    if (store == nullptr || !store->myOnlinePlayer)
        return nullptr;
    return store->myOnlinePlayer->rider;
}

Kelm::Discipline UIMultiplayerEditMenu::Discipline() const {
    // Any category other than TT counts as road.
    return currentCategory == TTCategory ? Kelm::Discipline::TimeTrial : Kelm::Discipline::Road;
}

// --- Opening and filling ----------------------------------------------------------------

void UIMultiplayerEditMenu::ShowRider() {
    LookUp();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    Vendor* store = Store();
    if (store == nullptr || !store->myOnlinePlayer) {
        // The profile comes with the login to the login server; without it there is no
        // online rider to edit.
        Engine::Log::Warning("Online rider editor: no online profile to edit");
        return;
    }
    // A new profile has no rider yet: the first one is the player's own, sent by Save.
    if (!store->myOnlinePlayer->rider)
        store->myOnlinePlayer->rider = FirstOnlineRider(store->myPlayerData.get());
    // Taken before the editor is shown, since afterwards the current menu would be the editor
    // itself. CloseTap goes back to this one.
    currentMenu = start->GetCurrentPrimaryMenu();
    start->ShowMenu(MenuName);
    ShowTabMenu("Identity");
}

std::shared_ptr<Kelm::Rider> UIMultiplayerEditMenu::FirstOnlineRider(
    const Kelm::PlayerData* player) {
    // A missing player profile still gives a usable rider: default values with only the birth date
    // set.
    auto made = std::make_shared<Kelm::Rider>();
    // The player's profile holds no birth date: a plain one the player may change.
    made->dateOfBirth = Engine::DateTime(Engine::DateTime::UtcNow().Year() - FirstRiderAge, 1, 1,
                                         Engine::DateTimeKind::Utc);
    if (player == nullptr)
        return made;
    made->SetNewName(player->firstName, player->lastName);
    made->gender = player->gender;
    made->countryCode = player->countryCode;
    // Profile values outside the rider's range are brought to the nearest bound, so the form
    // starts with values a rider can hold.
    made->weight = std::clamp(static_cast<float>(player->weight), Kelm::Rider::MinWeight,
                              Kelm::Rider::MaxWeight);
    // The profile's height is divided by 100 before it is clamped: 180 becomes 1.80.
    made->height = std::clamp(static_cast<float>(player->height) / 100.0f, Kelm::Rider::MinHeight,
                              Kelm::Rider::MaxHeight);
    made->stats.ftp = std::clamp(player->ftp, 0.0f, Kelm::Rider::MaxFTP);
    if (made->gender == Kelm::Gender::Female)
        made->SetMorph("hair", 16);
    return made;
}

void UIMultiplayerEditMenu::ShowTabMenu(const std::string& name) {
    LookUp();
    if (GameUI* container = tabs.Get())
        container->ShowMenu(name);
}

void UIMultiplayerEditMenu::OnShowMenuMultiplayerEditPlayer() {
    LookUp();
    // Fill dereferences both the rider and the panel, so neither may be missing.
    if (!rider() || !riderMenu)
        return;
    Fill();
}

void UIMultiplayerEditMenu::Fill() {
    // Set before any control is touched, so that change events raised by the filling fall into the
    // quiet period of UpdateAppearanceValues.
    lastMenuShown = Now();
    const Kelm::Rider& r = *rider();
    Engine::GameObject& panel = Panel();
    if (Engine::Dropdown* dropdown = countryDropdown.Get())
        UIRiderMenu::FillCountryDropdown(*dropdown, Store(), r.country().name);
    ScreenChildren::SetInputText(panel, FirstNamePath, r.firstName);
    ScreenChildren::SetInputText(panel, LastNamePath, r.lastName);
    if (auto* swatch = ScreenChildren::Get<UIColorSquare>(panel, SkinPath))
        swatch->SetColor(r.SkinColor());
    ScreenChildren::SetText(
        panel, "Title",
        r.firstName.empty() && r.lastName.empty() ? "New Rider" : r.FullNameNatural());
    ScreenChildren::SetInputText(panel, WeightPath, NumberFormat::Format(r.weight, "0.0"));
    ScreenChildren::SetInputText(panel, HeightPath, NumberFormat::Format(r.height, "0.00"));
    // The slider holds a share of MaxFTP: an FTP of half the maximum puts it at 0.5. Setting it
    // without notice keeps the power figures from being redrawn halfway through the fill.
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(panel, FTPPath))
        slider->SetValueWithoutNotify(r.stats.ftp / Kelm::Rider::MaxFTP);
    UIRiderMenu::ShowBirthDate(panel, r.dateOfBirth);
    ScreenChildren::SetInputText(panel, CadencePath, NumberFormat::RoundTrip(r.cadence));
    // The flag and the power figures are worked out from the controls, so these calls come after
    // the dropdown, weight and FTP are set.
    UpdateCountryIcon();
    UpdatePowerInfo();
    UpdatePexPicker();
    UpdateKitUI();
    DrawMorphFields();
    UpdateCategorySwitches();
}

void UIMultiplayerEditMenu::UpdateCountryIcon() {
    if (riderMenu)
        UIRiderMenu::ShowCountryFlag(Panel(), countryDropdown.Get(), Store());
}

void UIMultiplayerEditMenu::UpdatePowerInfo() {
    if (riderMenu)
        UIRiderMenu::ShowPowerFigures(Panel());
}

void UIMultiplayerEditMenu::RefreshKit() {
    Refresh();
}

void UIMultiplayerEditMenu::Refresh() {
    LookUp();
    if (!rider() || !riderMenu)
        return;
    // Reloads every control from the live rider; text typed but not saved is replaced.
    Fill();
    // The tab container shows its current tab again.
    if (GameUI* container = tabs.Get()) {
        // The name is empty when no tab is open, and then there is nothing to show again.
        const std::string shown = container->GetCurrentPrimaryMenu();
        if (!shown.empty())
            container->ShowMenuImmediate(shown);
    }
}

void UIMultiplayerEditMenu::UpdateAppearanceValues() {
    // Filling the controls on show must change nothing.
    const std::shared_ptr<Kelm::Rider> edited = rider();
    // A real change less than 0.1 seconds after a fill is ignored too.
    if (!edited || !riderMenu || Now() - lastMenuShown < 0.1f)
        return;
    const std::string text = ScreenChildren::InputText(Panel(), CadencePath);
    // Starts from the present cadence, and text that is no number, such as an empty field while
    // typing, leaves the rider unchanged.
    float typed = edited->cadence;
    if (NumberFormat::TryParseFloat(text, typed))
        edited->cadence = std::clamp(typed, Kelm::Rider::MinCadence, Kelm::Rider::MaxCadence);
    if (auto* swatch = ScreenChildren::Get<UIColorSquare>(Panel(), SkinPath))
        edited->SetSkinColor(swatch->Color());
    // The previews show the rider, so they are updated only after both values are stored.
    UpdateStudioPlayers();
}

// Replaces unreadable or out of range text with the rider's cadence. Typing above MaxCadence, for
// example, ends with MaxCadence in the field.
void UIMultiplayerEditMenu::CheckCadenceInputField() {
    if (const auto edited = rider(); edited && riderMenu)
        ScreenChildren::SetInputText(Panel(), CadencePath,
                                     NumberFormat::RoundTrip(edited->cadence));
}

// --- Saving -----------------------------------------------------------------------------

std::optional<Kelm::OnlinePlayer> UIMultiplayerEditMenu::EditedProfile() {
    // Expects the caller to have checked the rider and the panel; SaveRider does so. The checks
    // stop at the first refusal, so one notice is shown at a time, and nothing is copied before
    // all have passed.
    GameUI* global = ui.Get();
    // Without the global interface the notice is dropped, but the entry is still refused.
    const auto refuse = [global](const std::string& notice) {
        if (global != nullptr)
            global->Notice(notice);
        return std::nullopt;
    };
    const std::string first = ScreenChildren::InputText(Panel(), FirstNamePath);
    const std::string last = ScreenChildren::InputText(Panel(), LastNamePath);
    if (auto refusal = Kelm::Rider::NameRefusal(first, last))
        return refuse(*refusal);
    // Only what a stored rider can hold: the server would bring anything else to its bounds.
    UIRiderMenu::EntryLimits limits;
    limits.minHeight = Kelm::Rider::MinHeight;
    limits.maxHeight = Kelm::Rider::MaxHeight;
    limits.earliestBirthYear = 1900;
    // The limit is on the year alone, so a day later in the current year passes it. The comparison
    // with the present time below catches that case.
    limits.latestBirthYear = Engine::DateTime::UtcNow().Year();
    UIRiderMenu::Entries entries;
    if (auto refusal = UIRiderMenu::ReadEntries(Panel(), limits, entries))
        return refuse(*refusal);
    if (entries.dateOfBirth > Engine::DateTime::UtcNow())
        return refuse("Enter a valid date of birth");

    const Vendor* store = Store();
    // Starting from a copy of the live profile carries along what this form does not read, such as
    // the skin colour already set on the rider.
    Kelm::OnlinePlayer clone = store->myOnlinePlayer->Clone();
    Kelm::Rider& r = *clone.rider;
    r.SetNewName(first, last);
    // When the dropdown yields no country, the copied code stays.
    if (const auto country = UIRiderMenu::CountryOf(countryDropdown.Get(), store))
        r.countryCode = country->code;
    r.weight = entries.weight;
    r.height = entries.height;
    r.cadence = entries.cadence;
    auto* slider = ScreenChildren::Get<Engine::Slider>(Panel(), FTPPath);
    // The reverse of the division in Fill: a slider at 0.5 gives half of MaxFTP.
    r.stats.ftp = (slider != nullptr ? slider->Value() : 0.0f) * Kelm::Rider::MaxFTP;
    r.dateOfBirth = entries.dateOfBirth;
    return clone;
}

void UIMultiplayerEditMenu::SaveRider() {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (!rider() || !riderMenu || hub == nullptr)
        return;
    // A refused entry ends the save before the loading notice appears, and the typed text stays
    // for correction.
    const std::optional<Kelm::OnlinePlayer> edited = EditedProfile();
    if (!edited)
        return;
    if (global != nullptr)
        global->LoadingMini("Saving");
    hub->SendSaveMultiplayerData(*edited);
    const Engine::Handle<UIMultiplayerEditMenu> self = SelfAs<UIMultiplayerEditMenu>();
    // Runs when the answer arrives, perhaps after the screen is gone, so it holds a handle and
    // looks up the store and rider again instead of capturing them.
    hub->SetEventListener("GotPlayerDataOnSave", [self] {
        UIMultiplayerEditMenu* screen = self.Get();
        if (screen == nullptr)
            return;
        Vendor* store = screen->Store();
        const std::shared_ptr<Kelm::Rider> saved = screen->rider();
        // The player's own profile takes over the name of the online rider and is saved too. If
        // either is missing this step is skipped, but the loading notice still ends and the
        // dashboard still opens.
        if (store != nullptr && store->myPlayerData && saved) {
            store->myPlayerData->firstName = saved->firstName;
            store->myPlayerData->lastName = saved->lastName;
            store->SavePlayerData(true);
        }
        if (GameUI* shown = screen->ui.Get())
            shown->HideLoadingMini();
        if (GameUI* start = screen->startUI.Get())
            start->ShowMenu("DashboardMultiplayer");
    });
    // After a failed save only the loading notice goes away; the editor stays open with its
    // entries, so the player can try again.
    hub->SetEventListener("SavePlayerError", [self] {
        if (UIMultiplayerEditMenu* screen = self.Get(); screen != nullptr && screen->ui)
            screen->ui->HideLoadingMini();
    });
}

void UIMultiplayerEditMenu::CloseTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    // The remembered menu is used only if it still exists and is neither this editor nor the kit
    // picker, which would lead back into editing. If ShowRider ran while the editor was already
    // open, for example, the dashboard is shown instead.
    const bool known = !currentMenu.empty() && currentMenu != MenuName &&
                       currentMenu != UIKitPicker::MenuName && start->GetMenu(currentMenu);
    start->ShowMenu(known ? currentMenu : std::string("DashboardMultiplayer"));
}

TAVRIN_REGISTER_COMPONENT(UIMultiplayerEditMenu);
TAVRIN_SCREEN_CONTRACT(UIMultiplayerEditMenu);
