#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class Vendor;

// The menu "Staff": edits one staff member (names, country, role, experience). It always
// works on a copy, so leaving without saving changes nothing stored. A new member is
// recruited against one week's pay; a recruited one keeps his role and experience and is
// saved for free or fired against three months' salary. The screen that opened the editor
// is told "OnStaffSaved" after a save or a dismissal.
class UIStaffEditMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIStaffEditMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStaffEditMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStaffEditMenu& screen);

    static constexpr const char* MenuName = "Staff";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* FirstNamePath = "Panel/IdentityBox/FirstNameInput";
    static constexpr const char* LastNamePath = "Panel/IdentityBox/LastNameInput";
    static constexpr const char* CountryPath = "Panel/IdentityBox/DropdownCountry";
    static constexpr const char* FlagPath = "Panel/IdentityBox/Flag";
    static constexpr const char* RolePath = "Panel/RoleBox/DropdownRole";
    static constexpr const char* RoleInfoPath = "Panel/RoleBox/RoleInfo";
    static constexpr const char* ExperiencePath = "Panel/SalaryBox/Experience";
    static constexpr const char* YearsCaptionPath = "Panel/SalaryBox/YearsCaption";
    static constexpr const char* SalaryPath = "Panel/SalaryBox/Salary";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    // The member being edited: a copy, never the store's record.
    std::shared_ptr<Kelm::Staff> staff;
    Engine::Handle<Engine::GameObject> listenerGob;
    Engine::Handle<Engine::Dropdown> countryDropdown;
    Engine::Handle<Engine::Dropdown> roleDropdown;
    Engine::Handle<Engine::Slider> experienceSlider;
    // The role names the role dropdown offers, in the role table's order.
    std::vector<std::string> staffRolesList;

    void ShowEditStaff(const Kelm::Staff& member, Engine::GameObject* listener);
    void OnShowMenuStaff();
    void UpdateRoleBox();
    void UpdateSalaryBox();
    void UpdateCountryIcon();
    std::optional<Kelm::Country> GetCountryFromDropdown() const;
    void SaveStaff();
    void DeleteStaffTap();

    // Why the member cannot be saved as he stands, or nothing.
    static std::optional<std::string> Refusal(const Kelm::Staff& member);
    static std::string RecruitQuestion(const Kelm::Staff& member);
    // Markup: the amount in red, the name shown exactly as it is spelt.
    static std::string FireQuestion(const Kelm::Staff& member);
    static int RecruitCost(const Kelm::Staff& member);
    static int TerminationFee(const Kelm::Staff& member);

protected:
    void Start() override;

private:
    void LookUp();
    void WireControls();
    // The answer to a confirmation about the member now in the editor.
    using Answer = void (UIStaffEditMenu::*)(const std::shared_ptr<Kelm::Staff>&);
    OnConfirmDelegate AnswerFor(Answer answer);
    void Recruit(const std::shared_ptr<Kelm::Staff>& member);
    void CompleteSave();
    void Fire(const std::shared_ptr<Kelm::Staff>& member);
    void Finish();
    void WriteYearsCaption() const;
    // The copy the controls were last filled from: a refresh of the shown editor keeps typing.
    std::shared_ptr<Kelm::Staff> filledFrom;
    bool wired = false;
};
