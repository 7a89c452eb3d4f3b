/*
 * Builds the rows of each settings tab and turns the player's input into stored and applied
 * values. Showing a tab runs BuildItems for its category, which filters the settings and gives the
 * list a callback that ends in DecorateRow; that fills the row from the store and then attaches
 * its listeners. A control's event goes on to ChangeSetting, which updates the profile and calls
 * the setting's own hook, and SaveAndCloseTap saves the profile. The listeners outlive the calls
 * that make them, so they hold handles to screen and controls, and plain pointers to settings.
 */
#include "Scripts/UI/Menus/UISettingsMenu.h"

#include <cmath>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/UIList.h"
#include "engine/Services/NumberFormat.h"

using Engine::GameObject;
using Engine::Log;
using Engine::NumberFormat;

namespace {

// Gives null both for a missing path and for a missing component, so callers need a single check
// and skip a control that the row lacks.
template <typename T>
T* ChildComponent(GameObject& root, const std::string& path) {
    Engine::Transform* found = root.transform.Find(path);
    return found != nullptr ? found->gameObject->GetComponent<T>().Get() : nullptr;
}

void ShowControl(GameObject& row, const char* name, bool shown) {
    if (auto* group = ChildComponent<Engine::CanvasGroup>(row, name)) {
        if (shown)
            GameUI::ShowCanvasGroup(*group, true);
        else
            GameUI::HideCanvasGroup(*group, true, 0.0f);
    }
}

// Two decimals, for display only: 0.256 reads as 0.26 while the slider keeps 0.256.
std::string ValueText(float value) {
    return NumberFormat::Format(value, "F2");
}

}  // namespace

void UISettingsMenu::Reflect(Engine::TypeBuilder<UISettingsMenu>& t) {
    t.Message("OnShowMenuSettings", &UISettingsMenu::OnShowMenuSettings)
        .Message("OnShowMenuGameplay", &UISettingsMenu::OnShowMenuGameplay)
        .Message("OnShowMenuControls", &UISettingsMenu::OnShowMenuControls)
        .Message("OnShowMenuGraphics", &UISettingsMenu::OnShowMenuGraphics)
        .Message("OnShowMenuSound", &UISettingsMenu::OnShowMenuSound)
        .Message("SaveAndCloseTap", &UISettingsMenu::SaveAndCloseTap);
}

// The row paths come from the template of the Gameplay list alone, so a different template on
// another tab would not be covered. If that tab, its list or its template is absent, the row paths
// are left out and the tab paths still stand.
std::vector<ScreenPath> UISettingsMenu::RequiredPaths(const UISettingsMenu& screen) {
    std::vector<ScreenPath> paths{Requires<GameUI>(TabsPath)};
    for (const auto category : {GameSettingCategory::Gameplay, GameSettingCategory::Controls,
                                GameSettingCategory::Graphics, GameSettingCategory::Sound}) {
        const std::string tab = std::string(TabsPath) + "/" + GameSetting::CategoryName(category);
        paths.push_back(Requires<UIList>(tab));
        paths.push_back(Requires<Engine::CanvasGroup>(tab));
    }
    const std::string first = std::string(TabsPath) + "/Gameplay";
    if (Engine::Transform* found = screen.transform->Find(first)) {
        if (auto list = found->gameObject->GetComponent<UIList>()) {
            if (const GameObject* row = list->listItemTemplate.Get()) {
                paths.push_back(Requires<Engine::Text>("Label", row));
                paths.push_back(Requires<Engine::Text>("Description", row));
                paths.push_back(Requires<Engine::Toggle>("Toggle", row));
                paths.push_back(Requires<Engine::CanvasGroup>("Toggle", row));
                paths.push_back(Requires<Engine::Slider>("Slider", row));
                paths.push_back(Requires<Engine::CanvasGroup>("Slider", row));
                paths.push_back(Requires<Engine::InputField>("Slider/Value", row));
                paths.push_back(Requires<Engine::Dropdown>("Dropdown", row));
                paths.push_back(Requires<Engine::CanvasGroup>("Dropdown", row));
            }
        }
    }
    return paths;
}

void UISettingsMenu::Awake() {
    if (Engine::Transform* found = transform->Find(TabsPath))
        tabs = found->gameObject->GetComponent<GameUI>();
}

void UISettingsMenu::OnShowMenuSettings() {
    if (GameUI* container = tabs.Get())
        container->ShowMenuImmediate("Gameplay");
}

