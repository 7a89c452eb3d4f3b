/*
 * Walks a new rider through the registration steps and turns the answers into one web form. Each
 * Submit handler reads its input, checks it, stores the answer as text in `registration` and shows
 * the next step, while the Skip handlers store a fixed answer instead. The password step ends the
 * chain: SubmitRegForm posts the form, and OnRegistrationComplete reads the reply and either shows
 * a notice, jumps back to a step or moves on to "JoinFinish". Three menu handles share the work:
 * `stepsUI` switches steps, `startUI` switches the menus around them, and `ui` shows notices and
 * the loading sign.
 */
#include "Scripts/UI/Menus/UIJoinMenu.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/NumberFormat.h"

using Engine::GameObject;
using Engine::Log;
using Engine::NumberFormat;

namespace {

// For a reply that is not a JSON object. Both texts end in "via " because the join address is
// appended when they are shown.
constexpr const char* NoConnectionText =
    "Something went wrong. Are you connected to the internet? If this persists, join via ";
// For a reply that is a JSON object but holds neither an error nor a true "success".
constexpr const char* RefusedText = "Something went wrong. If this persists, join via ";

// Empty text counts as blank too, since all_of holds on an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which bytes of non-ASCII letters
// can be where char is signed.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

// Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx), so the length limits don't
// punish accented or non-Latin text. "é" is C3 A9: C3 is counted, A9 is not, giving 1.
std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// The typed text as a finite decimal number, the whole text and nothing else.
std::optional<double> ReadDecimal(const std::string& text) {
    double value = 0.0;
    if (!NumberFormat::TryParseDouble(text, value))
        return std::nullopt;
    return value;
}

}  // namespace

// The message names are plain strings, so a changed name still compiles but no longer reaches
// anything that sends the old one.
void UIJoinMenu::Reflect(Engine::TypeBuilder<UIJoinMenu>& t) {
    t.Field("countryDropdown", &UIJoinMenu::countryDropdown)
        .Field("powerSlider", &UIJoinMenu::powerSlider)
        .Message("SubmitEmailTap", &UIJoinMenu::SubmitEmailTap)
        .Message("SubmitNamesTap", &UIJoinMenu::SubmitNamesTap)
        .Message("SubmitGenderTap", &UIJoinMenu::SubmitGenderTap)
        .Message("SubmitCountryTap", &UIJoinMenu::SubmitCountryTap)
        .Message("SkipCountryTap", &UIJoinMenu::SkipCountryTap)
        .Message("SubmitDOBTap", &UIJoinMenu::SubmitDOBTap)
        .Message("SkipDOBTap", &UIJoinMenu::SkipDOBTap)
        .Message("SubmitWeightTap", &UIJoinMenu::SubmitWeightTap)
        .Message("SkipWeightTap", &UIJoinMenu::SkipWeightTap)
        .Message("SubmitHeightTap", &UIJoinMenu::SubmitHeightTap)
        .Message("SkipHeightTap", &UIJoinMenu::SkipHeightTap)
        .Message("SubmitPowerTap", &UIJoinMenu::SubmitPowerTap)
        .Message("SubmitPasswordTap", &UIJoinMenu::SubmitPasswordTap)
        .Message("BackTap", &UIJoinMenu::BackTap)
        .Message("UpdatePowerInfo", &UIJoinMenu::UpdatePowerInfo)
        .Message("UpdateCountryIcon", &UIJoinMenu::UpdateCountryIcon)
        .Message("OnShowMenuJoin", &UIJoinMenu::OnShowMenuJoin)
        .Message("OnShowMenuCountry", &UIJoinMenu::OnShowMenuCountry)
        .Message("OnShowMenuPower", &UIJoinMenu::OnShowMenuPower)
        .Message("OnShowMenuPassword", &UIJoinMenu::OnShowMenuPassword);
}

// These paths repeat the ones the handlers pass to Step, FieldText and SetFieldText. Change both
// together: at run time a path that isn't found is skipped or read as empty text, not reported.
std::vector<ScreenPath> UIJoinMenu::RequiredPaths(const UIJoinMenu&) {
    const std::string s = std::string(StepsPath) + "/";
    std::vector<ScreenPath> paths{Requires<GameUI>(StepsPath)};
    for (const std::string& step : Steps)
        paths.push_back(Requires<Engine::CanvasGroup>(s + step));
    for (const char* field :
         {"Email/Email", "Names/FirstName", "Names/LastName", "DateOfBirth/InputFieldDay",
          "DateOfBirth/InputFieldMonth", "DateOfBirth/InputFieldYear", "Weight/Weight",
          "Height/Height", "Password/Password"})
        paths.push_back(Requires<Engine::InputField>(s + field));
    paths.push_back(Requires<Engine::Dropdown>(s + "Gender/Dropdown"));
    paths.push_back(Requires<Engine::Dropdown>(s + "Country/Dropdown"));
    paths.push_back(Requires<Engine::Image>(s + "Country/Dropdown/Flag"));
    paths.push_back(Requires<Engine::Slider>(s + "Power/Slider"));
    for (const char* panel : {"Power/Power1Hour", "Power/Power20Mins", "Power/Power5Mins"}) {
        paths.push_back(Requires<Engine::Text>(s + panel + "/Power"));
        paths.push_back(Requires<Engine::Text>(s + panel + "/WPKG"));
    }
    return paths;
}

