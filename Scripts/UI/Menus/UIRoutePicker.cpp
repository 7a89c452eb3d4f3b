/*
 * Fills a table with the routes of one map and reports the user's choice to the object that opened
 * it. ShowRoutePicker must come first, as it stores the map, the selection, the listener and the
 * online flag that the other methods read. Building the table filters and sorts the routes, then
 * hands the list one callback for picking and one for decorating rows. Picking a row or confirming
 * the edit hides the menu and sends the listener a message, while closing only hides it.
 */
#include "Scripts/UI/Menus/UIRoutePicker.h"

#include <algorithm>
#include <any>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/UI/UI.h"

using Kelm::Route;

void UIRoutePicker::Reflect(Engine::TypeBuilder<UIRoutePicker>& t) {
    t.Message("OnBuildTable", &UIRoutePicker::OnBuildTable)
        .Message("ShowRouteEditor", &UIRoutePicker::ShowRouteEditor)
        .Message("CloseTap", &UIRoutePicker::CloseTap);
}

// The edit button is listed twice because it needs both a CanvasGroup, which ShowRoutePicker fades
// and blocks, and a Button.
std::vector<ScreenPath> UIRoutePicker::RequiredPaths(const UIRoutePicker&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath),
            Requires<Engine::Text>(TitlePath), Requires<Engine::CanvasGroup>(EditButtonPath),
            Requires<Engine::Button>(EditButtonPath)};
}

void UIRoutePicker::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
}

void UIRoutePicker::ShowRoutePicker(std::shared_ptr<Kelm::Map> newMap, RoutePtr route,
                                    Engine::GameObject* listener, bool isOnline) {
    LookUp();
    map = std::move(newMap);
    selectedRoute = std::move(route);
    // Kept as a handle, so a listener destroyed while the picker is open resolves to null and is
    // not called.
    listenerGob = listener != nullptr ? listener->Self() : Engine::Handle<Engine::GameObject>();
    online = isOnline;
    // Each opening goes back to sorting by name, whatever column was used last time.
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("name", TableSortMode::Unspecified);
    TableRows::SetTextAt(*gameObject, TitlePath, (map ? map->name : std::string()) + " - Routes");
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName, true);
    if (auto* edit = TableRows::ComponentAt<Engine::CanvasGroup>(*gameObject, EditButtonPath)) {
        edit->alpha = online ? 0.0f : 1.0f;
        // Zero alpha only makes the button invisible. It must also stop taking input, or an online
        // user could still press it.
        edit->interactable = edit->blocksRaycasts = !online;
    }
}

std::vector<UIRoutePicker::RoutePtr> UIRoutePicker::Rows(const TableBuildInfo& info) const {
    std::vector<RoutePtr> rows;
    if (!map)
        return rows;
    // Never-saved routes are drafts of the editor; online rides use the preset routes only.
    for (const auto& [id, route] : map->routes) {
        if (route && route->created && (route->readOnly || !online))
            rows.push_back(route);
    }
    const bool up = info.ascending;
    // Descending order swaps the operands instead of negating the result. Equal keys then compare
    // false both ways, as std::stable_sort requires, and keep the map's order. Lengths 12, 30, 12
    // sort down to 30, 12, 12 with the two twelves in their first order.
    const auto by = [up](auto key) {
        return [up, key](const RoutePtr& a, const RoutePtr& b) {
            return up ? key(*a) < key(*b) : key(*b) < key(*a);
        };
    };
    // Any other column name leaves the rows in the order of map->routes.
    if (info.sortBy == "name")
        std::stable_sort(rows.begin(), rows.end(), by([](const Route& r) { return r.name; }));
    else if (info.sortBy == "length")
        std::stable_sort(rows.begin(), rows.end(), by([](const Route& r) { return r.LengthKm(); }));
    else if (info.sortBy == "elevation")
        std::stable_sort(rows.begin(), rows.end(),
                         by([](const Route& r) { return r.ElevationM(); }));
    return rows;
}

void UIRoutePicker::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr)
        return;
    // The list keeps these callbacks for later taps, so they hold a handle and do nothing once the
    // picker is gone.
    const Engine::Handle<UIRoutePicker> self = SelfAs<UIRoutePicker>();
    list->Build<RoutePtr>(
        Rows(info),
        [self](const RoutePtr& route) {
            if (UIRoutePicker* picker = self.Get())
                picker->Pick(route);
        },
        [self](const RoutePtr& route, Engine::GameObject& row, int position) {
            if (UIRoutePicker* picker = self.Get())
                picker->DecorateRow(route, row, position);
        });
}

void UIRoutePicker::DecorateRow(const RoutePtr& route, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    TableRows::SetTextAt(row, "Name", route->name);
    TableRows::SetTextAt(row, "Length",
                         Engine::NumberFormat::Format(route->LengthKm(), "0.0") + "km");
    TableRows::SetTextAt(row, "Elevation",
                         Engine::NumberFormat::Format(route->ElevationM(), "0") + "m");
    if (auto* icon = TableRows::ComponentAt<Engine::Image>(row, "RouteIcon"))
        icon->SetEnabled(!route->circuit);
    if (auto* icon = TableRows::ComponentAt<Engine::Image>(row, "CircuitIcon"))
        icon->SetEnabled(route->circuit);
    // Compared by id and not by pointer, so another object for the same route still counts as
    // selected.
    const bool selected = selectedRoute && selectedRoute->id == route->id;
    if (auto* mark = TableRows::ComponentAt<Engine::Image>(row, "Selected"))
        mark->SetEnabled(selected);
    // Brings the selected route into view when its row is decorated.
    if (selected) {
        if (UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath))
            list->ScrollTo(row);
    }
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

void UIRoutePicker::Pick(const RoutePtr& route) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    Engine::Log::Info("Route picked: {}", route ? route->id : std::string());
    // The menu is hidden before the listener hears of the choice, so a screen it opens in reply is
    // not affected by this call.
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
    if (Engine::GameObject* listener = listenerGob.Get())
        listener->SendMessage("OnRoutePicked", std::any(route),
                              Engine::SendMessageOptions::RequireReceiver);
}

void UIRoutePicker::ShowRouteEditor() {
    LookUp();
    GameUI* global = ui.Get();
    // Without the UI there is no way to ask for confirmation, so nothing is opened.
    if (global == nullptr)
        return;
    global->Click();
    const Engine::Handle<UIRoutePicker> self = SelfAs<UIRoutePicker>();
    global->Confirm(EditConfirm, [self] {
        // The picker is looked up again when the user answers, since it may be gone by then.
        UIRoutePicker* picker = self.Get();
        if (picker == nullptr)
            return;
        if (GameUI* start = picker->startUI.Get())
            start->HideMenu(MenuName);
        if (Engine::GameObject* listener = picker->listenerGob.Get())
            listener->SendMessage("OnShowRouteEditor", std::any(),
                                  Engine::SendMessageOptions::RequireReceiver);
    });
}

// The listener gets no message, so closing leaves its current route as it was.
void UIRoutePicker::CloseTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIRoutePicker);
TAVRIN_SCREEN_CONTRACT(UIRoutePicker);
