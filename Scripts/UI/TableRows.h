#pragma once

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Helpers shared by the screens that fill table rows.
namespace TableRows {

template <typename T>
T* ComponentAt(const Engine::GameObject& root, std::string_view path) {
    Engine::Transform* found = root.transform.Find(path);
    return found != nullptr ? found->gameObject->GetComponent<T>().Get() : nullptr;
}

// Sets the text at a path; a row template without that element is left alone.
void SetTextAt(const Engine::GameObject& root, std::string_view path, std::string_view text);

// Opaque grey, darker at even list positions, so neighbouring rows are told apart.
void StripeRow(Engine::GameObject& row, int position);

// Invariant-culture order: case-folded first, lower case before upper on a tie.
int CompareText(const std::string& a, const std::string& b);

}  // namespace TableRows