void UIJoinMenu::Start() {
    LookUp();
    SetupCountryDropdown();
}

// Fills only the handles that are still empty, so it can be called repeatedly. Start,
// OnShowMenuJoin and SubmitRegForm all call it, which gives a menu that wasn't there the first
// time another chance to be found.
void UIJoinMenu::LookUp() {
    if (!ui) {
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    }
    if (!startUI) {
        if (UIStart* start = UIStart::Instance(); start != nullptr && start->UI() != nullptr)
            startUI = start->UI()->SelfAs<GameUI>();
    }
    if (!stepsUI) {
        if (Engine::Transform* found = transform->Find(StepsPath))
            stepsUI = found->gameObject->GetComponent<GameUI>();
    }
    if (!countryDropdown) {
        if (GameObject* step = Step("Country/Dropdown"))
            countryDropdown = step->GetComponent<Engine::Dropdown>();
    }
    if (!powerSlider) {
        if (GameObject* step = Step("Power/Slider"))
            powerSlider = step->GetComponent<Engine::Slider>();
    }
}

// The path is relative to StepsPath, not to this object. Returns null when nothing is there, so
// callers must check.
GameObject* UIJoinMenu::Step(const std::string& path) const {
    Engine::Transform* found = transform->Find(std::string(StepsPath) + "/" + path);
    return found != nullptr ? found->gameObject : nullptr;
}

// A missing object or input field reads as empty text, which the e-mail, name and password checks
// then refuse like an unanswered question.
std::string UIJoinMenu::FieldText(const std::string& path) const {
    GameObject* object = Step(path);
    Engine::InputField* field =
        object != nullptr ? object->GetComponent<Engine::InputField>().Get() : nullptr;
    return field != nullptr ? field->text : std::string();
}

// Writes without notifying, so clearing or filling a field from code doesn't run the field's
// change listeners.
void UIJoinMenu::SetFieldText(const std::string& path, const std::string& text) const {
    if (GameObject* object = Step(path))
        if (auto field = object->GetComponent<Engine::InputField>())
            field->SetTextWithoutNotify(text);
}

// Does nothing without `stepsUI`; the answer just stored stays in `registration` all the same.
void UIJoinMenu::Next(const std::string& step) {
    if (GameUI* steps = stepsUI.Get())
        steps->ShowMenu(step);
}

void UIJoinMenu::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
}

void UIJoinMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// --- Set-up and showing --------------------------------------------------------------

void UIJoinMenu::SetupCountryDropdown() {
    Engine::Dropdown* dropdown = countryDropdown.Get();
    const Vendor* store = Vendor::Instance();
    if (dropdown == nullptr || store == nullptr)
        return;
    // Old options go first, so running the set-up again doesn't list the countries twice.
    dropdown->ClearOptions();
    dropdown->AddOptions(store->countryStrings);
    // Falls back to the first option when the default country isn't in the list. The flag isn't
    // touched here; OnShowMenuCountry draws it when the step opens.
    const int index = dropdown->IndexOf(DefaultCountry);
    dropdown->SetValueWithoutNotify(index >= 0 ? index : 0);
}

// LookUp comes first because `stepsUI` may still be empty. The steps restart at the first one, but
// answers already in `registration` stay until they are overwritten or a registration succeeds.
void UIJoinMenu::OnShowMenuJoin() {
    LookUp();
    if (GameUI* steps = stepsUI.Get())
        steps->ShowMenuImmediate(Steps.front());
}

void UIJoinMenu::OnShowMenuCountry() {
    UpdateCountryIcon();
}

void UIJoinMenu::OnShowMenuPower() {
    UpdatePowerInfo();
}

// Empties the field each time the step opens, so a password typed earlier has to be entered again,
// also after coming back from another step.
void UIJoinMenu::OnShowMenuPassword() {
    SetFieldText("Password/Password", "");
}

