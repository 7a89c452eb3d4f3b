#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Registration on the menu "Join": nine steps, one question each, every answer checked on
// the device, then one request to the web service. On success the e-mail login takes over.
class UIJoinMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIJoinMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIJoinMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIJoinMenu& screen);

    static constexpr const char* StepsPath = "Panel/Steps";
    static inline const std::vector<std::string> Steps{"Email",   "Names",       "Gender",
                                                       "Country", "DateOfBirth", "Weight",
                                                       "Height",  "Power",       "Password"};
    static constexpr std::size_t MaxNameLength = 64;
    static constexpr std::size_t MaxPasswordLength = 128;
    static constexpr const char* DefaultCountry = "United Kingdom";

    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> stepsUI;
    Engine::Handle<Engine::Dropdown> countryDropdown;
    Engine::Handle<Engine::Slider> powerSlider;
    // The answers so far, by form field name. The password is held only until it is sent.
    std::map<std::string, std::string> registration;

    void SubmitEmailTap();
    void SubmitNamesTap();
    void SubmitGenderTap();
    void SubmitCountryTap();
    void SkipCountryTap();
    void SubmitDOBTap();
    void SkipDOBTap();
    void SubmitWeightTap();
    void SkipWeightTap();
    void SubmitHeightTap();
    void SkipHeightTap();
    void SubmitPowerTap();
    void SubmitPasswordTap();
    void BackTap();
    void OnShowMenuJoin();
    void OnShowMenuCountry();
    void OnShowMenuPower();
    void OnShowMenuPassword();
    void SetupCountryDropdown();
    void UpdateCountryIcon();
    void UpdatePowerInfo();
    std::optional<Kelm::Country> GetCountryFromDropdown() const;
    void SubmitRegForm();
    void OnRegistrationComplete(bool result, std::int64_t responseCode, const std::string& data);

protected:
    void Start() override;

private:
    void LookUp();
    Engine::GameObject* Step(const std::string& path) const;
    std::string FieldText(const std::string& path) const;
    void SetFieldText(const std::string& path, const std::string& text) const;
    void Next(const std::string& step);
    // A decimal answer in (above, atMost], stored as invariant text.
    void SubmitMeasure(const std::string& path, const std::string& key, double above, double atMost,
                       const std::string& refusal, const std::string& next);
    void Notice(const std::string& message) const;
    void Click() const;
};
