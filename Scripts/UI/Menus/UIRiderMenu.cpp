/*
 * Edits one rider over several tabs, next to a 3D preview of that rider. ShowRider stores the
 * rider and opens the menu "Rider"; OnShowMenuRider fills the controls, and the listeners from
 * WireControls then keep figures and preview in step. Changes to abilities, cadence, skin colour,
 * pedal expression and morphs go into the shared rider at once, while name, country, role, birth
 * date, weight, height and FTP reach it only in SaveRider. Saving and deleting both end by
 * returning to the menu noted in ShowRider. Several helpers take the panel, preview or list they
 * work on as arguments instead of using the screen's fields.
 */
#include "Scripts/UI/Menus/UIRiderMenu.h"

#include <algorithm>
#include <array>

#include "Scripts/Content/Curves.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/DummyRider.h"
#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/Presentation/SimpleCamera.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIColorSquare.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Render/LODGroup.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

namespace {

// These paths start below the object "Panel", which riderMenu points to. RequiredPaths puts
// "Panel/" in front, because it describes them from the screen's own object.
constexpr const char* FirstNamePath = "Tabs/Identity/InputFieldFirstName";
constexpr const char* LastNamePath = "Tabs/Identity/InputFieldLastName";
constexpr const char* CountryPath = "Tabs/Identity/Dropdown";
constexpr const char* FlagPath = "Tabs/Identity/Flag";
constexpr const char* RolePath = "Tabs/Identity/RoleDropdown";
constexpr const char* RoleInfoPath = "Tabs/Identity/RoleInfo";
constexpr const char* WeightPath = "Tabs/Metrics/InputFieldWeight";
constexpr const char* HeightPath = "Tabs/Metrics/InputFieldHeight";
constexpr const char* DayPath = "Tabs/Metrics/InputFieldDay";
constexpr const char* MonthPath = "Tabs/Metrics/InputFieldMonth";
constexpr const char* YearPath = "Tabs/Metrics/InputFieldYear";
constexpr const char* FTPPath = "Tabs/Power/SliderFTP";
constexpr const char* CadencePath = "Tabs/Appearance/InputFieldCadence";
constexpr const char* SkinPath = "Tabs/Appearance/ColorSquareSkinColor";
constexpr const char* PexPath = "Tabs/Appearance/PexLabel";
constexpr const char* ImagePath = "Tabs/Appearance/RiderImage";
constexpr const char* MorphsPath = "Tabs/Appearance/Fields";
constexpr const char* SubjectTemplateName = "RiderNew";

// Ties a slider to the stat it edits through a pointer to member. Declaring the paths, wiring,
// filling, live updates and saving all walk the table below, so a further ability needs an entry
// there and a larger array size, but no new code.
struct AbilitySlider {
    const char* path;
    float Kelm::RiderStats::*stat;
};
const std::array<AbilitySlider, 5> AbilitySliders{{
    {"Tabs/Abilities/SliderFitness", &Kelm::RiderStats::fitness},
    {"Tabs/Abilities/SliderSprint", &Kelm::RiderStats::sprint},
    {"Tabs/Abilities/SliderClimb", &Kelm::RiderStats::climb},
    {"Tabs/Abilities/SliderPunchy", &Kelm::RiderStats::punchy},
    {"Tabs/Abilities/SliderTimeTrial", &Kelm::RiderStats::timeTrial},
}};

// The roles on offer, in the order the dropdown lists them.
constexpr std::array<Kelm::TeamRole, 3> Roles{
    Kelm::TeamRole::RoadCaptain, Kelm::TeamRole::Domestique, Kelm::TeamRole::FreeRider};

float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

// Strictly parsed text of a field; nothing when it is not a finite number.
std::optional<float> ParsedFloat(const std::string& text) {
    // The empty result leaves the fallback to the caller: the power figures take 0, the live
    // cadence keeps its present value, and saving refuses the entry.
    float value = 0;
    if (!NumberFormat::TryParseFloat(text, value))
        return std::nullopt;
    return value;
}

}  // namespace

void UIRiderMenu::Reflect(Engine::TypeBuilder<UIRiderMenu>& t) {
    t.Field("miniStudioTemplate", &UIRiderMenu::miniStudioTemplate)
        .Message("OnShowMenuRider", &UIRiderMenu::OnShowMenuRider)
        .Message("SaveRider", &UIRiderMenu::SaveRider)
        .Message("DeleteRiderTap", &UIRiderMenu::DeleteRiderTap)
        .Message("NextPedalExpression", &UIRiderMenu::NextPedalExpression)
        .Message("PreviousPedalExpression", &UIRiderMenu::PreviousPedalExpression)
        .Message("ToggleStudioCamView", &UIRiderMenu::ToggleStudioCamView);
}