void UISettingsMenu::OnShowMenuGameplay() {
    BuildItems(GameSettingCategory::Gameplay);
}

void UISettingsMenu::OnShowMenuControls() {
    BuildItems(GameSettingCategory::Controls);
}

void UISettingsMenu::OnShowMenuGraphics() {
    BuildItems(GameSettingCategory::Graphics);
}

void UISettingsMenu::OnShowMenuSound() {
    BuildItems(GameSettingCategory::Sound);
}

// Runs at each showing of a tab, so the rows are filled afresh with the current values. The tab
// path is put together as in RequiredPaths; a category name without a matching tab ends in a
// warning and builds nothing.
void UISettingsMenu::BuildItems(GameSettingCategory category) {
    const std::string name = GameSetting::CategoryName(category);
    Engine::Transform* found = transform->Find(std::string(TabsPath) + "/" + name);
    if (found == nullptr) {
        Log::Warning("UISettingsMenu: catListTransform is null for cat str {}", name);
        return;
    }
    UIList* list = found->gameObject->GetComponent<UIList>().Get();
    if (list == nullptr) {
        Log::Warning("UISettingsMenu: BuildItems uiList is null for category {}", name);
        return;
    }
    // These pointers end up in the control listeners, so the collection behind AllSettings must
    // stay in place as long as the rows live. The rows keep its order.
    std::vector<const GameSetting*> rows;
    for (const GameSetting& setting : GameSetting::AllSettings()) {
        if (setting.category == category)
            rows.push_back(&setting);
    }
    Engine::Handle<UISettingsMenu> self = SelfAs<UISettingsMenu>();
    // The first callback is empty because the controls inside a row do the work. The second goes
    // through the handle, so a row filled after the screen is gone stays undecorated.
    list->Build<const GameSetting*>(
        rows, [](const GameSetting* const&) {},
        [self](const GameSetting* const& setting, GameObject& row, int) {
            if (UISettingsMenu* screen = self.Get())
                screen->DecorateRow(*setting, row);
        });
}

