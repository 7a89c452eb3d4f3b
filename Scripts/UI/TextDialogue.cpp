/*
 * Reveals a label's text step by step: Initiate notes the time and empties the label, then Update
 * writes a growing prefix until the label is as long as the full text.
 */
#include "Scripts/UI/TextDialogue.h"

#include <cmath>

#include "engine/UI/Utf8.h"

void TextDialogue::Reflect(Engine::TypeBuilder<TextDialogue>& t) {
    t.Field("startText", &TextDialogue::startText).Field("speed", &TextDialogue::speed);
    t.Message("OnShowMenu", &TextDialogue::Initiate);
}

void TextDialogue::Start() {
    if (!textLabel)
        textLabel = GetComponent<Engine::Text>();
}

void TextDialogue::Initiate() {
    if (!textLabel)
        textLabel = GetComponent<Engine::Text>();
    if (!textLabel)
        return;
    // Taken only while startText is empty, so a later run repeats the same text although the label
    // has been cleared.
    if (startText.empty())
        startText = textLabel->text;
    startTime = static_cast<float>(Engine::Time::TimeSinceStart());
    textLabel->SetText("");
}

void TextDialogue::Update() {
    Engine::Text* label = textLabel.Get();
    // A start time of zero means that Initiate has not run yet.
    if (label == nullptr || startTime <= 0.0f)
        return;
    // Counted in characters, not bytes, so a letter is never cut in half.
    const std::u32string full = Engine::Utf8::Decode(startText);
    if (Engine::Utf8::Decode(label->text).size() >= full.size())
        return;
    const float now = static_cast<float>(Engine::Time::TimeSinceStart());
    // With speed 5, 20 characters and 2 seconds gone, the fraction is 0.4 and 8 characters show. A
    // speed of zero or less shows all at once.
    const float fraction = speed > 0.0f ? Engine::Mathf::Clamp01((now - startTime) / speed) : 1.0f;
    const auto shown =
        static_cast<std::size_t>(std::floor(fraction * static_cast<float>(full.size())));
    label->SetText(Engine::Utf8::Encode(full.substr(0, shown)));
}

TAVRIN_REGISTER_COMPONENT(TextDialogue);
