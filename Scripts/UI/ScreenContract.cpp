/*
 * Holds the registry of screen contracts and checks one screen against its required paths. An
 * empty result from Violations means that the contract is met.
 */
#include "Scripts/UI/ScreenContract.h"

ScreenContracts& ScreenContracts::Instance() {
    // Built on first use, so registrars in other source files can add to it during static
    // initialisation in whatever order they run.
    static ScreenContracts contracts;
    return contracts;
}

std::vector<std::string> ScreenContracts::Violations(const Engine::Component& screen,
                                                     const std::vector<ScreenPath>& paths) {
    std::vector<std::string> found;
    for (const ScreenPath& required : paths) {
        const Engine::GameObject* base =
            required.base != nullptr ? required.base : screen.gameObject;
        const std::string where = base->transform.Path() + " / " + required.path;
        // An empty path stands for the base object itself.
        const Engine::Transform* child =
            required.path.empty() ? &base->transform : base->transform.Find(required.path);
        if (child == nullptr) {
            found.push_back(where + ": missing");
            continue;
        }
        if (required.component != nullptr &&
            !child->gameObject->GetComponent(*required.component)) {
            found.push_back(where + ": no " + required.component->Name());
        }
    }
    return found;
}