std::vector<ScreenPath> UIRiderMenu::RequiredPaths(const UIRiderMenu&) {
    std::vector<ScreenPath> paths;
    const auto under = [](const char* path) { return std::string("Panel/") + path; };
    for (const char* text : {"Title", "Type"})
        paths.push_back(Requires<Engine::Text>(under(text)));
    for (const char* field : {FirstNamePath, LastNamePath, WeightPath, HeightPath, DayPath,
                              MonthPath, YearPath, CadencePath})
        paths.push_back(Requires<Engine::InputField>(under(field)));
    for (const char* dropdown : {CountryPath, RolePath})
        paths.push_back(Requires<Engine::Dropdown>(under(dropdown)));
    paths.push_back(Requires<Engine::Image>(under(FlagPath)));
    paths.push_back(Requires<Engine::Text>(under(RoleInfoPath)));
    paths.push_back(Requires<Engine::Slider>(under(FTPPath)));
    // Three boxes with two texts each; ShowPowerFigures writes the same six paths.
    for (const char* box : {"Power1Hour", "Power20Mins", "Power5Mins"}) {
        for (const char* text : {"/Power", "/WPKG"})
            paths.push_back(Requires<Engine::Text>(under("Tabs/Power/") + box + text));
    }
    for (const AbilitySlider& slider : AbilitySliders)
        paths.push_back(Requires<Engine::Slider>(under(slider.path)));
    paths.push_back(Requires<UIColorSquare>(under(SkinPath)));
    paths.push_back(Requires<Engine::Text>(under(PexPath)));
    paths.push_back(Requires<ModelRenderTexture>(under(ImagePath)));
    paths.push_back(Requires<UIList>(under(MorphsPath)));
    paths.push_back(Requires<GameUI>(under("Tabs")));
    paths.push_back(Requires<Engine::CanvasGroup>(under("Tabs/Appearance")));
    return paths;
}

// Each handle is looked up only while it is empty, so the method can run at the start of several
// entry points. The controls come after the panel, because Panel() dereferences riderMenu.
void UIRiderMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!riderMenu) {
        if (Engine::Transform* panel = transform->Find("Panel"))
            riderMenu = panel->gameObject->Self();
    }
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!riderMenu)
        return;
    if (!countryDropdown) {
        if (auto* dropdown = ScreenChildren::Get<Engine::Dropdown>(Panel(), CountryPath))
            countryDropdown = dropdown->SelfAs<Engine::Dropdown>();
    }
    if (!tabs) {
        if (auto* container = ScreenChildren::Get<GameUI>(Panel(), "Tabs"))
            tabs = container->SelfAs<GameUI>();
    }
    if (!appearanceTab) {
        if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(Panel(), "Tabs/Appearance"))
            appearanceTab = group->SelfAs<Engine::CanvasGroup>();
    }
}

// May be called only once LookUp has found the panel, since the handle is dereferenced without a
// test.
Engine::GameObject& UIRiderMenu::Panel() const {
    return *riderMenu;
}

void UIRiderMenu::Start() {
    LookUp();
    WireControls();
}

// Run from Start. Listeners are added and not replaced, so a second run would make the handlers of
// the sliders, fields and dropdowns act twice on each change.
void UIRiderMenu::WireControls() {
    if (!riderMenu)
        return;
    const Engine::Handle<UIRiderMenu> self = SelfAs<UIRiderMenu>();
    // Turns a method without parameters into a listener for events of different signatures: the
    // inner lambda accepts whatever the control sends and ignores it. It holds a handle instead of
    // `this`, so an event that arrives after the screen is gone does nothing.
    const auto call = [self](void (UIRiderMenu::*handler)()) {
        return [self, handler](auto&&...) {
            if (UIRiderMenu* screen = self.Get())
                (screen->*handler)();
        };
    };
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(Panel(), FTPPath))
        slider->onValueChanged.AddListener(call(&UIRiderMenu::UpdatePowerInfo));
    if (auto* field = ScreenChildren::Get<Engine::InputField>(Panel(), WeightPath))
        field->onValueChanged.AddListener(call(&UIRiderMenu::UpdatePowerInfo));
    for (const AbilitySlider& ability : AbilitySliders) {
        if (auto* slider = ScreenChildren::Get<Engine::Slider>(Panel(), ability.path))
            slider->onValueChanged.AddListener(call(&UIRiderMenu::UpdateRiderStats));
    }
    // The field has two listeners because the value is clamped while the player types. During
    // typing only the rider gets the clamped value; the text is replaced by it when the edit ends,
    // so a first digit on the way to a longer number is not rewritten at once.
    if (auto* field = ScreenChildren::Get<Engine::InputField>(Panel(), CadencePath)) {
        field->onValueChanged.AddListener(call(&UIRiderMenu::UpdateAppearanceValues));
        field->onEndEdit.AddListener(call(&UIRiderMenu::CheckCadenceInputField));
    }
    if (auto* swatch = ScreenChildren::Get<UIColorSquare>(Panel(), SkinPath))
        swatch->onColorChanged = call(&UIRiderMenu::UpdateAppearanceValues);
    if (Engine::Dropdown* dropdown = countryDropdown.Get())
        dropdown->onValueChanged.AddListener(call(&UIRiderMenu::UpdateCountryIcon));
    if (auto* roles = ScreenChildren::Get<Engine::Dropdown>(Panel(), RolePath))
        roles->onValueChanged.AddListener(call(&UIRiderMenu::OnRoleDropdownUpdate));
}

// --- Opening and filling ----------------------------------------------------------------

