/*
 * Lists the saved painted garments as table rows, opens one in the kit designer and starts new
 * ones. A table build runs through Rows, which filters and sorts the store's garments, and then
 * through DecorateRow for the look of a row; a tap goes through TapRow to the designer. Handlers
 * call LookUp first, because the start screen and the designer are reached through handles it
 * fills. The name kept in autoScrollToKit ties a tap to a later build, which scrolls back to that
 * garment.
 */
#include "Scripts/UI/Menus/UITailorKitsMenu.h"

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Kit.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UITailorKitMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/TableSortMode.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/UI/UI.h"

namespace {

using Compare = int (*)(const Kelm::KitItem&, const Kelm::KitItem&);
// Captureless lambdas convert to plain function pointers, so the result needs no owner. A column
// other than name or type gives null, which Rows hands on to SortRows as it is.
Compare ComparisonFor(const std::string& sortBy) {
    if (sortBy == "name")
        return [](const Kelm::KitItem& a, const Kelm::KitItem& b) {
            return TableRows::CompareText(a.name, b.name);
        };
    if (sortBy == "type")
        return [](const Kelm::KitItem& a, const Kelm::KitItem& b) {
            return TableRows::CompareText(a.type, b.type);
        };
    return nullptr;
}

}  // namespace

void UITailorKitsMenu::Reflect(Engine::TypeBuilder<UITailorKitsMenu>& t) {
    t.Field("uiTable", &UITailorKitsMenu::uiTable)
        .Message("OnShowMenuTailorKits", &UITailorKitsMenu::OnShowMenuTailorKits)
        .Message("OnBuildTable", &UITailorKitsMenu::OnBuildTable)
        .Message("CreateNewTailorKitTap", &UITailorKitsMenu::CreateNewTailorKitTap)
        .Message("ShowTailorKitsTap", &UITailorKitsMenu::ShowTailorKitsTap)
        .Message("BackTap", &UITailorKitsMenu::BackTap);
}

std::vector<ScreenPath> UITailorKitsMenu::RequiredPaths(const UITailorKitsMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath),
            Requires<Engine::Button>("Panel/ButtonNew"),
            Requires<Engine::Button>("Panel/ButtonBack")};
}

// Searches for the designer only while its handle is empty, so calling this at the start of each
// handler is cheap and a lookup that came too early is tried again. The null stands for the world
// handle, which this screen does not keep.
void UITailorKitsMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiTailorKitMenu) {
        if (GameUI* start = startUI.Get()) {
            if (Engine::GameObject* designer = start->GetMenu(UITailorKitMenu::MenuName))
                uiTailorKitMenu = designer->GetComponent<UITailorKitMenu>();
        }
    }
}

void UITailorKitsMenu::OnShowMenuTailorKits() {
    LookUp();
    if (UITable* table = uiTable.Get())
        table->SortBy("name", TableSortMode::Unspecified);
}

// A garment counts as saved once its created flag is set, so one that was only started in the
// designer stays out of the table. DecorateRow reads tailorKit without a check and relies on this
// filter.
std::vector<UITailorKitsMenu::ItemPtr> UITailorKitsMenu::Rows(const TableBuildInfo& info) const {
    std::vector<ItemPtr> rows;
    if (const Vendor* store = Vendor::Instance()) {
        for (const auto& [id, item] : store->kitItems) {
            if (item && item->created && item->tailorKit)
                rows.push_back(item);
        }
    }
    RaceScreens::SortRows(rows, info, ComparisonFor(info.sortBy));
    return rows;
}

void UITailorKitsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    auto* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr)
        return;
    // The list's callbacks hold a handle rather than this, and look the screen up at each call, so
    // a tap that arrives after the screen is gone does nothing.
    const Engine::Handle<UITailorKitsMenu> self = SelfAs<UITailorKitsMenu>();
    list->Build<ItemPtr>(
        Rows(info),
        [self](const ItemPtr& item) {
            if (UITailorKitsMenu* screen = self.Get())
                screen->TapRow(item);
        },
        [self](const ItemPtr& item, Engine::GameObject& row, int position) {
            if (UITailorKitsMenu* screen = self.Get())
                screen->DecorateRow(item, row, position);
        });
}