// Returns nothing when the dropdown or the vendor is missing or the selected index is outside the
// options. The option's text is the key for the lookup, so it must match the vendor's country
// names.
std::optional<Kelm::Country> UIJoinMenu::GetCountryFromDropdown() const {
    const Engine::Dropdown* dropdown = countryDropdown.Get();
    const Vendor* store = Vendor::Instance();
    if (dropdown == nullptr || store == nullptr || dropdown->value < 0 ||
        static_cast<std::size_t>(dropdown->value) >= dropdown->options.size())
        return std::nullopt;
    return store->GetCountryByName(
        dropdown->options[static_cast<std::size_t>(dropdown->value)].text);
}

// Without a matching country the previous flag stays in place.
void UIJoinMenu::UpdateCountryIcon() {
    GameObject* flagObject = Step("Country/Dropdown/Flag");
    Engine::Image* flag =
        flagObject != nullptr ? flagObject->GetComponent<Engine::Image>().Get() : nullptr;
    if (flag == nullptr)
        return;
    if (const auto country = GetCountryFromDropdown())
        GameUI::UpdateFlag(*flag, *country);
}

void UIJoinMenu::UpdatePowerInfo() {
    const float fraction = powerSlider ? powerSlider->Value() : 0.0f;
    const double k = static_cast<double>(fraction) * Kelm::Rider::MaxFTP;
    // The weight comes from the earlier step's stored answer. If it is absent or unreadable it
    // counts as 0: the watts show 0 while the w/kg figures stay right.
    double weight = 0.0;
    if (auto found = registration.find("weight"); found != registration.end())
        weight = ReadDecimal(found->second).value_or(0.0);
    Engine::Color colour = Engine::Color::white;
    // The gradient is read at k / MaxFTP, which brings the value back to the slider's own
    // fraction. All three panels share this colour; without curves it stays white.
    if (const Kelm::Curves* curves = Kelm::Curves::Instance())
        colour = curves->effortGradient.Evaluate(static_cast<float>(k / Kelm::Rider::MaxFTP));
    struct Panel {
        const char* path;
        const char* prefix;
        double factor;
    };
    for (const Panel& panel :
         {Panel{"Power/Power1Hour", "", 1.0}, Panel{"Power/Power20Mins", "~", 0.95},
          Panel{"Power/Power5Mins", "~", 0.85}}) {
        GameObject* object = Step(panel.path);
        if (object == nullptr)
            continue;
        const double wpkg = k / panel.factor;
        // Captures by reference and is used only within this pass of the loop. A label that isn't
        // found is skipped, so the other one is still written.
        auto write = [&](const char* child, const std::string& text) {
            if (Engine::Transform* found = object->transform.Find(child)) {
                if (auto label = found->gameObject->GetComponent<Engine::Text>()) {
                    label->SetPlainText(text);
                    label->color = colour;
                }
            }
        };
        write("Power", panel.prefix + NumberFormat::Format(weight * wpkg, "N0") + " watts");
        write("WPKG", NumberFormat::Format(wpkg, "F1") + " w/kg");
    }
}

// --- Steps ---------------------------------------------------------------------------

void UIJoinMenu::SubmitEmailTap() {
    Click();
    const std::string email = FieldText("Email/Email");
    if (email.empty() || !Vendor::IsValidEmail(email)) {
        Notice("Please enter a valid email");
        return;
    }
    // Stored only after the check, so a refused entry leaves an earlier valid answer in place. The
    // other Submit handlers that can refuse keep the same order.
    registration["email"] = email;
    Next("Names");
}

void UIJoinMenu::SubmitNamesTap() {
    Click();
    const std::string first = FieldText("Names/FirstName");
    const std::string last = FieldText("Names/LastName");
    // The limit counts characters, not bytes: 64 times "é" passes although it takes 128 bytes. The
    // names are stored as typed, with surrounding spaces kept.
    if (IsBlank(first) || IsBlank(last) || CodePoints(first) > MaxNameLength ||
        CodePoints(last) > MaxNameLength) {
        Notice("Please enter a valid first and last name");
        return;
    }
    registration["firstName"] = first;
    registration["lastName"] = last;
    Next("Gender");
}

void UIJoinMenu::SubmitGenderTap() {
    Click();
    GameObject* object = Step("Gender/Dropdown");
    const Engine::Dropdown* dropdown =
        object != nullptr ? object->GetComponent<Engine::Dropdown>().Get() : nullptr;
    // The third option registers as Male: the web service knows two.
    const int index = dropdown != nullptr ? dropdown->value : 0;
    // A missing dropdown reads as index 0 and so registers as Male as well.
    registration["gender"] = index == 1 ? "Female" : "Male";
    Next("Country");
}

