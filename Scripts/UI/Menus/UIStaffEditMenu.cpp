/*
 * Lets the player edit a private copy of one staff member and then save, recruit or fire.
 * ShowEditStaff clones the member and shows the menu, and OnShowMenuStaff fills the controls from
 * that clone. While the menu is open, the control listeners write role, experience and country
 * back into the clone; the names are read when saving. SaveStaff and DeleteStaffTap ask for
 * confirmation where money is due, and the answer carries the clone it was asked about, so Recruit
 * and Fire can tell whether it still applies. Finish then notifies the listener and closes the
 * menu.
 */
#include "Scripts/UI/Menus/UIStaffEditMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/RichText.h"

using Engine::NumberFormat;
using Kelm::Staff;
using Kelm::StaffRole;

namespace {

// A whole amount of kredos, truncated toward zero; a value outside int (a corrupt record's
// experience makes the salary overflow) is held at the nearest end instead of wrapping.
int WholeKredos(double amount) {
    // NaN has to go first: clamp would hand it through unchanged, and casting it to int is
    // undefined.
    if (std::isnan(amount))
        return 0;
    // Both ends of int are exact in a double, so the clamped value converts without error: 1e12
    // becomes 2147483647 and -12.7 becomes -12.
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(amount), low, high));
}

std::string Money(double amount) {
    return "\u20AC" + NumberFormat::Format(amount, "N0");
}

// The dropdown offers names, not roles, so the chosen text is searched for in the role table. The
// match is exact; a name without a row gives nothing, and UpdateRoleBox then leaves the role as it
// was.
std::optional<StaffRole> RoleNamed(const std::string& name) {
    for (const auto& [role, info] : Staff::StaffInfo()) {
        if (info.roleName == name)
            return role;
    }
    return std::nullopt;
}

// The text of the chosen option, or an empty string when the dropdown is missing or has no
// options. Callers treat the empty string as no choice.
std::string SelectedText(const Engine::Dropdown* dropdown) {
    if (dropdown == nullptr || dropdown->options.empty())
        return {};
    // The value is held inside the option list before it is used as an index: with three options,
    // 7 reads the last one and -1 the first. The empty check above keeps the upper bound from
    // being -1.
    const auto index = static_cast<std::size_t>(
        std::clamp(dropdown->Value(), 0, static_cast<int>(dropdown->options.size()) - 1));
    return dropdown->options.at(index).text;
}

}  // namespace

// These three are reached by message name. The handlers for changed controls are not listed
// because WireControls attaches them directly.
void UIStaffEditMenu::Reflect(Engine::TypeBuilder<UIStaffEditMenu>& t) {
    t.Message("OnShowMenuStaff", &UIStaffEditMenu::OnShowMenuStaff)
        .Message("SaveStaff", &UIStaffEditMenu::SaveStaff)
        .Message("DeleteStaffTap", &UIStaffEditMenu::DeleteStaffTap);
}

std::vector<ScreenPath> UIStaffEditMenu::RequiredPaths(const UIStaffEditMenu&) {
    std::vector<ScreenPath> paths;
    for (const char* text : {TitlePath, RoleInfoPath, YearsCaptionPath, SalaryPath})
        paths.push_back(Requires<Engine::Text>(text));
    for (const char* field : {FirstNamePath, LastNamePath})
        paths.push_back(Requires<Engine::InputField>(field));
    for (const char* dropdown : {CountryPath, RolePath})
        paths.push_back(Requires<Engine::Dropdown>(dropdown));
    paths.push_back(Requires<Engine::Image>(FlagPath));
    paths.push_back(Requires<Engine::Slider>(ExperiencePath));
    for (const char* button : {"Panel/ButtonSave", "Panel/ButtonDelete"})
        paths.push_back(Requires<Engine::Button>(button));
    return paths;
}

// The controls must be found before they are wired, since WireControls skips a handle that is
// still empty.
void UIStaffEditMenu::Start() {
    LookUp();
    WireControls();
}

// Each handle is searched for only while it is empty, so the entry points can call this again at
// little cost and pick up what was not found earlier.
void UIStaffEditMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    const Engine::GameObject& root = *gameObject;
    if (!countryDropdown) {
        if (auto* found = ScreenChildren::Get<Engine::Dropdown>(root, CountryPath))
            countryDropdown = found->SelfAs<Engine::Dropdown>();
    }
    if (!roleDropdown) {
        if (auto* found = ScreenChildren::Get<Engine::Dropdown>(root, RolePath))
            roleDropdown = found->SelfAs<Engine::Dropdown>();
    }
    if (!experienceSlider) {
        if (auto* found = ScreenChildren::Get<Engine::Slider>(root, ExperiencePath))
            experienceSlider = found->SelfAs<Engine::Slider>();
    }
    // Filled once; a second pass would list each role twice in the dropdown.
    if (staffRolesList.empty()) {
        for (const Kelm::StaffInfo& row : Staff::StaffInfoList())
            staffRolesList.push_back(row.roleName);
    }
}

