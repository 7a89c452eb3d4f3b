/*
 * Drives a user interface from tests by path. Loading a layout registers its JSON and adds the
 * scene; steps that take a path resolve it with Find, from a scene's root objects down through
 * their children, and then reach a widget through Get or a screen point through ScreenCentreOf.
 * Pointer and keyboard steps go to the runtime's event system, while Click, SetSlider and the
 * final choice in PickDropdown call the widget itself. A layout must be loaded before its paths
 * resolve, and the runtime, held by reference, must outlive the harness.
 */
#include "support/UITestHarness.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Core/Runtime.h"
#include "engine/Core/SceneManager.h"
#include "engine/Services/Json.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/Dropdown.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/InputField.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/ScrollRect.h"
#include "engine/UI/Selectable.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Text.h"
#include "engine/UI/Toggle.h"

namespace Engine {

namespace {

// An empty list reads "none", so the error messages of Find never show blank brackets.
std::string JoinNames(const std::vector<std::string>& names) {
    if (names.empty())
        return "none";
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Empty parts are kept: "Canvas/OK" gives "Canvas" and "OK", "Canvas/" gives "Canvas" and "", and
// an empty path gives one empty part, so the result always has a front. The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The bound includes the size itself, so a trailing slash, which leaves start equal to the
    // size, still yields its empty last part.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

}  // namespace

UITestHarness::UITestHarness(Runtime& runtime) : runtime(runtime) {}

void UITestHarness::LoadScene(std::string_view name) {
    // The capture must exist before the load begins, because its error lines become the detail of
    // the exception.
    LogCapture log;
    // Additive loading leaves earlier scenes in place, so several layouts can be open together and
    // Find searches them all.
    if (!runtime.Scenes().LoadScene(name, LoadSceneMode::Additive)) {
        std::string detail;
        for (const LogLine& line : log.Lines()) {
            if (line.level == LogLevel::Error)
                detail += (detail.empty() ? "" : "; ") + line.text;
        }
        throw UITestError("layout " + std::string(name) + " did not load: " + detail);
    }
}

void UITestHarness::LoadLayout(std::string name, nlohmann::json document) {
    std::string origin = "layout " + name;
    // The scene is loaded by name, so its document has to be registered under that name first.
    runtime.Scenes().RegisterSceneData(name, std::move(document), origin);
    LoadScene(name);
}

void UITestHarness::LoadLayoutFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw UITestError("cannot open the layout file " + file.string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto document = Json::ParseUnordered(buffer.str());
    if (!document)
        throw UITestError("the layout file " + file.string() + " is " + document.Error());
    // "screens/Menu.json" becomes the scene "Menu"; folder and extension are dropped.
    LoadLayout(file.stem().string(), std::move(document).Value());
}

// Matches names exactly, one level per path part. Among roots or siblings with the same name the
// first in order wins, so later duplicates cannot be reached by path.
GameObject& UITestHarness::Find(std::string_view path) const {
    std::vector<std::string_view> parts = SplitPath(path);
    // Only the first part is checked here; an empty part further on, as in "Canvas//OK", is looked
    // up as a child whose name is empty.
    if (path.empty() || parts.front().empty())
        throw UITestError("UI path '" + std::string(path) + "' is empty");
    std::vector<std::string> rootNames;
    GameObject* current = nullptr;
    for (const SceneInfo& scene : runtime.Scenes().LoadedScenes()) {
        for (const Handle<GameObject>& root : runtime.RootObjects(scene.id)) {
            rootNames.push_back(root->name);
            if (current == nullptr && root->name == parts.front())
                current = root.Get();
        }
    }
    if (current == nullptr) {
        throw UITestError("UI path '" + std::string(path) + "': no root object '" +
                          std::string(parts.front()) + "' (roots: " + JoinNames(rootNames) + ")");
    }
    std::string walked(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        GameObject* next = nullptr;
        std::vector<std::string> names;
        // The loop runs on after a match so that the error can list every child; the null test
        // keeps the first match.
        for (Transform* child : current->transform.Children()) {
            names.push_back(child->gameObject->name);
            if (next == nullptr && child->gameObject->name == parts[i])
                next = child->gameObject;
        }
        if (next == nullptr) {
            throw UITestError("UI path '" + std::string(path) + "': no child '" +
                              std::string(parts[i]) + "' under '" + walked +
                              "' (children: " + JoinNames(names) + ")");
        }
        current = next;
        walked += "/" + std::string(parts[i]);
    }
    return *current;
}

bool UITestHarness::Exists(std::string_view path) const {
    try {
        Find(path);
        return true;
    } catch (const UITestError&) {
        // Only the harness's own error means "not there"; any other exception still reaches the
        // test.
        return false;
    }
}

std::vector<std::string> UITestHarness::Children(std::string_view path,
                                                 bool includeInactive) const {
    std::vector<std::string> names;
    for (Transform* child : Find(path).transform.Children()) {
        if (includeInactive || child->gameObject->ActiveInHierarchy())
            names.push_back(child->gameObject->name);
    }
    return names;
}

EventSystem& UITestHarness::Events() const {
    return EventSystem::Ensure(runtime);
}

Vector2 UITestHarness::ScreenCentreOf(std::string_view path) const {
    GameObject& object = Find(path);
    Canvas* canvas = Canvas::RootOf(object);
    if (canvas == nullptr)
        throw UITestError("UI path '" + std::string(path) + "' is not under a canvas");
    // The rectangle is in canvas units, and the scale factor turns it into screen pixels: a centre
    // of (100, 50) at scale 2 is tapped at (200, 100).
    return RectTransform::CanvasRectOf(object).center() * canvas->ScaleFactor();
}

GameObject* UITestHarness::TopmostAt(const Vector2& screenPosition) const {
    std::vector<RaycastResult> hits = Events().RaycastAll(screenPosition);
    return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

void UITestHarness::TapAt(const Vector2& screenPosition) {
    EventSystem& events = Events();
    events.PointerDown(screenPosition);
    events.PointerUp(screenPosition);
}

bool UITestHarness::Tap(std::string_view path) {
    GameObject& object = Find(path);
    if (!object.ActiveInHierarchy())
        return false;
    Vector2 at = ScreenCentreOf(path);
    GameObject* top = TopmostAt(at);
    // A hit on a descendant counts, since a button's label may well lie on top of the button.
    bool reached = top != nullptr && (top == &object || top->transform.IsChildOf(object.transform));
    // The tap is sent even when something else covers the object, so the overlay receives it as it
    // would from a player; only the return value tells the difference.
    TapAt(at);
    return reached;
}

bool UITestHarness::Click(std::string_view path) {
    return Get<Button>(path).Press();
}

void UITestHarness::Type(std::string_view path, std::string_view text, bool submit) {
    InputField& field = Get<InputField>(path);
    // A field that already has the focus is not tapped again.
    if (!field.IsFocused())
        Tap(path);
    // The tap can land on an overlay or a disabled field; without this check the text would go to
    // whatever has the focus.
    if (!field.IsFocused())
        throw UITestError("UI path '" + std::string(path) +
                          "': tapping the input field did not focus it");
    EventSystem& events = Events();
    events.TextInput(text);
    if (submit)
        events.KeyDown(UIKey::Return);
}

void UITestHarness::PressKey(UIKey key) {
    Events().KeyDown(key);
}

void UITestHarness::TypeText(std::string_view text) {
    Events().TextInput(text);
}

GameObject* UITestHarness::Focused() const {
    return Events().SelectedGameObject();
}

void UITestHarness::PickDropdown(std::string_view path, int index) {
    Dropdown& dropdown = Get<Dropdown>(path);
    // The index is checked before the tap, so a bad one leaves the dropdown as it was.
    if (index < 0 || index >= static_cast<int>(dropdown.options.size())) {
        throw UITestError("UI path '" + std::string(path) + "': no option " +
                          std::to_string(index) + " (" + std::to_string(dropdown.options.size()) +
                          " options)");
    }
    if (!dropdown.IsExpanded())
        Tap(path);
    if (!dropdown.IsExpanded())
        throw UITestError("UI path '" + std::string(path) + "': tapping did not open the dropdown");
    // The choice is made on the widget directly, so the option's row need not be visible or
    // reachable by the pointer.
    dropdown.SelectOption(index);
}

void UITestHarness::PickDropdown(std::string_view path, std::string_view optionText) {
    Dropdown& dropdown = Get<Dropdown>(path);
    int index = dropdown.IndexOf(optionText);
    // A negative index means that no option has this text.
    if (index < 0) {
        throw UITestError("UI path '" + std::string(path) + "': no option '" +
                          std::string(optionText) + "'");
    }
    PickDropdown(path, index);
}

bool UITestHarness::Toggle(std::string_view path) {
    // The qualified name is needed because this method's own name hides the widget class here.
    Engine::Toggle& toggle = Get<Engine::Toggle>(path);
    Tap(path);
    // The state is read whether or not the tap arrived, so a covered or inactive toggle returns
    // its unchanged state.
    return toggle.isOn;
}

void UITestHarness::SetSlider(std::string_view path, float value) {
    Slider& slider = Get<Slider>(path);
    // The value is set without the pointer, so hit testing cannot stop it; this check stands in
    // for that.
    if (!slider.IsInteractable())
        throw UITestError("UI path '" + std::string(path) + "': the slider is not interactable");
    slider.SetValue(value);
}

void UITestHarness::DragScroll(std::string_view path, const Vector2& delta, int frames) {
    // Called only for its exception when the object has no ScrollRect.
    Get<ScrollRect>(path);
    // At least one step, which also keeps the division below away from zero.
    frames = std::max(1, frames);
    Vector2 start = ScreenCentreOf(path);
    EventSystem& events = Events();
    events.PointerDown(start);
    for (int i = 1; i <= frames; ++i) {
        // Each move is a share of the whole way: a delta of 100 over 5 frames moves to 20, 40, 60,
        // 80 and 100, with one frame run after each.
        events.PointerMove(start + delta * (static_cast<float>(i) / static_cast<float>(frames)));
        Advance();
    }
    events.PointerUp(start + delta);
}

void UITestHarness::ScrollWheel(std::string_view path, const Vector2& wheelDelta) {
    Get<ScrollRect>(path);
    Events().Scroll(ScreenCentreOf(path), wheelDelta);
}

void UITestHarness::Advance(int frames) {
    runtime.RunFrames(frames);
}

void UITestHarness::AdvanceSeconds(float seconds) {
    // Rounds up to whole frames; the small subtraction keeps float error from adding one, so a
    // quotient of 50.00001 gives 50 frames, not 51.
    int frames = static_cast<int>(std::ceil(seconds / runtime.FrameTime() - 1e-4f));
    runtime.RunFrames(std::max(0, frames));
}

namespace {
// The object's own Text takes precedence over those below it; null when there is neither.
Text* TextAt(const GameObject& object) {
    if (Text* own = object.GetComponent<Text>().Get())
        return own;
    return object.GetComponentInChildren<Text>(true).Get();
}
}  // namespace

std::string UITestHarness::TextOf(std::string_view path) const {
    Text* text = TextAt(Find(path));
    if (text == nullptr)
        throw UITestError("UI path '" + std::string(path) + "' has no Text");
    return text->text;
}

std::string UITestHarness::ShownTextOf(std::string_view path) const {
    Text* text = TextAt(Find(path));
    if (text == nullptr)
        throw UITestError("UI path '" + std::string(path) + "' has no Text");
    return text->ShownText();
}

float UITestHarness::Opacity(std::string_view path) const {
    return CanvasGroup::EffectiveAlphaOf(Find(path));
}

bool UITestHarness::IsInteractable(std::string_view path) const {
    Selectable& widget = Get<Selectable>(path);
    return widget.IsInteractable();
}

bool UITestHarness::IsShown(std::string_view path) const {
    GameObject& object = Find(path);
    return object.ActiveInHierarchy() && Opacity(path) > 0.0f;
}

}  // namespace Engine
