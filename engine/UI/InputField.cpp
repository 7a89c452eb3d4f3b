/*
 * Edits one line of text at its end and keeps focus, label and selection in step. Typed text, text
 * from a layout and text set by code all run through Validate, which asks Accepts about one code
 * point at a time. ActivateInputField and DeactivateInputField bracket an edit: the first
 * remembers the text for Escape, the second raises onEndEdit. Typing and keys do nothing outside
 * that bracket.
 */
#include "engine/UI/InputField.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/HandleCodec.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/PointerEventData.h"
#include "engine/UI/Text.h"
#include "engine/UI/Utf8.h"

namespace Engine {

void InputField::Reflect(TypeBuilder<InputField>& t) {
    t.Field("text", &InputField::text)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("readOnly", &InputField::readOnly)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder);
}
TAVRIN_REGISTER_COMPONENT(InputField);

void InputField::OnEnable() {
    // Text from a layout passes the same checks as typed text.
    text = Validate("", text);
    UpdateLabel();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (focused)
        DeactivateInputField();
}

bool InputField::Accepts(const std::u32string& current, char32_t c) const {
    if (c < 0x20 || c == 0x7F)
        return false;  // single line: no control characters, no line breaks
    if (characterLimit > 0 && current.size() >= static_cast<std::size_t>(characterLimit))
        return false;
    // For the number types a minus counts only as the first character, so "1-2" is kept as "12"
    // while "-12" stays whole.
    bool digit = c >= U'0' && c <= U'9';
    switch (contentType) {
        case ContentType::IntegerNumber:
            return digit || (c == U'-' && current.empty());
        case ContentType::DecimalNumber:
            return digit || (c == U'-' && current.empty()) ||
                   (c == U'.' && current.find(U'.') == std::u32string::npos);
        case ContentType::Standard:
        case ContentType::Password:
            return true;
    }
    return false;
}

// Grows a copy of current so that each character is judged together with those kept before it,
// then returns just the new tail. As DecimalNumber, "3.a4" typed after "1." loses its second point
// and the letter and yields "34".
std::string InputField::Validate(std::string_view current, std::string_view input) const {
    std::u32string kept = Utf8::Decode(current);
    std::size_t start = kept.size();
    for (char32_t c : Utf8::Decode(input)) {
        if (Accepts(kept, c))
            kept.push_back(c);
    }
    return Utf8::Encode(std::u32string_view(kept).substr(start));
}

void InputField::Set(std::string_view value, bool sendCallback) {
    std::string checked = Validate("", value);
    // Compared after the checks, so a value that reduces to the present text raises no event.
    if (checked == text)
        return;
    text = std::move(checked);
    UpdateLabel();
    if (sendCallback)
        onValueChanged.Invoke(text);
}

void InputField::SetContentType(ContentType type) {
    contentType = type;
    // Drops what the new type refuses. Set returns early when nothing is dropped, so the label
    // needs its own update: a switch to Password changes what is shown but not the text.
    SetTextWithoutNotify(text);
    UpdateLabel();
}

std::string InputField::DisplayedText() const {
    if (contentType != ContentType::Password)
        return text;
    return Utf8::Encode(std::u32string(Utf8::CodePointCount(text), MaskCharacter));
}

void InputField::UpdateLabel() {
    // While the field has the focus, a caret stands where typing goes: at the end.
    if (Text* label = textComponent.Get())
        label->SetPlainText(focused ? DisplayedText() + Caret : DisplayedText());
    if (Graphic* p = placeholder.Get())
        p->SetEnabled(text.empty());
}

void InputField::ActivateInputField() {
    if (focused || !IsInteractable() || readOnly)
        return;
    // Set before the selection changes, so that an OnSelect arriving from it finds the field
    // focused and returns at once.
    focused = true;
    textAtFocus = text;
    UpdateLabel();
    if (EventSystem* events = EventSystem::Current())
        events->SetSelectedGameObject(gameObject);
}

void InputField::DeactivateInputField() {
    if (!focused)
        return;
    // Cleared first for the same reason: an OnDeselect caused by the selection change below then
    // returns early, and onEndEdit is raised once.
    focused = false;
    UpdateLabel();
    // When focus has already moved to another object, that selection is left alone.
    if (EventSystem* events = EventSystem::Current();
        events && events->SelectedGameObject() == gameObject)
        events->SetSelectedGameObject(nullptr);
    onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left)
        ActivateInputField();
}

void InputField::OnSelect() {
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused || !IsInteractable())
        return;
    // Input can be taken in part: with a characterLimit of 5 and "abcd" present, "xy" adds just
    // "x".
    std::string added = Validate(text, utf8);
    if (added.empty())
        return;
    text += added;
    UpdateLabel();
    onValueChanged.Invoke(text);
}

void InputField::OnKey(UIKey key) {
    if (!focused)
        return;
    switch (key) {
        case UIKey::Backspace: {
            // Decoded first so that a whole code point goes, not the last byte of a longer UTF-8
            // sequence.
            std::u32string chars = Utf8::Decode(text);
            if (chars.empty())
                return;
            chars.pop_back();
            text = Utf8::Encode(chars);
            UpdateLabel();
            onValueChanged.Invoke(text);
            return;
        }
        case UIKey::Escape:
            // Restored before the edit ends, so onEndEdit carries the old text; onValueChanged
            // comes first if the edit had changed anything.
            SetText(textAtFocus);
            DeactivateInputField();
            return;
        case UIKey::Return:
            DeactivateInputField();
            return;
        case UIKey::Tab:
        case UIKey::TabBackwards:
            return;  // the form moves the focus on
    }
}

}  // namespace Engine