void UIJoinMenu::SubmitCountryTap() {
    Click();
    const Engine::Dropdown* dropdown = countryDropdown.Get();
    std::string name;
    // The index is checked on both sides before it is used; an invalid one leaves the name empty
    // and is refused below.
    if (dropdown != nullptr && dropdown->value >= 0 &&
        static_cast<std::size_t>(dropdown->value) < dropdown->options.size())
        name = dropdown->options[static_cast<std::size_t>(dropdown->value)].text;
    if (name.empty()) {
        Notice("Please select a valid country");
        return;
    }
    registration["country"] = name;
    Next("DateOfBirth");
}

void UIJoinMenu::SkipCountryTap() {
    // Stores the default whatever the dropdown shows at that moment.
    registration["country"] = DefaultCountry;
    Next("DateOfBirth");
}

void UIJoinMenu::SubmitDOBTap() {
    Click();
    int day = 0;
    int month = 0;
    int year = 0;
    const bool parsed =
        NumberFormat::TryParseInt(FieldText("DateOfBirth/InputFieldDay"), day) &&
        NumberFormat::TryParseInt(FieldText("DateOfBirth/InputFieldMonth"), month) &&
        NumberFormat::TryParseInt(FieldText("DateOfBirth/InputFieldYear"), year);
    // The order matters: DaysInMonth is reached only once year and month are in range. 29/2/2023
    // is refused because that February has 28 days, while 29/2/2024 passes.
    if (!parsed || year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > Engine::DateTime::DaysInMonth(year, month)) {
        Notice("Please enter a valid date of birth");
        return;
    }
    // Year first and padded with zeros: day 5, month 3, year 1990 becomes "1990/03/05", the same
    // form SkipDOBTap stores.
    registration["dob"] = fmt::format("{:04}/{:02}/{:02}", year, month, day);
    Next("Weight");
}

void UIJoinMenu::SkipDOBTap() {
    registration["dob"] = "2000/01/01";
    Next("Weight");
}

void UIJoinMenu::SubmitWeightTap() {
    Click();
    // Zero is refused and exactly 200 is accepted, as the lower bound is exclusive and the upper
    // one inclusive.
    SubmitMeasure("Weight/Weight", "weight", 0.0, 200.0, "Please enter a valid weight in kilograms",
                  "Height");
}

void UIJoinMenu::SkipWeightTap() {
    registration["weight"] = "70";
    Next("Height");
}

void UIJoinMenu::SubmitHeightTap() {
    Click();
    // By the same bounds 99 is refused, while 99.5 and 280 pass.
    SubmitMeasure("Height/Height", "height", 99.0, 280.0, "Please enter a valid height in cm",
                  "Power");
}

void UIJoinMenu::SubmitMeasure(const std::string& path, const std::string& key, double above,
                               double atMost, const std::string& refusal, const std::string& next) {
    const auto value = ReadDecimal(FieldText(path));
    if (!value || *value <= above || *value > atMost) {
        Notice(refusal);
        return;
    }
    // Stores the parsed number written out again, not the typed text, so every accepted spelling
    // of a value ends up in one format. UpdatePowerInfo later reads the weight back from it.
    registration[key] = NumberFormat::RoundTrip(*value);
    Next(next);
}

void UIJoinMenu::SkipHeightTap() {
    registration["height"] = "180";
    Next("Power");
}

void UIJoinMenu::SubmitPowerTap() {
    Click();
    const float fraction = powerSlider ? powerSlider->Value() : 0.0f;
    // Sent as watts per kilogram, not watts: it is the same figure UpdatePowerInfo shows for one
    // hour. A missing slider sends 0.
    registration["ftp"] = NumberFormat::RoundTrip(fraction * Kelm::Rider::MaxFTP);
    Next("Password");
}

void UIJoinMenu::SubmitPasswordTap() {
    Click();
    const std::string password = FieldText("Password/Password");
    // Tested before the length so that an empty field gets its own message. After that, 4 to
    // MaxPasswordLength characters are accepted.
    if (password.empty()) {
        Notice("Please enter a valid password");
        return;
    }
    if (CodePoints(password) <= 3) {
        Notice("Please enter a longer password");
        return;
    }
    if (CodePoints(password) > MaxPasswordLength) {
        Notice("Please enter a shorter password");
        return;
    }
    registration["password"] = password;
    SubmitRegForm();
}