void UISettingsMenu::DecorateRow(const GameSetting& setting, GameObject& row) {
    // Rows are named after their setting, so each has a path of its own.
    row.name = setting.id;
    row.SetActive(true);
    if (auto* label = ChildComponent<Engine::Text>(row, "Label"))
        label->SetPlainText(setting.label);
    if (auto* description = ChildComponent<Engine::Text>(row, "Description"))
        description->SetPlainText(setting.description);
    // All three calls run whatever the type, so one control shows and the other two hide even if
    // the row served another type before.
    ShowControl(row, "Toggle", setting.type == GameSettingType::Toggle);
    ShowControl(row, "Slider", setting.type == GameSettingType::Slider);
    ShowControl(row, "Dropdown", setting.type == GameSettingType::Dropdown);
    // Without the store there is no value to show: the row keeps its texts and its visible
    // control, but no listener is attached here.
    const Vendor* store = Vendor::Instance();
    if (store == nullptr)
        return;
    const GameSetting* row_setting = &setting;
    // Each control gets its value before its listener, so filling the row applies nothing.
    switch (setting.type) {
        case GameSettingType::Dropdown:
            if (auto* dropdown = ChildComponent<Engine::Dropdown>(row, "Dropdown")) {
                // Options left from before would shift the indices, so the list is emptied first.
                // The stored value is an index into the options added here, which is also what the
                // listener passes on.
                dropdown->ClearOptions();
                dropdown->AddOptions(setting.Options());
                dropdown->SetValueWithoutNotify(store->GetSetting<int>(setting.id));
                dropdown->onValueChanged.RemoveAllListeners();
                dropdown->onValueChanged.AddListener(
                    [row_setting](int index) { ChangeSetting(*row_setting, index); });
            }
            break;
        case GameSettingType::Slider: {
            auto* slider = ChildComponent<Engine::Slider>(row, "Slider");
            auto* typed = ChildComponent<Engine::InputField>(row, "Slider/Value");
            if (slider == nullptr)
                break;
            // The limits go in before the value, so the value meets this setting's range and not
            // the one the row came with.
            slider->minValue = setting.minimumValue;
            slider->maxValue = setting.maximumValue;
            const float value = store->GetSetting<float>(setting.id);
            slider->SetValueWithoutNotify(value);
            if (typed != nullptr)
                typed->SetTextWithoutNotify(ValueText(value));
            // A row without a text field gives an empty handle, and the slider listener then skips
            // the echo.
            Engine::Handle<Engine::InputField> typedHandle =
                typed != nullptr ? typed->SelfAs<Engine::InputField>()
                                 : Engine::Handle<Engine::InputField>();
            slider->onValueChanged.RemoveAllListeners();
            // Each slider change is stored and applied first, then echoed into the field. The echo
            // is silent, so it does not come back as typed input.
            slider->onValueChanged.AddListener([row_setting, typedHandle](float v) {
                ChangeSetting(*row_setting, v);
                if (Engine::InputField* field = typedHandle.Get())
                    field->SetTextWithoutNotify(ValueText(v));
            });
            if (typed != nullptr) {
                Engine::Handle<Engine::Slider> sliderHandle = slider->SelfAs<Engine::Slider>();
                Engine::Handle<UISettingsMenu> self = SelfAs<UISettingsMenu>();
                typed->onEndEdit.RemoveAllListeners();
                // With a range of 0 to 1 and the slider at 0.5, typing "0.256" moves the slider to
                // 0.256, while "2" puts "0.50" back and shows the notice.
                typed->onEndEdit.AddListener([row_setting, sliderHandle, typedHandle,
                                              self](const std::string& text) {
                    Engine::Slider* target = sliderHandle.Get();
                    if (target == nullptr)
                        return;
                    // Accepted text goes through the notifying setter, so the slider's own
                    // listener stores the value and rewrites the field. Using the silent setter
                    // here would lose the change.
                    if (const auto parsed = ParseTypedValue(*row_setting, text)) {
                        target->SetValue(*parsed);
                        return;
                    }
                    // The field is put back from the slider, which still holds the last accepted
                    // value, whether or not the screen is there to show the notice.
                    if (Engine::InputField* field = typedHandle.Get())
                        field->SetTextWithoutNotify(ValueText(target->Value()));
                    if (UISettingsMenu* screen = self.Get())
                        screen->Notice("Please enter a number from " +
                                       NumberFormat::RoundTrip(row_setting->minimumValue) + " to " +
                                       NumberFormat::RoundTrip(row_setting->maximumValue));
                });
            }
            break;
        }
        case GameSettingType::Toggle:
            if (auto* toggle = ChildComponent<Engine::Toggle>(row, "Toggle")) {
                toggle->SetIsOnWithoutNotify(store->GetSetting<bool>(setting.id));
                toggle->onValueChanged.RemoveAllListeners();
                toggle->onValueChanged.AddListener(
                    [row_setting](bool on) { ChangeSetting(*row_setting, on); });
            }
            break;
    }
}

std::optional<float> UISettingsMenu::ParseTypedValue(const GameSetting& setting,
                                                     const std::string& text) {
    float value = 0.0f;
    // The range is tested only once parsing has succeeded, so the starting 0 is not taken for
    // input. Unreadable text and a number out of range give the same empty result.
    if (!NumberFormat::TryParseFloat(text, value) || !setting.InRange(value))
        return std::nullopt;
    return value;
}

void UISettingsMenu::ChangeSetting(const GameSetting& setting, const SettingValue& value) {
    if (Vendor* store = Vendor::Instance(); store != nullptr && store->myPlayerData) {
        // The visit hands Set the type held in the variant, so a toggle stores a bool, a dropdown
        // an int and a slider a float, the types DecorateRow reads back.
        std::visit([&](auto v) { store->myPlayerData->Set(setting.PropertyKey(), v); }, value);
    }
    // Applied even when no profile took the value; the change then lasts without being stored
    // here. A setting may have no hook.
    if (setting.OnValueChanged)
        setting.OnValueChanged(value);
}

void UISettingsMenu::SaveAndCloseTap() {
    // Changes so far were only set on the profile, so this is the step that saves them. Without a
    // profile the screen still closes.
    if (Vendor* store = Vendor::Instance(); store != nullptr && store->myPlayerData)
        store->SavePlayerData(true);
    if (GameUI* global = GameUI::Instance())
        global->HideMenuTap("Settings");
}

void UISettingsMenu::Notice(const std::string& message) const {
    if (GameUI* global = GameUI::Instance())
        global->Notice(message);
}

TAVRIN_REGISTER_COMPONENT(UISettingsMenu);
TAVRIN_SCREEN_CONTRACT(UISettingsMenu);