void UIRiderMenu::ShowRider(std::shared_ptr<Kelm::Rider> edited) {
    LookUp();
    if (!edited)
        return;
    const World* world = World::Instance();
    // Only a rider that is both created and read-only is refused. One not yet created can be
    // opened whatever its flag says, and TEST_EDIT_ALL lifts the refusal.
    if (edited->created && edited->readOnly && !(world != nullptr && world->TEST_EDIT_ALL)) {
        if (GameUI* global = ui.Get())
            global->Notice("You can not edit this rider");
        return;
    }
    // Set before the menu opens, because OnShowMenuRider returns early without a rider.
    rider = std::move(edited);
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    // Read before ShowMenu, after which the answer could be this editor itself. ShowCurrentMenu
    // uses it to go back.
    currentMenu = start->GetCurrentPrimaryMenu();
    start->ShowMenu("Rider");
}

void UIRiderMenu::OnShowMenuRider() {
    LookUp();
    // A refresh while the editor is up keeps what the player has typed.
    if (!rider || !riderMenu || (startUI && startUI->IsMenuShowing("Rider")))
        return;
    // Stamped before any control is filled, as UpdateAppearanceValues ignores changes for 0.1 s
    // from here. The cadence field is filled before the skin swatch, so a listener running in
    // between would otherwise copy the previous rider's skin colour into this one.
    lastMenuShown = Now();
    const Kelm::Rider& r = *rider;
    if (Engine::Dropdown* dropdown = countryDropdown.Get())
        FillCountryDropdown(*dropdown, vendor.Get(), r.country().name);
    Engine::GameObject& panel = Panel();
    ScreenChildren::SetText(
        panel, "Title",
        r.firstName.empty() && r.lastName.empty() ? "New Rider" : r.FullNameNatural());
    ScreenChildren::SetInputText(panel, FirstNamePath, r.firstName);
    ScreenChildren::SetInputText(panel, LastNamePath, r.lastName);
    ScreenChildren::SetInputText(panel, CadencePath, NumberFormat::RoundTrip(r.cadence));
    if (auto* swatch = ScreenChildren::Get<UIColorSquare>(panel, SkinPath))
        swatch->SetColor(r.SkinColor());
    ScreenChildren::SetInputText(panel, WeightPath, NumberFormat::Format(r.weight, "0.0"));
    ScreenChildren::SetInputText(panel, HeightPath, NumberFormat::Format(r.height, "0.00"));
    // The slider holds FTP as a fraction of MaxFTP; GetFTP multiplies it back.
    SetSlider(FTPPath, r.stats.ftp / Kelm::Rider::MaxFTP);
    for (const AbilitySlider& ability : AbilitySliders)
        SetSlider(ability.path, r.stats.*ability.stat);

    if (GameUI* container = tabs.Get())
        container->ShowMenuImmediate("Identity");
    UpdateBirthDate();
    UpdateCountryIcon();
    UpdatePowerInfo();
    // This copies the ability sliders into the rider, so it must come after they have been filled;
    // earlier, the rider would take over the values of the one edited before.
    UpdateRiderStats();
    UpdatePexPicker();
    // Has to run before DrawMorphFields, which makes its rows from the RiderMorphs component found
    // here on the preview rider.
    UpdateStudio();
    // The dropdown is set up before the description, which is chosen by the role selected in it.
    SetupRiderRolesDropdown();
    UpdateRiderRoleDescription();
    DrawMorphFields();
}

// A missing slider reads as 0, which is also what SaveRider would then store.
float UIRiderMenu::SliderValue(const char* path) const {
    auto* slider = ScreenChildren::Get<Engine::Slider>(Panel(), path);
    return slider != nullptr ? slider->Value() : 0.0f;
}

// Sets the value without notifying. Otherwise the first ability filled would trigger
// UpdateRiderStats, which copies all five sliders into the rider while four of them still hold
// earlier values.
void UIRiderMenu::SetSlider(const char* path, float value) const {
    if (auto* slider = ScreenChildren::Get<Engine::Slider>(Panel(), path))
        slider->SetValueWithoutNotify(value);
}

void UIRiderMenu::UpdateBirthDate() {
    ShowBirthDate(Panel(), rider->dateOfBirth);
}

// Pads with zeros: 7 March 1998 fills the fields with 07, 03 and 1998.
void UIRiderMenu::ShowBirthDate(const Engine::GameObject& panel, const Engine::DateTime& born) {
    ScreenChildren::SetInputText(panel, DayPath, NumberFormat::Format(born.Day(), "00"));
    ScreenChildren::SetInputText(panel, MonthPath, NumberFormat::Format(born.Month(), "00"));
    ScreenChildren::SetInputText(panel, YearPath, NumberFormat::Format(born.Year(), "0000"));
}

// Rebuilds the options and selects the country by name; a name that is not in the list leaves the
// selection as the rebuild left it. The choice is set without notifying, so a caller that wants
// the flag to match has to redraw it, as OnShowMenuRider does through UpdateCountryIcon.
void UIRiderMenu::FillCountryDropdown(Engine::Dropdown& dropdown, const Vendor* store,
                                      const std::string& countryName) {
    dropdown.ClearOptions();
    if (store != nullptr)
        dropdown.AddOptions(store->countryStrings);
    const int index = dropdown.IndexOf(countryName);
    if (index >= 0)
        dropdown.SetValueWithoutNotify(index);
    dropdown.RefreshShownValue();
}

void UIRiderMenu::UpdateCountryIcon() {
    if (riderMenu)
        ShowCountryFlag(Panel(), countryDropdown.Get(), vendor.Get());
}

