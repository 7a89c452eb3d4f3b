#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/KitItem.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class GameUI;
class UITable;
class UITailorKitMenu;
class Vendor;

// The player's painted garments, the menu "TailorKits": a table sortable by name or type from
// which a garment opens in the kit designer, and from which a new one is started. The team
// editor starts new garments through CreateNewTailorKit too.
class UITailorKitsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITailorKitsMenu, Engine::Component)
public:
    using ItemPtr = std::shared_ptr<Kelm::KitItem>;

    static void Reflect(Engine::TypeBuilder<UITailorKitsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITailorKitsMenu& screen);

    static constexpr const char* MenuName = "TailorKits";
    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/Kits";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<UITable> uiTable;
    Engine::Handle<UITailorKitMenu> uiTailorKitMenu;
    std::string autoScrollToKit;
    // Where the back button goes; the dashboard when empty.
    std::string returnMenu;

    void OnShowMenuTailorKits();
    void OnBuildTable(const TableBuildInfo& info);
    void CreateNewTailorKitTap();
    // Starts a new garment in the designer, which returns to `returnMenu` (the list when empty).
    void CreateNewTailorKit(const std::string& returnMenu, bool isTutorial, bool allowAllKitTypes);
    // Opens the list from another screen, which the back button returns to.
    void ShowTailorKitsTap(const std::string& fromMenu);
    void BackTap();
    // The saved painted garments in the table's order.
    std::vector<ItemPtr> Rows(const TableBuildInfo& info) const;

private:
    void LookUp();
    void TapRow(const ItemPtr& item);
    void DecorateRow(const ItemPtr& item, Engine::GameObject& row, int position);
};