// Runs from both Start and OnShowMenuStaff, whichever comes first. The flag keeps a second call
// from adding the listeners twice. LookUp must have run before, because a control missing at this
// point gets no listener later.
void UIStaffEditMenu::WireControls() {
    if (wired)
        return;
    wired = true;
    // The listeners hold a handle rather than this, so an event that arrives after the screen is
    // gone finds nothing to call.
    const Engine::Handle<UIStaffEditMenu> self = SelfAs<UIStaffEditMenu>();
    // Wraps a handler without parameters as a listener that accepts and ignores whatever value the
    // event passes; the handlers read the controls themselves.
    const auto call = [self](void (UIStaffEditMenu::*handler)()) {
        return [self, handler](auto&&...) {
            if (UIStaffEditMenu* screen = self.Get())
                (screen->*handler)();
        };
    };
    if (Engine::Dropdown* roles = roleDropdown.Get())
        roles->onValueChanged.AddListener(call(&UIStaffEditMenu::UpdateRoleBox));
    if (Engine::Slider* slider = experienceSlider.Get())
        slider->onValueChanged.AddListener(call(&UIStaffEditMenu::UpdateSalaryBox));
    if (Engine::Dropdown* countries = countryDropdown.Get())
        countries->onValueChanged.AddListener(call(&UIStaffEditMenu::UpdateCountryIcon));
}

// --- Opening and filling ----------------------------------------------------------------

void UIStaffEditMenu::ShowEditStaff(const Staff& member, Engine::GameObject* listener) {
    LookUp();
    ScreenChildren::SetText(*gameObject, TitlePath,
                            member.created ? "Edit Staff Member" : "New Staff Member");
    // The clone must be in place before ShowMenu, because OnShowMenuStaff reads it to fill the
    // controls. Each opening makes a new object, which is how a fresh opening is told from a
    // refresh, even for the same member.
    staff = std::make_shared<Staff>(member.Clone());
    listenerGob = listener != nullptr ? listener->Self() : Engine::Handle<Engine::GameObject>();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
}

void UIStaffEditMenu::OnShowMenuStaff() {
    LookUp();
    WireControls();
    if (!staff)
        return;
    // A refresh of the shown editor keeps what the player has typed and chosen.
    if (filledFrom == staff && startUI && startUI->IsMenuShowing(MenuName))
        return;
    // Compared by pointer, not by content, so later edits to the copy do not make it look like
    // another member.
    filledFrom = staff;
    const Staff& member = *staff;
    if (Engine::Dropdown* countries = countryDropdown.Get()) {
        countries->ClearOptions();
        if (const Vendor* store = vendor.Get())
            countries->AddOptions(store->countryStrings);
        // A member without a country, or with one missing from the list, leaves the dropdown's own
        // selection standing. UpdateCountryIcon below then takes that selection over into the
        // copy.
        if (const Kelm::Country country = member.country(); !country.code.empty()) {
            if (const int index = countries->IndexOf(country.name); index >= 0)
                countries->SetValueWithoutNotify(index);
        }
        countries->RefreshShownValue();
    }
    if (Engine::Dropdown* roles = roleDropdown.Get()) {
        roles->ClearOptions();
        roles->AddOptions(staffRolesList);
        // IndexOf gives a negative number for a name that is not offered; max turns it into the
        // first role, which UpdateRoleBox then writes to the copy.
        roles->SetValueWithoutNotify(std::max(0, roles->IndexOf(member.Info().roleName)));
        roles->RefreshShownValue();
        // Role and experience set the pay, so both controls are locked once the member is
        // recruited.
        roles->interactable = !member.created;
    }
    ScreenChildren::SetInputText(*gameObject, FirstNamePath, member.firstName);
    ScreenChildren::SetInputText(*gameObject, LastNamePath, member.lastName);
    if (Engine::Slider* slider = experienceSlider.Get()) {
        slider->SetValueWithoutNotify(static_cast<float>(member.yearsOfExperience));
        slider->interactable = !member.created;
    }
    // The values above were set without notifying, so the dependent texts, the salary and the flag
    // are brought up to date by hand.
    UpdateRoleBox();
    UpdateCountryIcon();
}

