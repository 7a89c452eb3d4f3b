/*
 * Keeps a chosen index, its caption and the open state of an option list consistent. Changes of
 * choice from code and from the player both end in Set, which clamps, compares, refreshes the
 * caption and then notifies. Editing the list refreshes the caption without raising
 * onValueChanged.
 */
#include "engine/UI/Dropdown.h"

#include <algorithm>

#include "engine/Core/HandleCodec.h"
#include "engine/UI/Image.h"
#include "engine/UI/PointerEventData.h"
#include "engine/UI/Text.h"

namespace Engine {

void Dropdown::Reflect(TypeBuilder<Dropdown>& t) {
    t.Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("captionText", &Dropdown::captionText)
        .Field("captionImage", &Dropdown::captionImage);
}
TAVRIN_REGISTER_COMPONENT(Dropdown);

void Dropdown::OnEnable() {
    // An index loaded from data may lie outside the list. The check for options must stay: with
    // none, the upper bound would be -1, below the lower one, which std::clamp does not allow.
    if (!options.empty())
        value = std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    expanded = false;
}

void Dropdown::Set(int index, bool sendCallback) {
    if (options.empty())
        return;
    int clamped = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    // Compared after clamping: with three options and value 2, SetValue(9) becomes 2 and raises
    // nothing.
    if (clamped == value)
        return;
    value = clamped;
    RefreshShownValue();
    if (sendCallback)
        onValueChanged.Invoke(value);
}

void Dropdown::RefreshShownValue() {
    // Null when the index points at no option, as with an empty list; the caption is then blanked
    // instead of keeping old text.
    const DropdownOption* shown = value >= 0 && value < static_cast<int>(options.size())
                                      ? &options[static_cast<std::size_t>(value)]
                                      : nullptr;
    if (Text* caption = captionText.Get())
        caption->SetPlainText(shown != nullptr ? shown->text : std::string());
    if (Image* image = captionImage.Get()) {
        image->sprite = shown != nullptr ? shown->image : std::string();
        // An option without a sprite hides the caption image.
        image->SetEnabled(!image->sprite.empty());
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        options.push_back({t, ""});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

int Dropdown::IndexOf(std::string_view text) const {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].text == text)
            return static_cast<int>(i);
    }
    return -1;
}

void Dropdown::Show() {
    if (IsInteractable())
        expanded = true;
}

void Dropdown::Hide() {
    expanded = false;
}

void Dropdown::SelectOption(int index) {
    if (!expanded)
        return;
    // Listeners run while the list still counts as expanded. Picking the current option raises
    // nothing but still closes the list.
    SetValue(index);
    Hide();
}

void Dropdown::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    if (expanded)
        Hide();
    else
        Show();
}

}  // namespace Engine