void UITailorKitsMenu::DecorateRow(const ItemPtr& item, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    // Each type slot is switched on or off explicitly, so a row cannot keep showing another type's
    // picture. For an item of type "Jerseys" the slot "Mask/Jerseys" is shown with the painted
    // texture and the other slots found are hidden.
    for (const std::string& type : Kelm::Kit::TypesTailor()) {
        Engine::Transform* slot = row.transform.Find("Mask/" + type);
        if (slot == nullptr)
            continue;
        const bool shown = type == item->type;
        slot->gameObject->SetActive(shown);
        if (shown) {
            if (auto* picture = slot->gameObject->GetComponent<Engine::RawImage>().Get())
                picture->texture = item->tailorKit->Texture();
        }
    }
    TableRows::SetTextAt(row, "Name", item->name);
    TableRows::SetTextAt(row, "Type", item->type);
    TableRows::SetTextAt(row, "Date Created", item->tailorKit->dateCreated.ToString("d"));
    // The match is by name, and the request is cleared after the first matching row, so later
    // builds leave the scroll position alone.
    if (!autoScrollToKit.empty() && autoScrollToKit == item->name) {
        if (auto* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath))
            list->ScrollTo(row);
        autoScrollToKit.clear();
    }
    if (const UITable* table = uiTable.Get())
        table->FormatRow(row);
}

// The name is noted before the designer opens, so the next build of the list can scroll to this
// garment.
void UITailorKitsMenu::TapRow(const ItemPtr& item) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    autoScrollToKit = item->name;
    if (UITailorKitMenu* designer = uiTailorKitMenu.Get())
        designer->ShowTailorKit(item, "", false, false);
}

void UITailorKitsMenu::CreateNewTailorKitTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    CreateNewTailorKit("", false, false);
}

void UITailorKitsMenu::CreateNewTailorKit(const std::string& returnMenu, bool isTutorial,
                                          bool allowAllKitTypes) {
    LookUp();
    Vendor* store = Vendor::Instance();
    UITailorKitMenu* designer = uiTailorKitMenu.Get();
    // Checked before NewKitItem is called, so no garment is created that no designer could open.
    if (store == nullptr || designer == nullptr) {
        Engine::Log::Warning("Kit list: no store or designer for a new painted kit");
        return;
    }
    std::shared_ptr<Kelm::KitItem> item = store->NewKitItem();
    item->type = "Jerseys";
    item->category = "road";
    // Painted garments are priced from the level of the career team.
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    // Without a campaign or a career team the level is 0; otherwise the ranking is cut to a whole
    // number.
    item->level =
        campaign != nullptr && campaign->team() ? static_cast<int>(campaign->team()->Ranking()) : 0;
    Kelm::TailorKit painting;
    // One clock reading fills both dates, so a new painting starts with equal creation and
    // modification times.
    painting.dateCreated = painting.dateModified = Engine::DateTime::Now();
    item->tailorKit = std::move(painting);
    designer->ShowTailorKit(item, returnMenu, isTutorial, allowAllKitTypes);
}

// The return menu is stored before the list opens, and an empty name makes BackTap go to the
// dashboard.
void UITailorKitsMenu::ShowTailorKitsTap(const std::string& fromMenu) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    returnMenu = fromMenu;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName, true);
}

void UITailorKitsMenu::BackTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(returnMenu.empty() ? std::string("Dashboard") : returnMenu, true);
}

TAVRIN_REGISTER_COMPONENT(UITailorKitsMenu);
TAVRIN_SCREEN_CONTRACT(UITailorKitsMenu);
