#pragma once

#include "engine/Engine.h"

// STAND-IN for the in-race classification screen: it only counts the session's notices that
// a rider was classified. The classification screen replaces it.
class UIClassificationMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIClassificationMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIClassificationMenu>& t);

    int classificationUpdates = 0;

    void OnClassificationUpdated() { ++classificationUpdates; }
};
