#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Core/GameObject.h"
#include "engine/Math/Vector2.h"
#include "engine/UI/EventHandlers.h"

namespace Engine {

class EventSystem;
class Runtime;

// A harness step that cannot be done: a path that does not exist, an object without the
// widget asked for, a layout that does not load.
class UITestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Drives an interface the way a player does, without a window, for screen tests.
//
// Paths name objects from a root object down ("Canvas/Panel/OK"), active or not. Taps go
// through the event system at the centre of the object's rectangle, so hit testing, overlays
// and canvas groups decide what the tap reaches; Click calls a button directly (it still
// honours interactable and the canvas groups). Nothing here advances frames except Advance,
// AdvanceSeconds and DragScroll.
class UITestHarness {
public:
    explicit UITestHarness(Runtime& runtime);

    // Layouts (scene documents). Errors raise UITestError with the loader's message.
    void LoadScene(std::string_view name);
    void LoadLayout(std::string name, nlohmann::json document);
    // The file's stem names the scene.
    void LoadLayoutFile(const std::filesystem::path& file);

    // Objects.
    GameObject& Find(std::string_view path) const;
    bool Exists(std::string_view path) const;
    template <typename T>
    T& Get(std::string_view path) const {
        GameObject& object = Find(path);
        T* found = object.GetComponent<T>().Get();
        if (found == nullptr)
            throw UITestError("UI path '" + std::string(path) + "' has no " +
                              T::StaticType().Name());
        return *found;
    }
    // Names of the children, in order.
    std::vector<std::string> Children(std::string_view path, bool includeInactive = true) const;

    // Pointer. Tap returns whether the topmost hit at the object's centre was the object or
    // one of its descendants (false, and nothing sent, when the object is inactive).
    bool Tap(std::string_view path);
    void TapAt(const Vector2& screenPosition);
    // The object the pointer would hit at a screen point, or nullptr.
    GameObject* TopmostAt(const Vector2& screenPosition) const;
    // The centre of the object's rectangle in screen pixels.
    Vector2 ScreenCentreOf(std::string_view path) const;
    // Clicks the Button at the path directly; false when it is not interactable.
    bool Click(std::string_view path);

    // Widgets.
    // Taps the input field to focus it, types the text (checked as the field checks typing) and
    // with submit presses Return. Throws when the tap does not focus the field.
    void Type(std::string_view path, std::string_view text, bool submit = true);
    // Keyboard, as the window delivers it: a key to the event system (the focused widget, then
    // the form's Tab, Return and Escape), and text to whatever has the focus.
    void PressKey(UIKey key);
    void TypeText(std::string_view text);
    // The object with the keyboard focus, or nullptr.
    GameObject* Focused() const;
    void PickDropdown(std::string_view path, int index);
    void PickDropdown(std::string_view path, std::string_view optionText);
    // Taps the toggle; returns its state afterwards.
    bool Toggle(std::string_view path);
    // Sets a slider as the player would (events raised).
    void SetSlider(std::string_view path, float value);
    // Drags from the centre of the scroll view by `delta` screen pixels over `frames` frames,
    // one frame per step, then releases.
    void DragScroll(std::string_view path, const Vector2& delta, int frames = 5);
    void ScrollWheel(std::string_view path, const Vector2& wheelDelta);

    // Time.
    void Advance(int frames = 1);
    void AdvanceSeconds(float seconds);

    // Reading.
    // The text of the Text on the object, else of the first Text below it.
    std::string TextOf(std::string_view path) const;
    // What that text shows after wrapping and cutting.
    std::string ShownTextOf(std::string_view path) const;
    // The combined canvas-group alpha.
    float Opacity(std::string_view path) const;
    // Whether the widget at the path is interactable (its own flag and the groups above).
    bool IsInteractable(std::string_view path) const;
    // Active in the hierarchy and with an opacity above 0.
    bool IsShown(std::string_view path) const;

    // The layout's event system, or one made on first use when the layout has none.
    EventSystem& Events() const;
    Runtime& Owner() const { return runtime; }

private:
    Runtime& runtime;
};

}  // namespace Engine
