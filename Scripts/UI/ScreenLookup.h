#pragma once

#include <string_view>

#include "Scripts/UI/ScreenChildren.h"
#include "engine/Engine.h"

// Fills a screen's handle, once, from the component of that type at a child path; a handle
// already set, or a child that is not there, leaves it as it is.
template <typename T>
void LookUpOnce(Engine::Handle<T>& slot, const Engine::GameObject& screen, std::string_view path) {
    if (slot)
        return;
    if (T* found = ScreenChildren::Get<T>(screen, path))
        slot = found->template SelfAs<T>();
}