// Takes the role from the dropdown into the copy first, because the description and the salary
// below are worked out from the copy.
void UIStaffEditMenu::UpdateRoleBox() {
    if (!staff)
        return;
    if (const auto role = RoleNamed(SelectedText(roleDropdown.Get())))
        staff->role = *role;
    ScreenChildren::SetText(*gameObject, RoleInfoPath, staff->Info().roleDescription);
    WriteYearsCaption();
    UpdateSalaryBox();
}

void UIStaffEditMenu::UpdateSalaryBox() {
    if (!staff)
        return;
    // A recruited member's experience is fixed; a slider shorter than his career must not
    // cut it.
    if (const Engine::Slider* slider = experienceSlider.Get(); slider != nullptr && !staff->created)
        staff->yearsOfExperience = static_cast<int>(slider->Value());
    ScreenChildren::SetText(*gameObject, SalaryPath, NumberFormat::Format(staff->Salary(), "N0"));
    WriteYearsCaption();
}

void UIStaffEditMenu::WriteYearsCaption() const {
    ScreenChildren::SetText(*gameObject, YearsCaptionPath,
                            "Years of experience: " + std::to_string(staff->yearsOfExperience));
}

// Stores the chosen country's code in the copy as well as drawing the flag. When the name cannot
// be resolved, both stay as they were.
void UIStaffEditMenu::UpdateCountryIcon() {
    if (!staff)
        return;
    const auto country = GetCountryFromDropdown();
    if (!country)
        return;
    staff->countryCode = country->code;
    if (auto* flag = ScreenChildren::Get<Engine::Image>(*gameObject, FlagPath))
        GameUI::UpdateFlag(*flag, *country);
}

std::optional<Kelm::Country> UIStaffEditMenu::GetCountryFromDropdown() const {
    const Vendor* store = vendor.Get();
    const std::string name = SelectedText(countryDropdown.Get());
    if (store == nullptr || name.empty())
        return std::nullopt;
    return store->GetCountryByName(name);
}

// --- Rules and texts ----------------------------------------------------------------------

std::optional<std::string> UIStaffEditMenu::Refusal(const Staff& member) {
    // The checks run in this order and the first failure gives the message, so the role limit is
    // looked at only for a member who has names and a role.
    if (member.firstName.empty() || member.lastName.empty())
        return "Please enter a first and last name for the staff member";
    if (member.role == StaffRole::None)
        return "Please give the staff member a role";
    // The limit applies to newcomers. A recruited member already fills one of the places, so
    // counting him again would block saving him in a full team.
    if (!member.created) {
        const Kelm::StaffInfo& info = member.Info();
        const std::shared_ptr<Kelm::Team> team = member.team();
        const std::size_t held = team ? team->GetStaffByRole(member.role).size() : 0;
        // A negative limit is raised to 0 before the cast, which would otherwise turn it into a
        // huge number. With a limit of 2, one holder lets the newcomer in and two refuse him.
        // Without a team the count is 0.
        if (held >= static_cast<std::size_t>(std::max(0, info.limit)))
            return "There can only be a maximum of " + std::to_string(info.limit) + " " +
                   info.roleName + "(s)";
    }
    return std::nullopt;
}

// Used for both the question and the booking, so the player pays exactly the amount he confirmed.
int UIStaffEditMenu::RecruitCost(const Staff& member) {
    return WholeKredos(member.Salary1Week());
}

// Three monthly salaries, with the fraction dropped: 1234.5 a month makes 3703.5, booked as 3703.
int UIStaffEditMenu::TerminationFee(const Staff& member) {
    return WholeKredos(static_cast<double>(member.Salary1Month() * 3.0f));
}

std::string UIStaffEditMenu::RecruitQuestion(const Staff& member) {
    return "Recruit " + member.FullName() +
           "? Amount due (1 week pay): " + Money(RecruitCost(member)) + ".";
}

// This text is shown through ConfirmMarkup, so the name is escaped; otherwise characters in it
// could be read as tags. The fee is floored, which for a positive amount matches the truncation in
// TerminationFee.
std::string UIStaffEditMenu::FireQuestion(const Staff& member) {
    const float fee = member.Salary1Month() * 3.0f;
    return "Are you sure you want to fire " + Engine::RichText::Escape(member.FullName()) +
           "?\nTermination fee (3 months salary): <color=#FF0000>" +
           Money(std::floor(static_cast<double>(fee))) + "</color>";
}

