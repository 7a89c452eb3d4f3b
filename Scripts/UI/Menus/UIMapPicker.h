#pragma once

#include <memory>

#include "Scripts/Content/Map.h"
#include "engine/Engine.h"

// The map picker on the menu "MapPicker". So far it holds what GameUI::ShowMapPicker hands
// it: the preselected map and the object that receives "OnMapPicked".
class UIMapPicker : public Engine::Component {
    TAVRIN_COMPONENT(UIMapPicker, Engine::Component)
public:
    std::shared_ptr<Kelm::Map> activeMap;
    Engine::Handle<Engine::GameObject> listenerGob;
};