// When no country can be found for the selection, the flag keeps its present picture.
void UIRiderMenu::ShowCountryFlag(const Engine::GameObject& panel, const Engine::Dropdown* dropdown,
                                  const Vendor* store) {
    const auto country = CountryOf(dropdown, store);
    auto* flag = ScreenChildren::Get<Engine::Image>(panel, FlagPath);
    if (country && flag != nullptr)
        GameUI::UpdateFlag(*flag, *country);
}

void UIRiderMenu::UpdatePowerInfo() {
    if (riderMenu)
        ShowPowerFigures(Panel());
}

void UIRiderMenu::ShowPowerFigures(const Engine::GameObject& panel) {
    auto* slider = ScreenChildren::Get<Engine::Slider>(panel, FTPPath);
    const float ftp = (slider != nullptr ? slider->Value() : 0.0f) * Kelm::Rider::MaxFTP;
    const float weight = ParsedFloat(ScreenChildren::InputText(panel, WeightPath)).value_or(0.0f);
    Engine::Color colour = Engine::Color::white;
    // The division gives back the slider's own value, so the colour follows its position. The
    // three boxes share one colour, which stays white without Curves.
    if (const Kelm::Curves* curves = Kelm::Curves::Instance())
        colour = curves->effortGradient.Evaluate(ftp / Kelm::Rider::MaxFTP);
    struct Box {
        const char* path;
        float divisor;
    };
    for (const Box& box : {Box{"Tabs/Power/Power1Hour", 1.0f}, Box{"Tabs/Power/Power20Mins", 0.95f},
                           Box{"Tabs/Power/Power5Mins", 0.85f}}) {
        const std::string base = box.path;
        ScreenChildren::SetText(panel, base + "/Power",
                                NumberFormat::Format(weight * ftp / box.divisor, "N0") + " watts");
        ScreenChildren::SetText(panel, base + "/WPKG",
                                NumberFormat::Format(ftp / box.divisor, "0.0") + " w/kg");
        ScreenChildren::SetTextColor(panel, base + "/Power", colour);
        ScreenChildren::SetTextColor(panel, base + "/WPKG", colour);
    }
}

void UIRiderMenu::UpdateRiderStats() {
    if (!rider || !riderMenu)
        return;
    // The stats are written first, because the discipline in the line below is asked of the rider
    // afterwards and should reflect the sliders as they now stand.
    for (const AbilitySlider& ability : AbilitySliders)
        rider->stats.*ability.stat = SliderValue(ability.path);
    std::string type = rider->TeamName().empty() ? "No team" : rider->TeamName();
    const std::string discipline = Vendor::GetRiderDisciplineTypeName(rider->DisciplineType());
    if (!discipline.empty())
        type += " \u2013 " + discipline;
    ScreenChildren::SetText(Panel(), "Type", type);
}

void UIRiderMenu::UpdateAppearanceValues() {
    // Filling the controls on show must change nothing.
    if (!rider || !riderMenu || Now() - lastMenuShown < 0.1f)
        return;
    const std::string text = ScreenChildren::InputText(Panel(), CadencePath);
    // An empty field counts as 0 and is then clamped like any other number, while text that is not
    // a number keeps the present cadence.
    const float typed = ParsedFloat(text.empty() ? "0" : text).value_or(rider->cadence);
    rider->cadence = std::clamp(typed, Kelm::Rider::MinCadence, Kelm::Rider::MaxCadence);
    if (auto* swatch = ScreenChildren::Get<UIColorSquare>(Panel(), SkinPath))
        rider->SetSkinColor(swatch->Color());
    if (studioPlayer)
        UpdateStudioPlayer();
}

void UIRiderMenu::CheckCadenceInputField() {
    if (rider && riderMenu)
        ScreenChildren::SetInputText(Panel(), CadencePath, NumberFormat::RoundTrip(rider->cadence));
}

void UIRiderMenu::SetupRiderRolesDropdown() {
    auto* roles = ScreenChildren::Get<Engine::Dropdown>(Panel(), RolePath);
    if (roles == nullptr)
        return;
    roles->ClearOptions();
    std::vector<std::string> names;
    for (Kelm::TeamRole role : Roles)
        names.push_back(Vendor::GetTeamRoleName(role));
    roles->AddOptions(names);
    // Set without notifying, because OnRoleDropdownUpdate treats a change as a tap and calls
    // Click.
    roles->SetValueWithoutNotify(roles->IndexOf(Vendor::GetTeamRoleName(rider->role)));
    roles->RefreshShownValue();
}

void UIRiderMenu::OnRoleDropdownUpdate() {
    if (GameUI* global = ui.Get())
        global->Click();
    UpdateRiderRoleDescription();
}

void UIRiderMenu::UpdateRiderRoleDescription() {
    ScreenChildren::SetText(Panel(), RoleInfoPath,
                            Vendor::GetTeamRoleDescription(GetTeamRoleFromDropdown()));
}

std::optional<Kelm::Country> UIRiderMenu::GetCountryFromDropdown() const {
    return CountryOf(countryDropdown.Get(), vendor.Get());
}

std::optional<Kelm::Country> UIRiderMenu::CountryOf(const Engine::Dropdown* dropdown,
                                                    const Vendor* store) {
    // An empty option list is turned away here, because at() below would throw on it.
    if (dropdown == nullptr || store == nullptr || dropdown->options.empty())
        return std::nullopt;
    // A negative value is read as the first option. Without the max, -1 would become a huge index
    // in the cast and at() would throw.
    const auto index = static_cast<std::size_t>(std::max(0, dropdown->Value()));
    return store->GetCountryByName(dropdown->options.at(index).text);
}