// --- Saving and firing ----------------------------------------------------------------------

void UIStaffEditMenu::SaveStaff() {
    LookUp();
    GameUI* global = ui.Get();
    if (!staff || global == nullptr)
        return;
    global->Click();
    // The name fields have no listeners, so their text enters the copy here, before Refusal checks
    // it. After a refusal the editor stays open with the copy updated.
    staff->firstName = ScreenChildren::InputText(*gameObject, FirstNamePath);
    staff->lastName = ScreenChildren::InputText(*gameObject, LastNamePath);
    if (const auto refusal = Refusal(*staff)) {
        global->Notice(*refusal);
        return;
    }
    // A recruited member is already paid for, so his changes are saved without a question or a
    // charge.
    if (staff->created) {
        CompleteSave();
        return;
    }
    global->Confirm(RecruitQuestion(*staff), AnswerFor(&UIStaffEditMenu::Recruit));
}

// The current copy is captured when the question is asked. If the editor has moved on to another
// member by the time of the answer, Recruit and Fire see a different pointer and do nothing.
OnConfirmDelegate UIStaffEditMenu::AnswerFor(Answer answer) {
    return [self = SelfAs<UIStaffEditMenu>(), member = staff, answer] {
        if (UIStaffEditMenu* screen = self.Get())
            (screen->*answer)(member);
    };
}

void UIStaffEditMenu::Recruit(const std::shared_ptr<Staff>& member) {
    // A confirmation answered twice, or one for a member no longer in the editor, pays nothing.
    if (member != staff || member->created)
        return;
    const std::shared_ptr<Kelm::Team> team = member->team();
    if (!team) {
        if (GameUI* global = ui.Get())
            global->Notice(member->FullName() + " has no team to join");
        return;
    }
    // The amount is negated because it leaves the team's account: a cost of 800 is booked as -800.
    // CompleteSave then marks the member as created, which is what stops a second answer from
    // paying again.
    team->TransactKredos(-RecruitCost(*member), Kelm::KredoTransactionReference::StaffSalary);
    CompleteSave();
}

void UIStaffEditMenu::CompleteSave() {
    Vendor* store = vendor.Get();
    if (store == nullptr)
        return;
    // Set before cloning so that the stored record counts as recruited too; the staff table drops
    // members without this mark.
    staff->created = true;
    // The store keeps a copy of its own: the editor's copy never becomes the stored record.
    store->SaveStaff(std::make_shared<Staff>(staff->Clone()), true);
    // Recruit books the pay on the team but does not save it, so the team is written together with
    // the member.
    if (const std::shared_ptr<Kelm::Team> team = staff->team())
        store->SaveTeam(team, true);
    Finish();
}

void UIStaffEditMenu::DeleteStaffTap() {
    LookUp();
    GameUI* global = ui.Get();
    if (!staff || global == nullptr)
        return;
    global->Click();
    // A newcomer was never recruited, so there is no fee and nothing to delete. The menu just
    // closes, and the listener is not told.
    if (!staff->created) {
        if (GameUI* start = startUI.Get())
            start->HideMenu(MenuName);
        return;
    }
    global->ConfirmMarkup(FireQuestion(*staff), AnswerFor(&UIStaffEditMenu::Fire));
}

void UIStaffEditMenu::Fire(const std::shared_ptr<Staff>& member) {
    Vendor* store = vendor.Get();
    GameUI* global = ui.Get();
    // A second answer to the same confirmation finds the member gone and pays nothing.
    if (store == nullptr || global == nullptr || member != staff ||
        !store->staffs.Contains(member->id))
        return;
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> career = campaign != nullptr ? campaign->team() : nullptr;
    // The fee is charged to the career team of the running campaign. Without one nobody can pay,
    // so the member stays.
    if (!career) {
        global->Notice(StartScreenLinks::NoCareerTeamNotice);
        return;
    }
    global->Loading("Deleting Staff");
    // The fee is booked and the team saved before the member is deleted.
    career->TransactKredos(-TerminationFee(*member),
                           Kelm::KredoTransactionReference::TerminationFee);
    store->SaveTeam(career, true);
    store->DeleteStaff(member, false);
    global->HideLoading();
    Finish();
}

// The shared end of saving and firing. The listener is told before the menu is hidden, so it can
// rebuild its table first.
void UIStaffEditMenu::Finish() {
    if (Engine::GameObject* listener = listenerGob.Get())
        listener->SendMessage("OnStaffSaved");
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIStaffEditMenu);
TAVRIN_SCREEN_CONTRACT(UIStaffEditMenu);
