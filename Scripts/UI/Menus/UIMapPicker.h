#pragma once

#include <memory>
#include <vector>

#include "Scripts/Content/Map.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;
class Vendor;

// The map picker on the menu "MapPicker" of the start interface: every map that may be ridden,
// the current one ticked. A tap answers "OnMapPicked" with the map to the screen that opened
// the picker (set by GameUI::ShowMapPicker) and closes the picker.
class UIMapPicker : public Engine::Component {
    TAVRIN_COMPONENT(UIMapPicker, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMapPicker>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIMapPicker& screen);

    static constexpr const char* MenuName = "MapPicker";
    static constexpr const char* ListPath = "Panel/Maps";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    std::shared_ptr<Kelm::Map> activeMap;
    Engine::Handle<Engine::GameObject> listenerGob;

    void OnShowMenuMapPicker();
    // The maps offered, in the store's order.
    std::vector<std::shared_ptr<Kelm::Map>> OfferedMaps() const;
    void Pick(const std::shared_ptr<Kelm::Map>& map);
    void CloseTap();

private:
    void LookUp();
    void DecorateRow(const std::shared_ptr<Kelm::Map>& map, Engine::GameObject& row);
};