Kelm::TeamRole UIRiderMenu::GetTeamRoleFromDropdown() const {
    const auto* roles = ScreenChildren::Get<Engine::Dropdown>(Panel(), RolePath);
    // Without a usable dropdown the rider keeps its role, so saving does not change it; Domestique
    // is returned only when there is no rider either.
    if (roles == nullptr || roles->options.empty())
        return rider ? rider->role : Kelm::TeamRole::Domestique;
    std::string name =
        roles->options.at(static_cast<std::size_t>(std::max(0, roles->Value()))).text;
    // The options hold display names, but the parser expects the enum's spelling: "Road Captain"
    // has to become "RoadCaptain".
    std::erase(name, ' ');
    return Vendor::ParseEnum<Kelm::TeamRole>(name);
}

float UIRiderMenu::GetFTP() const {
    return SliderValue(FTPPath) * Kelm::Rider::MaxFTP;
}

// --- Pedal expression and preview ---------------------------------------------------------

void UIRiderMenu::NextPedalExpression() {
    if (GameUI* global = ui.Get())
        global->Click();
    if (!rider)
        return;
    // The expression runs from 1 to PedallingStyles and wraps: with 5 styles, 4 leads to 5 and 5
    // back to 1. The comparison is >=, so a number above the range also returns to 1.
    rider->pex = rider->pex >= Vendor::PedallingStyles ? 1 : rider->pex + 1;
    OnStudioPexChanged();
}

void UIRiderMenu::PreviousPedalExpression() {
    if (GameUI* global = ui.Get())
        global->Click();
    if (!rider)
        return;
    // The mirror of the step above: 1 leads to the last style, and so does 0 or less.
    rider->pex = rider->pex <= 1 ? Vendor::PedallingStyles : rider->pex - 1;
    OnStudioPexChanged();
}

// The label and the preview both read the new value from the rider, so `pex` must be changed
// before this call.
void UIRiderMenu::OnStudioPexChanged() {
    UpdatePexPicker();
    UpdateStudioPlayer();
}

void UIRiderMenu::UpdatePexPicker() {
    if (rider && riderMenu)
        ScreenChildren::SetText(Panel(), PexPath, "Pedal Expression " + std::to_string(rider->pex));
}

// Opens the preview for the present rider and keeps handles to its parts for later updates.
// Without the image or a Player on the subject it stops early, and the editor goes on without a
// preview.
void UIRiderMenu::UpdateStudio() {
    auto* preview = ScreenChildren::Get<ModelRenderTexture>(Panel(), ImagePath);
    if (preview == nullptr)
        return;
    mrt = preview->SelfAs<ModelRenderTexture>();
    // The callback runs inside this call and is not kept, so capturing `this` is enough. It sets
    // the handles first, since UpdateStudioPlayer does nothing without studioPlayer.
    Engine::Handle<Player> made =
        OpenStudioRider(*preview, *gameObject, miniStudioTemplate, Engine::Vector3(100, -100, 0),
                        canvasGroup.Get(), [this](Player& player) {
                            studioPlayer = player.SelfAs<Player>();
                            rcontrollerStudio = player.GetComponent<RiderController>();
                            riderMorphs = player.GetComponent<RiderMorphs>();
                            UpdateStudioPlayer();
                        });
    if (!made)
        return;
    Engine::GameObject* subject = made->gameObject;
    // The normal zoom is noted here because the face view overwrites it, and ToggleStudioCamView
    // needs it to go back.
    if (Engine::Camera* camera = preview->Camera())
        scamorthographicSize = camera->orthographicSize;
    Engine::Transform* eyewear = subject->transform.Find(EyewearPath);
    Engine::Transform* helmet = subject->transform.Find(HelmetPath);
    studioEyewear =
        eyewear != nullptr ? eyewear->gameObject->Self() : Engine::Handle<Engine::GameObject>();
    studioHelmet =
        helmet != nullptr ? helmet->gameObject->Self() : Engine::Handle<Engine::GameObject>();
    studioCamView = 0;
}

void UIRiderMenu::UpdateStudioPlayer() {
    Player* player = studioPlayer.Get();
    if (player == nullptr || !rider)
        return;
    // Identifying the player anew with the same rider is what brings changed looks onto the model.
    // The layer update comes afterwards, so that it covers whatever this call has changed.
    player->IdentifyAs(rider, rider->team(), Kelm::Discipline::Road, {});
    if (ModelRenderTexture* preview = mrt.Get())
        preview->TriggerUpdateSubjectLayers();
    if (RiderController* controller = rcontrollerStudio.Get())
        controller->cadence = static_cast<float>(rider->cadence);
}

void UIRiderMenu::ToggleStudioCamView() {
    if (GameUI* global = ui.Get())
        global->Click();
    studioCamView = studioCamView == 0 ? 1 : 0;
    ApplyStudioCamView(mrt.Get(), studioCamView, scamorthographicSize, studioHelmet.Get());
}

