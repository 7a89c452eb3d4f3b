/*
 * Start listens for the end of an edit on the input field beside it, and OnFocusLost works out the
 * text that the field then shows.
 */
#include "Scripts/Core/DateFormat.h"

#include "engine/Services/NumberFormat.h"

void DateFormat::Reflect(Engine::TypeBuilder<DateFormat>& t) {
    t.Field("fieldSize", &DateFormat::fieldSize)
        .Field("minimumValue", &DateFormat::minimumValue)
        .Field("maximumValue", &DateFormat::maximumValue);
}

void DateFormat::Start() {
    input = gameObject->GetComponent<Engine::InputField>();
    if (!input) {
        Engine::Log::Warning("DateFormat on {} has no input field", gameObject->name);
        return;
    }
    // The field ends its edit when it loses focus (and on Return).
    Engine::Handle<DateFormat> self = SelfAs<DateFormat>();
    // The listener holds a handle and not a bare pointer, so a call that comes after the component
    // is gone finds null and does nothing.
    input->onEndEdit.AddListener([self](const std::string& text) {
        DateFormat* format = self.Get();
        if (format == nullptr) {
            return;
        }
        if (Engine::InputField* field = format->input.Get()) {
            field->SetTextWithoutNotify(format->OnFocusLost(text));
        }
    });
}

std::string DateFormat::OnFocusLost(const std::string& text) const {
    std::string result = text;
    // A negative fieldSize counts as 0; cast directly, it would become a huge length.
    const auto size = static_cast<std::size_t>(std::max(fieldSize, 0));
    if (result.size() < size) {
        result.insert(0, size - result.size(), '0');
    } else if (result.size() > size) {
        // Cutting keeps the leading characters: with size 2, "123" becomes "12".
        result.resize(size);
    }
    int value = 0;
    // The limits apply to the text already cut: with size 2 and maximum 31, "456" becomes "45" and
    // then "31".
    if (Engine::NumberFormat::TryParseInt(result, value)) {
        if (value > maximumValue) {
            return std::to_string(maximumValue);
        }
        if (value < minimumValue) {
            return std::to_string(minimumValue);
        }
    }
    return result;
}

TAVRIN_REGISTER_COMPONENT(DateFormat);