void UIJoinMenu::BackTap() {
    Click();
    GameUI* steps = stepsUI.Get();
    if (steps == nullptr)
        return;
    const auto current = std::find(Steps.begin(), Steps.end(), steps->GetCurrentPrimaryMenu());
    // The first step has nothing before it, and a menu that isn't in Steps gives end(). Both leave
    // for the start menu, which also keeps `current - 1` below within the list.
    if (current == Steps.begin() || current == Steps.end()) {
        if (GameUI* start = startUI.Get())
            start->ShowMenu("Start");
        return;
    }
    steps->ShowMenu(*(current - 1));
}

// --- Sending ---------------------------------------------------------------------------

void UIJoinMenu::SubmitRegForm() {
    LookUp();
    WebForm form;
    // These keys are the form's field names and must match the ones the steps store under.
    // operator[] adds an empty entry for an answer that was never given, so the field is still
    // sent, but empty.
    for (const char* key : {"email", "password", "firstName", "lastName", "gender", "country",
                            "dob", "weight", "height", "ftp"})
        form.emplace_back(key, registration[key]);
    // The password goes with the request and is not kept.
    registration.erase("password");
    // The form already holds its own copy, so clearing the field and the stored answer doesn't
    // affect the request. After a failed attempt the rider has to type the password again; the
    // other answers remain.
    SetFieldText("Password/Password", "");
    if (GameUI* global = ui.Get())
        global->LoadingMini("Creating Account");
    // The reply arrives later, when this screen may be gone. The callback therefore holds a handle
    // and checks it instead of capturing `this`.
    Engine::Handle<UIJoinMenu> self = SelfAs<UIJoinMenu>();
    StartRoutine(GameServerClient::PostURL(
        Vendor::CurrentHost() + "/api/v1/join.php", std::move(form),
        [self](bool result, std::int64_t code, std::string data) {
            if (UIJoinMenu* screen = self.Get())
                screen->OnRegistrationComplete(result, code, data);
        },
        10.0f));
}

// The outcome is judged from the reply's body alone, so an error message the service sends is
// shown whatever the response code was.
void UIJoinMenu::OnRegistrationComplete(bool result, std::int64_t responseCode,
                                        const std::string& data) {
    (void)result;
    (void)responseCode;
    // Comes before any check, so that each early return below also takes the loading sign down.
    if (GameUI* global = ui.Get())
        global->HideLoadingMini();
    auto parsed = Engine::Json::Parse(data);
    if (!parsed || !parsed.Value().is_object()) {
        Notice(NoConnectionText + UIStart::JoinAddress());
        return;
    }
    const Engine::JsonNode& reply = parsed.Value();
    // Looked at before "success", so a reply carrying both counts as an error. An error that isn't
    // a string is shown as its JSON text.
    if (reply.contains("error")) {
        const Engine::JsonNode& error = reply["error"];
        Notice(error.is_string() ? error.get<std::string>() : error.dump());
        if (reply.contains("step") && reply["step"].is_string()) {
            const std::string step = reply["step"].get<std::string>();
            // The service may name the step to correct. Only a name found in Steps is followed;
            // with any other the rider stays on the current step and sees just the notice.
            if (std::find(Steps.begin(), Steps.end(), step) != Steps.end())
                Next(step);
        }
        return;
    }
    // Only a real boolean true counts: 1 or "true" is refused. The type test must stand before
    // get<bool>, which needs a boolean.
    if (!reply.contains("success") || !reply["success"].is_boolean() ||
        !reply["success"].get<bool>()) {
        Notice(RefusedText + UIStart::JoinAddress());
        Log::Warning("Registration refused: {}", data);
        return;
    }
    for (const char* field : {"Email/Email", "Names/FirstName", "Names/LastName", "Weight/Weight",
                              "Height/Height", "Password/Password"})
        SetFieldText(field, "");
    // Hands the new e-mail to the login screen so the rider doesn't type it twice, and leaves the
    // password there empty.
    if (UIStart* start = UIStart::Instance()) {
        if (Engine::Transform* found = start->transform->Find(UIStart::EmailPath))
            if (auto email = found->gameObject->GetComponent<Engine::InputField>())
                email->SetTextWithoutNotify(registration["email"]);
        if (Engine::Transform* found = start->transform->Find(UIStart::PasswordPath))
            if (auto password = found->gameObject->GetComponent<Engine::InputField>())
                password->SetTextWithoutNotify("");
    }
    if (GameUI* start = startUI.Get())
        start->ShowMenu("JoinFinish");
    // Must come last, because the login e-mail above is read from `registration`. A later
    // registration then starts with no stored answers.
    registration.clear();
}

TAVRIN_REGISTER_COMPONENT(UIJoinMenu);
TAVRIN_SCREEN_CONTRACT(UIJoinMenu);