// View 1 shows the face: the camera looks at the object at FaceCamPath from a fixed angle, and the
// object passed last, the helmet in this screen, is hidden. Any other view looks at "Heart" with
// no orbit angle and brings that object back. Without a camera or subject nothing changes.
void UIRiderMenu::ApplyStudioCamView(ModelRenderTexture* preview, int view, float orthographicSize,
                                     Engine::GameObject* hiddenInFace) {
    Engine::Camera* camera = preview != nullptr ? preview->Camera() : nullptr;
    Engine::GameObject* subject = preview != nullptr ? preview->Subject() : nullptr;
    if (camera == nullptr || subject == nullptr)
        return;
    auto orbiting = camera->GetComponent<SimpleCamera>();
    const bool face = view == 1;
    Engine::Transform* target = subject->transform.Find(face ? FaceCamPath : "Heart");
    if (orbiting) {
        orbiting->target =
            target != nullptr ? target->gameObject->Self() : Engine::Handle<Engine::GameObject>();
        orbiting->orbit = face ? Engine::Vector2(21.92301f, -34.61541f) : Engine::Vector2(0, 0);
    }
    // A smaller orthographic size takes in less of the scene, so 0.13 brings the face close; the
    // size passed in restores the wider picture.
    camera->orthographicSize = face ? 0.13f : orthographicSize;
    if (hiddenInFace != nullptr)
        hiddenInFace->SetActive(!face);
}

// Renders the preview and returns its subject, switched on. Null means that either the studio or
// the subject is missing, so a caller needs only one test.
Engine::GameObject* UIRiderMenu::RenderStudioRider(
    ModelRenderTexture& preview, Engine::GameObject& screen,
    const Engine::Handle<Engine::GameObject>& miniStudio, const Engine::Vector3& offset,
    Engine::CanvasGroup* hook) {
    // Made once for each preview; later renders find the template already set and use it again.
    if (!preview.subjectTemplate) {
        // A resting copy of the rider template under the screen: previews copy it.
        Engine::Handle<Engine::GameObject> made =
            screen.Owner().Scenes().Instantiate(SubjectTemplateName, &screen.transform);
        if (made) {
            made->SetActive(false);
            preview.subjectTemplate = made;
        }
    }
    preview.miniStudioTemplate = miniStudio;
    preview.Render(offset, hook);
    Engine::GameObject* studio = preview.studio.Get();
    Engine::GameObject* subject = preview.Subject();
    if (studio == nullptr || subject == nullptr)
        return nullptr;
    // The resting template is inactive, so studio and subject are switched on explicitly after the
    // render.
    studio->SetActive(true);
    subject->SetActive(true);
    return subject;
}

// Renders the rider, lets `dress` set it up, strips it down for display and then points the camera
// at it. The handle is empty when there is no subject or it has no Player, and `dress` is not
// called in that case.
Engine::Handle<Player> UIRiderMenu::OpenStudioRider(
    ModelRenderTexture& preview, Engine::GameObject& screen,
    const Engine::Handle<Engine::GameObject>& miniStudio, const Engine::Vector3& offset,
    Engine::CanvasGroup* hook, const std::function<void(Player&)>& dress) {
    Engine::GameObject* subject = RenderStudioRider(preview, screen, miniStudio, offset, hook);
    if (subject == nullptr)
        return {};
    Engine::Handle<Player> player = subject->GetComponent<Player>();
    if (Player* shown = player.Get()) {
        // Dressing comes before the clean-up, so that forcing the LOD groups also reaches parts
        // that dressing may have put on the model.
        dress(*shown);
        SanitizeStudioSubject(*subject, *shown);
    }
    if (Engine::Camera* camera = preview.Camera()) {
        if (auto orbiting = camera->GetComponent<SimpleCamera>()) {
            Engine::Transform* heart = subject->transform.Find("Heart");
            orbiting->target =
                heart != nullptr ? heart->gameObject->Self() : Engine::Handle<Engine::GameObject>();
        }
    }
    return player;
}

// Turns a rider built for the road into one for display. The controller and the AI are only
// disabled and stay readable, which UpdateStudioPlayer needs in order to set the controller's
// cadence, while the sphere trigger is destroyed.
void UIRiderMenu::SanitizeStudioSubject(Engine::GameObject& subject, Player& studioPlayer) {
    if (auto controller = subject.GetComponent<RiderController>())
        controller->SetEnabled(false);
    // Pedals on the spot: the wheels spin and the crank turns at the rider's cadence.
    if (!subject.GetComponent<DummyRider>())
        subject.AddComponent<DummyRider>();
    if (auto ai = subject.GetComponent<RiderAI>())
        ai->SetEnabled(false);
    if (Engine::Transform* trigger = subject.transform.Find("Character/RiderSphereTrigger"))
        subject.Owner().Destroy(*trigger->gameObject);
    // Level 0 is the most detailed one. Forcing it keeps the preview from falling back to a
    // coarser model.
    for (const auto& lod : studioPlayer.gameObject->GetComponentsInChildren<Engine::LODGroup>(true))
        lod->ForceLOD(0);
    // Repeated once after half a second, to reach LOD groups that were not there yet in the pass
    // above.
    studioPlayer.StartRoutine(ForceHighestLODLater(studioPlayer.gameObject->Self()));
}

