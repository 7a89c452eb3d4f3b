/*
 * Fills a list with the maps that can be chosen and reports the choice to the object that asked
 * for it. Showing the menu builds the rows; a tap on a row goes through Pick, which tells the
 * listener first and then hides the menu, while CloseTap hides it without an answer. The show,
 * pick and close handlers run LookUp before they use the shared links.
 */
#include "Scripts/UI/Menus/UIMapPicker.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "engine/UI/UI.h"

using Kelm::Map;

void UIMapPicker::Reflect(Engine::TypeBuilder<UIMapPicker>& t) {
    t.Message("OnShowMenuMapPicker", &UIMapPicker::OnShowMenuMapPicker)
        .Message("CloseTap", &UIMapPicker::CloseTap);
}

std::vector<ScreenPath> UIMapPicker::RequiredPaths(const UIMapPicker&) {
    return {Requires<UIList>(ListPath)};
}

void UIMapPicker::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
}

std::vector<std::shared_ptr<Map>> UIMapPicker::OfferedMaps() const {
    std::vector<std::shared_ptr<Map>> offered;
    if (const Vendor* store = vendor.Get()) {
        for (const auto& [id, map] : store->maps) {
            // Entries without a map and disabled maps are left out. With no store the result is
            // empty, so the list is built without rows.
            if (map && !map->disabled)
                offered.push_back(map);
        }
    }
    return offered;
}

void UIMapPicker::OnShowMenuMapPicker() {
    LookUp();
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr)
        return;
    // The row callbacks hold a handle, not this, so a tap that comes after the picker is gone does
    // nothing.
    const Engine::Handle<UIMapPicker> self = SelfAs<UIMapPicker>();
    list->Build<std::shared_ptr<Map>>(
        OfferedMaps(),
        [self](const std::shared_ptr<Map>& map) {
            if (UIMapPicker* picker = self.Get())
                picker->Pick(map);
        },
        [self](const std::shared_ptr<Map>& map, Engine::GameObject& row, int) {
            if (UIMapPicker* picker = self.Get())
                picker->DecorateRow(map, row);
        });
}

void UIMapPicker::DecorateRow(const std::shared_ptr<Map>& map, Engine::GameObject& row) {
    TableRows::SetTextAt(row, "Name", map->name);
    TableRows::SetTextAt(row, "Description", map->description);
    if (auto* image = TableRows::ComponentAt<Engine::RawImage>(row, "Image"))
        image->texture = RaceScreens::MapTexture(*map);
    // Maps are compared by id, so another object for the same map still gets the tick. Without an
    // activeMap no row is ticked and the list is not scrolled.
    const bool ticked = activeMap && activeMap->id == map->id;
    if (auto* tick = TableRows::ComponentAt<Engine::Image>(row, "Tick"))
        tick->SetEnabled(ticked);
    if (ticked) {
        if (UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath))
            list->ScrollTo(row);
    }
}

void UIMapPicker::Pick(const std::shared_ptr<Map>& map) {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    // The listener may be gone by now; the menu is hidden all the same.
    if (Engine::GameObject* listener = listenerGob.Get())
        listener->SendMessage("OnMapPicked", std::any(map));
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
}

void UIMapPicker::CloseTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIMapPicker);
TAVRIN_SCREEN_CONTRACT(UIMapPicker);
