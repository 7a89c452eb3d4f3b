#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class GameUI;
class Vendor;

// The route picker "RoutePicker": the saved routes of one map as a sortable table. The screen
// that opened it is its listener: a row answers "OnRoutePicked" with the route, the edit
// button (offline only) "OnShowRouteEditor", after which the listener opens the editor.
class UIRoutePicker : public Engine::Component {
    TAVRIN_COMPONENT(UIRoutePicker, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRoutePicker>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRoutePicker& screen);

    static constexpr const char* MenuName = "RoutePicker";
    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/Routes";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* EditButtonPath = "Panel/ButtonEdit";
    static constexpr const char* EditConfirm =
        "Do you want to open the route editor? It may take a moment to load.";

    using RoutePtr = std::shared_ptr<Kelm::Route>;

    std::shared_ptr<Kelm::Map> map;
    RoutePtr selectedRoute;
    Engine::Handle<Engine::GameObject> listenerGob;
    bool online = false;
    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;

    void ShowRoutePicker(std::shared_ptr<Kelm::Map> map, RoutePtr selectedRoute,
                         Engine::GameObject* listener, bool online);
    void OnBuildTable(const TableBuildInfo& info);
    // The edit button.
    void ShowRouteEditor();
    void CloseTap();
    // The rows offered, in the order the table asks for.
    std::vector<RoutePtr> Rows(const TableBuildInfo& info) const;
    void Pick(const RoutePtr& route);

private:
    void LookUp();
    void DecorateRow(const RoutePtr& route, Engine::GameObject& row, int position);
};