// Takes a handle and not a pointer, because the object may be destroyed during the wait; the
// routine then ends without doing anything. The groups are collected after the wait, so new ones
// are included.
Engine::Routine UIRiderMenu::ForceHighestLODLater(Engine::Handle<Engine::GameObject> target) {
    co_await Engine::WaitForSeconds{0.5f};
    if (Engine::GameObject* object = target.Get()) {
        for (const auto& lod : object->GetComponentsInChildren<Engine::LODGroup>(true))
            lod->ForceLOD(0);
    }
}

void UIRiderMenu::DrawMorphFields() {
    auto* list = ScreenChildren::Get<UIList>(Panel(), MorphsPath);
    if (list == nullptr)
        return;
    const Engine::Handle<UIRiderMenu> self = SelfAs<UIRiderMenu>();
    // The three functions go through the screen's handle each time they are called. A row
    // therefore acts on the rider and model the screen holds at that moment, not on those from
    // when it was drawn, and does nothing once the screen is gone.
    DrawMorphRows(*list, MorphBinding{[self]() -> RiderMorphs* {
                                          UIRiderMenu* screen = self.Get();
                                          return screen != nullptr ? screen->riderMorphs.Get()
                                                                   : nullptr;
                                      },
                                      [self]() -> Kelm::Rider* {
                                          UIRiderMenu* screen = self.Get();
                                          return screen != nullptr ? screen->rider.get() : nullptr;
                                      },
                                      [self]() -> GameUI* {
                                          UIRiderMenu* screen = self.Get();
                                          return screen != nullptr ? screen->ui.Get() : nullptr;
                                      }});
}

// Builds one row with a slider and a reset button for each morph of the model. Rows remember the
// morph's id and not a pointer, so a shape that has since been replaced is found again by id.
// Without a model the list is built from no ids and has no rows.
void UIRiderMenu::DrawMorphRows(UIList& list, const MorphBinding& binding) {
    std::vector<std::string> ids;
    if (RiderMorphs* shapes = binding.shapes()) {
        for (const RiderMorphTransform* shape : shapes->MorphTransforms())
            ids.push_back(shape->morphId);
    }
    // Searches the model's present shapes on each call; null means that the model or the morph is
    // gone, and callers then leave everything as it is.
    const auto shapeOf = [binding](const std::string& id) -> RiderMorphTransform* {
        RiderMorphs* shapes = binding.shapes();
        if (shapes == nullptr)
            return nullptr;
        for (RiderMorphTransform* shape : shapes->MorphTransforms()) {
            if (shape->morphId == id)
                return shape;
        }
        return nullptr;
    };
    list.Build<std::string>(
        ids,
        [binding](const std::string&) {
            if (GameUI* global = binding.ui())
                global->Click();
        },
        [binding, shapeOf](const std::string& id, Engine::GameObject& row, int) {
            const RiderMorphTransform* shape = shapeOf(id);
            auto* slider = ScreenChildren::Get<Engine::Slider>(row, "Slider");
            if (shape == nullptr || slider == nullptr)
                return;
            ScreenChildren::SetText(row, "Name", shape->morphLabel);
            // Range and whole-number mode are set before the value, so that the blend is not
            // measured against the limits the row came with. The listener is added after that, so
            // filling the row does not write to the rider.
            slider->minValue = shape->sliderMin;
            slider->maxValue = shape->sliderMax;
            slider->wholeNumbers = shape->isInteger;
            slider->SetValueWithoutNotify(shape->blend);
            slider->onValueChanged.AddListener([binding, shapeOf, id](float value) {
                Kelm::Rider* edited = binding.rider();
                // Nothing is stored for a morph the model no longer has, so the rider's map and
                // the preview stay in step.
                if (edited == nullptr || shapeOf(id) == nullptr)
                    return;
                // The rider's map is what saving hands on; the call after it changes only the
                // visible model.
                edited->morphs[id] = value;
                if (RiderMorphs* shapes = binding.shapes())
                    shapes->SetMorph(id, value);
            });
            auto* reset = ScreenChildren::Get<Engine::Button>(row, "ResetButton");
            if (reset == nullptr)
                return;
            // Held as a handle because the row may be gone by the time the player answers the
            // question below.
            const Engine::Handle<Engine::Slider> resetSlider = slider->SelfAs<Engine::Slider>();
            const std::string label = shape->morphLabel;
            reset->onClick.AddListener([binding, shapeOf, id, resetSlider, label] {
                GameUI* global = binding.ui();
                if (global == nullptr)
                    return;
                global->Click();
                global->Confirm(
                    "Are you sure you want to reset " + label + " to its original setting?",
                    [shapeOf, id, resetSlider] {
                        const RiderMorphTransform* original = shapeOf(id);
                        // SetValue, unlike the call used to fill the row, notifies the listener
                        // above, and this is how the start blend gets into both the rider and the
                        // model.
                        if (Engine::Slider* moved = resetSlider.Get(); moved && original)
                            moved->SetValue(original->StartBlend());
                    });
            });
        });
}

// --- Saving and deleting ------------------------------------------------------------------

