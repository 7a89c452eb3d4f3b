#pragma once

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Lookups of a screen's named children by path, for screens that write many texts.
// A missing child is logged once per call and skipped, so a layout fault never stops a screen.
class ScreenChildren {
public:
    static Engine::GameObject* Find(const Engine::GameObject& root, std::string_view path);

    template <typename T>
    static T* Get(const Engine::GameObject& root, std::string_view path) {
        Engine::GameObject* child = Find(root, path);
        return child != nullptr ? child->GetComponent<T>().Get() : nullptr;
    }

    // Writes the text as plain text: names and other outside text never carry markup.
    static void SetText(const Engine::GameObject& root, std::string_view path,
                        std::string_view text);
    static void SetTextColor(const Engine::GameObject& root, std::string_view path,
                             const Engine::Color& color);
    static std::string InputText(const Engine::GameObject& root, std::string_view path);
    static void SetInputText(const Engine::GameObject& root, std::string_view path,
                             std::string_view text);
    static void SetActive(const Engine::GameObject& root, std::string_view path, bool active);
};
