#pragma once

#include <string>

#include "engine/UI/Selectable.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

class Graphic;
class Text;

// A single-line text entry. A click focuses it; typed text is checked character by character
// against the content type and characterLimit (code points; 0 means no limit), then shown in
// textComponent (as "*" per character for Password) and raised through onValueChanged.
// Return ends the edit (onEndEdit), Escape restores the text from before the edit and ends it;
// so does focus moving elsewhere. The placeholder shows while the text is empty; while the field
// has the focus its label ends in a caret. Text set by code passes the same checks.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextInputHandler,
                   public IKeyHandler {
    TAVRIN_COMPONENT(InputField, Selectable)
public:
    enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2, Password = 3 };
    static constexpr char32_t MaskCharacter = U'*';
    // Shown after the text while the field has the focus.
    static constexpr const char* Caret = "|";

    static void Reflect(TypeBuilder<InputField>& t);

    // Read freely; set through SetText / SetTextWithoutNotify so the checks and events apply.
    std::string text;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;

    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    void SetText(std::string_view value) { Set(value, true); }
    void SetTextWithoutNotify(std::string_view value) { Set(value, false); }
    void SetContentType(ContentType type);
    // The text, or its mask: what textComponent shows (with the caret while focused).
    std::string DisplayedText() const;
    // The part of `input` this field would keep when typed at the end of `current`.
    std::string Validate(std::string_view current, std::string_view input) const;

    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(std::string_view utf8) override;
    void OnKey(UIKey key) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(std::string_view value, bool sendCallback);
    void UpdateLabel();
    bool Accepts(const std::u32string& current, char32_t c) const;
    bool focused = false;
    std::string textAtFocus;
};

}  // namespace Engine