std::optional<std::string> UIRiderMenu::ReadEntries(const Engine::GameObject& panel,
                                                    const EntryLimits& limits, Entries& entries) {
    // Returns the text of the first refusal, in the order weight, height, cadence, birth date, or
    // nothing when all pass. `entries` is written only after the last check has passed, so a
    // refusal leaves it untouched.
    const auto weight = ParsedFloat(ScreenChildren::InputText(panel, WeightPath));
    const auto height = ParsedFloat(ScreenChildren::InputText(panel, HeightPath));
    const auto cadence = ParsedFloat(ScreenChildren::InputText(panel, CadencePath));
    if (!weight || *weight < MinWeight)
        return "Enter a valid weight";
    static_assert(MaxWeight == 120, "the refusal names the highest weight");
    // The limit itself is allowed: 120 passes and 120.5 is refused.
    if (*weight > MaxWeight)
        return "Maximum weight is 120kg";
    if (!height || *height < limits.minHeight || *height > limits.maxHeight)
        return "Enter a valid height";
    if (!cadence || *cadence > Kelm::Rider::MaxCadence || *cadence < Kelm::Rider::MinCadence)
        return "Enter a valid cadence";
    int day = 0, month = 0, year = 0;
    // Only the year is held against limits here, and both ends are allowed; day and month merely
    // have to be whole numbers.
    if (!NumberFormat::TryParseInt(ScreenChildren::InputText(panel, DayPath), day) ||
        !NumberFormat::TryParseInt(ScreenChildren::InputText(panel, MonthPath), month) ||
        !NumberFormat::TryParseInt(ScreenChildren::InputText(panel, YearPath), year) ||
        year < limits.earliestBirthYear || year > limits.latestBirthYear)
        return "Enter a valid date of birth";
    // The constructor checks the day against the month: 30 and 2 parse as numbers above, but there
    // is no 30 February, so it throws and the entry is refused like the others.
    try {
        entries.dateOfBirth = Engine::DateTime(year, month, day, Engine::DateTimeKind::Utc);
    } catch (const std::exception&) {
        return "Enter a valid date of birth";
    }
    entries.weight = *weight;
    entries.height = *height;
    entries.cadence = *cadence;
    return std::nullopt;
}

void UIRiderMenu::SaveRider() {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    if (!rider || !riderMenu)
        return;
    const std::string first = ScreenChildren::InputText(Panel(), FirstNamePath);
    const std::string last = ScreenChildren::InputText(Panel(), LastNamePath);
    if (first.empty() || last.empty()) {
        // Saving a rider that was never created without a full name works as a cancel: the rider
        // is deleted and the editor closes. One already created is kept, and the player is asked
        // for a name.
        if (!rider->created) {
            DeleteRider();
        } else if (global != nullptr) {
            global->Notice("Enter a valid name");
        }
        return;
    }
    Entries entries;
    // All checks come before the first assignment below, so a refusal does not leave the rider
    // with a new name and an old weight.
    if (auto refusal = ReadEntries(Panel(), EntryLimits{}, entries)) {
        if (global != nullptr)
            global->Notice(*refusal);
        return;
    }
    Kelm::Rider& r = *rider;
    r.SetNewName(first, last);
    // From here on an empty name leads to a notice instead of a deletion, and ShowRider applies
    // its read-only check.
    r.created = true;
    // If the dropdown yields no country, the rider keeps the code it had.
    if (const auto country = GetCountryFromDropdown())
        r.countryCode = country->code;
    r.role = GetTeamRoleFromDropdown();
    r.weight = entries.weight;
    r.height = entries.height;
    // Called for the skin colour and the preview. It may return early within 0.1 s of opening, and
    // it reads the cadence by its own, more lenient rules, so the checked cadence is assigned
    // after it.
    UpdateAppearanceValues();
    r.cadence = entries.cadence;
    r.stats.ftp = GetFTP();
    for (const AbilitySlider& ability : AbilitySliders)
        r.stats.*ability.stat = SliderValue(ability.path);
    r.dateOfBirth = entries.dateOfBirth;
    if (Vendor* store = vendor.Get())
        store->SaveRider(rider, true);
    ShowCurrentMenu();
}

void UIRiderMenu::DeleteRiderTap() {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr || !rider)
        return;
    auto* title = ScreenChildren::Get<Engine::Text>(Panel(), "Title");
    const Engine::Handle<UIRiderMenu> self = SelfAs<UIRiderMenu>();
    // The question can still be open when the editor has moved on to another rider, so the answer
    // counts only if the same one is still being edited. Holding the shared pointer keeps that
    // rider alive, so a different rider can't turn up at the same address.
    const std::shared_ptr<Kelm::Rider> deleted = rider;
    global->Confirm(
        "Are you sure you want to delete " + (title ? title->text : std::string()) + "?",
        [self, deleted] {
            UIRiderMenu* screen = self.Get();
            if (screen != nullptr && screen->rider == deleted)
                screen->DeleteRider();
        });
}

// Reached from the confirmed question and from SaveRider for a new rider left unnamed; the latter
// asks nothing. The editor is left even when there is no vendor to delete from.
void UIRiderMenu::DeleteRider() {
    if (Vendor* store = vendor.Get())
        store->DeleteRider(rider, false);
    ShowCurrentMenu();
}

void UIRiderMenu::ShowCurrentMenu() {
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    // If the editor was opened while it was already the current menu, going back there would not
    // close it, so the default menu is shown instead.
    if (currentMenu.empty() || currentMenu == "Rider")
        start->ShowDefault();
    else
        start->ShowMenu(currentMenu);
}

TAVRIN_REGISTER_COMPONENT(UIRiderMenu);
TAVRIN_SCREEN_CONTRACT(UIRiderMenu);
