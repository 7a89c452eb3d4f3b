/*
 * The lookups all go through Find, directly or by way of Get, so a wrong path is logged in one
 * place and becomes a null pointer that the callers test. Setters then do nothing.
 */
#include "Scripts/UI/ScreenChildren.h"

Engine::GameObject* ScreenChildren::Find(const Engine::GameObject& root, std::string_view path) {
    Engine::Transform* found = root.transform.Find(path);
    if (found == nullptr) {
        Engine::Log::Warning("{} has no child {}", root.transform.Path(), path);
        return nullptr;
    }
    return found->gameObject;
}

void ScreenChildren::SetText(const Engine::GameObject& root, std::string_view path,
                             std::string_view text) {
    // A child that exists but lacks the component also yields null, and that case is not logged.
    if (auto* label = Get<Engine::Text>(root, path))
        label->SetPlainText(text);
}

void ScreenChildren::SetTextColor(const Engine::GameObject& root, std::string_view path,
                                  const Engine::Color& color) {
    if (auto* label = Get<Engine::Text>(root, path))
        label->color = color;
}

// An empty result can mean an empty field, a missing child or a child without an input field; the
// caller cannot tell which.
std::string ScreenChildren::InputText(const Engine::GameObject& root, std::string_view path) {
    auto* field = Get<Engine::InputField>(root, path);
    return field != nullptr ? field->text : std::string();
}

void ScreenChildren::SetInputText(const Engine::GameObject& root, std::string_view path,
                                  std::string_view text) {
    if (auto* field = Get<Engine::InputField>(root, path))
        field->SetTextWithoutNotify(text);
}

void ScreenChildren::SetActive(const Engine::GameObject& root, std::string_view path, bool active) {
    if (Engine::GameObject* child = Find(root, path))
        child->SetActive(active);
}
