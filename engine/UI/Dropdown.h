#pragma once

#include <string>
#include <vector>

#include "engine/UI/DropdownOption.h"
#include "engine/UI/Selectable.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

class Image;
class Text;

// A choice of one option out of a list. value is the chosen index, shown in captionText (and
// captionImage). A click opens the list (IsExpanded(); whoever draws shows the options),
// SelectOption picks one as the player does and closes it.
class Dropdown : public Selectable, public IPointerClickHandler {
    TAVRIN_COMPONENT(Dropdown, Selectable)
public:
    static void Reflect(TypeBuilder<Dropdown>& t);

    std::vector<DropdownOption> options;
    // Read through Value(); SetValue clamps it to the options.
    int value = 0;
    Handle<Text> captionText;
    Handle<Image> captionImage;

    UIEvent<int> onValueChanged;

    int Value() const { return value; }
    // Changes the choice (clamped to the options) and raises onValueChanged when it changed.
    // Nothing happens without options.
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }
    // Writes the chosen option into the caption.
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<DropdownOption>& more);
    void ClearOptions();
    // The index of the first option with that text, or -1.
    int IndexOf(std::string_view text) const;

    void Show();
    void Hide();
    bool IsExpanded() const { return expanded; }
    // The player picks an option from the open list.
    void SelectOption(int index);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(int index, bool sendCallback);
    bool expanded = false;
};

}  // namespace Engine
