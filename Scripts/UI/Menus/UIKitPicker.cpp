/*
 * Lets the user browse, buy and equip the gear of one kit slot, for a career team or an online
 * profile. The owner's show message comes first and sets the kits, category, listener and return
 * menu; a slot's Show method then passes a filter through ShowPicker to BuildList, which draws the
 * rows. A tapped row reaches SelectKitItem, which refuses a locked item, equips an owned one or
 * starts a purchase that leads back to the same method. The ride mode decides which inventory,
 * balance and lock rule apply.
 */
#include "Scripts/UI/Menus/UIKitPicker.h"

#include <algorithm>
#include <chrono>

#include "Scripts/Content/GameStore.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/RideContext.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/KitCatalogue.h"
#include "Scripts/UI/Menus/KitRowPreview.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIKitColor.h"
#include "Scripts/UI/Menus/UIMultiplayerEditMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIBoxRatingMenu.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/Player.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

namespace {

// Row tints given as 8-bit channels over 255: grey for a locked row, bluer for one that can be
// bought. An owned row keeps the colour of its template.
const Engine::Color LockedRow{85 / 255.0f, 85 / 255.0f, 85 / 255.0f, 1};
const Engine::Color BuyableRow{85 / 255.0f, 85 / 255.0f, 115 / 255.0f, 1};

// Slots a rider may leave empty get a free "None" entry that empties the slot.
bool MayBeEmpty(const std::string& type) {
    return type == "Helmets" || type == "Eyewear" || type == "Gloves" || type == "Socks";
}

// A part with a CanvasGroup is faded but stays active, so it also has to stop blocking raycasts or
// the invisible part would still catch taps. A part without one is switched on or off, and a
// missing path is ignored.
void SetAlpha(Engine::GameObject& row, const char* path, bool shown) {
    if (auto* group = TableRows::ComponentAt<Engine::CanvasGroup>(row, path)) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->blocksRaycasts = shown;
    } else if (Engine::Transform* found = row.transform.Find(path)) {
        found->gameObject->SetActive(shown);
    }
}

}  // namespace

// The two OnShowMenu messages belong to the owners' menus, not to this one: they are where the
// picker learns which kits it edits.
void UIKitPicker::Reflect(Engine::TypeBuilder<UIKitPicker>& t) {
    t.Field("uiList", &UIKitPicker::uiList)
        .Field("bikeListItem", &UIKitPicker::bikeListItem)
        .Field("wheelsListItem", &UIKitPicker::wheelsListItem)
        .Field("skinsuitListItem", &UIKitPicker::skinsuitListItem)
        .Field("jerseyListItem", &UIKitPicker::jerseyListItem)
        .Field("shortsListItem", &UIKitPicker::shortsListItem)
        .Field("socksListItem", &UIKitPicker::socksListItem)
        .Field("glovesListItem", &UIKitPicker::glovesListItem)
        .Field("helmetsListItem", &UIKitPicker::helmetsListItem)
        .Field("eyewearListItem", &UIKitPicker::eyewearListItem)
        .Field("shoesListItem", &UIKitPicker::shoesListItem)
        .Field("miniStudioTemplate", &UIKitPicker::miniStudioTemplate)
        .Message("OnShowMenuTeam", &UIKitPicker::OnShowMenuTeam)
        .Message("OnShowMenuMultiplayerEditPlayer", &UIKitPicker::OnShowMenuMultiplayerEditPlayer)
        .Message("ShowBikesPicker", &UIKitPicker::ShowBikesPicker)
        .Message("ShowWheelsPicker", &UIKitPicker::ShowWheelsPicker)
        .Message("ShowHelmetPicker", &UIKitPicker::ShowHelmetPicker)
        .Message("ShowEyewearPicker", &UIKitPicker::ShowEyewearPicker)
        .Message("ShowSkinsuitPicker", &UIKitPicker::ShowSkinsuitPicker)
        .Message("ShowJerseyPicker", &UIKitPicker::ShowJerseyPicker)
        .Message("ShowShortsPicker", &UIKitPicker::ShowShortsPicker)
        .Message("ShowSocksPicker", &UIKitPicker::ShowSocksPicker)
        .Message("ShowShoesPicker", &UIKitPicker::ShowShoesPicker)
        .Message("ShowGlovesPicker", &UIKitPicker::ShowGlovesPicker)
        .Message("ShowKitColorMenuTap", &UIKitPicker::ShowKitColorMenuTap)
        .Message("BackTap", &UIKitPicker::BackTap);
}

std::vector<ScreenPath> UIKitPicker::RequiredPaths(const UIKitPicker&) {
    return {Requires<UIList>(ListPath), Requires<Engine::Text>(KredosPath),
            Requires<Engine::Button>("Panel/ButtonBack"),
            Requires<Engine::Button>("Panel/ButtonColors")};
}

// Entry points call this before they use ui or startUI. The colour screen is searched for only
// while its handle is empty, so repeated calls cost little.
void UIKitPicker::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiKitColor) {
        if (GameUI* start = startUI.Get()) {
            if (Engine::GameObject* colours = start->GetMenu("KitColors"))
                uiKitColor = colours->GetComponent<UIKitColor>();
        }
    }
}

// Without a ride context the picker works in career mode.
bool UIKitPicker::Multiplayer() const {
    const RideContext* ride = RideContext::Instance();
    return ride != nullptr && ride->Mode() == GameMode::Multiplayer;
}

// Also null until an owner has handed over its kits, so callers test it before reading a slot.
Kelm::Kit* UIKitPicker::kit() const {
    if (currentCategory == "TT")
        return kitTT;
    if (currentCategory == "road")
        return kitRegular;
    return nullptr;
}

// A higher number is a better rank here. With no online profile the value is large enough to pass
// ordinary rank requirements.
int UIKitPicker::MyRank() const {
    const Vendor* store = Vendor::Instance();
    if (Multiplayer() && store != nullptr && store->myOnlinePlayer)
        return store->myOnlinePlayer->Rank();
    return 9999999;
}

// Free items count as owned by everyone, which is also what makes the "None" entry selectable.
// Other items are looked up by id in the online profile's inventory or the team's, never in both;
// with no inventory at hand they count as not owned.
bool UIKitPicker::GetHasItem(const Kelm::KitItem& item) const {
    if (item.cost == 0)
        return true;
    const std::vector<std::string>* inventory = nullptr;
    const Vendor* store = Vendor::Instance();
    if (Multiplayer()) {
        if (store != nullptr && store->myOnlinePlayer)
            inventory = &store->myOnlinePlayer->inventory;
    } else if (activeTeam) {
        inventory = &activeTeam->inventory;
    }
    return inventory != nullptr &&
           std::find(inventory->begin(), inventory->end(), item.id) != inventory->end();
}

// Ownership is tested first, so an item already bought stays usable even if the rank or team
// ranking later falls below its requirement.
bool UIKitPicker::IsItemLocked(const Kelm::KitItem& item) const {
    if (GetHasItem(item))
        return false;
    // Reaching the rank exactly is enough: an item of rank 15 is locked at rank 12 and open at
    // rank 15.
    if (Multiplayer())
        return MyRank() < item.rank;
    // Rankings are compared by enumerator value, so the enum must stay ordered from lowest to
    // highest. Without an active team nothing is locked.
    const auto needed = static_cast<int>(item.TeamRanking());
    return activeTeam && static_cast<int>(activeTeam->Ranking()) < needed;
}

std::string UIKitPicker::RankingName(Kelm::TeamRanking ranking) {
    switch (ranking) {
        case Kelm::TeamRanking::ProTeam:
            return "Pro Team";
        case Kelm::TeamRanking::WorldTour:
            return "World Tour";
        default:
            return "Unranked";
    }
}

// Takes any catalogue id, worn or not; Equip also uses it to find a bike's default wheels. Callers
// test for null, which covers an empty slot.
UIKitPicker::ItemPtr UIKitPicker::Worn(const std::string& id) const {
    return KitCatalogue::Find(id);
}

std::vector<UIKitPicker::ItemPtr> UIKitPicker::Items(const KitFilter& filter) const {
    std::vector<ItemPtr> items;
    const bool online = Multiplayer();
    for (const ItemPtr& item : KitCatalogue::All()) {
        // A painted garment shows once its designer has saved it.
        if (!item || item->patched || item->disabled ||
            (item->tailorKit && (online || !item->created)))
            continue;
        if (filter.Matches(*item))
            items.push_back(item);
    }
    if (MayBeEmpty(filter.type)) {
        // This entry is made here and is not in the catalogue. Its id stays empty, so equipping it
        // writes an empty string to the slot, and level -1 puts it ahead of items of level 0 and
        // up in career mode.
        auto none = std::make_shared<Kelm::KitItem>();
        none->name = "None";
        none->type = filter.type;
        none->level = -1;
        none->cost = 0;
        items.push_back(none);
    }
    // Orders by rank online or level in a career, then by cost; ties keep catalogue order. Career
    // items of level 1 at 500, level 1 at 200 and level 0 at 900 come out as 900, 200, 500.
    std::stable_sort(items.begin(), items.end(), [online](const ItemPtr& a, const ItemPtr& b) {
        const int left = online ? a->rank : a->level;
        const int right = online ? b->rank : b->level;
        if (left != right)
            return left < right;
        return a->cost < b->cost;
    });
    return items;
}

// With no team to show, the earlier state is left as it was. Otherwise activeTeam shares ownership
// of the team, which keeps the two raw kit pointers into it valid for as long as the picker holds
// it.
void UIKitPicker::OnShowMenuTeam() {
    UITeamMenu* owner = UITeamMenu::Instance();
    if (owner == nullptr || !owner->team)
        return;
    activeTeam = owner->team;
    kitRegular = &activeTeam->kit;
    kitTT = &activeTeam->ttKit;
    studioPlayer = owner->studioPlayer;
    mrt = owner->mrt;
    listenerGob = owner->gameObject->Self();
    const Vendor* store = Vendor::Instance();
    myPlayerData = store != nullptr ? store->myPlayerData : nullptr;
    shouldSync = activeTeam->created;
    currentCategory = owner->currentCategory;
    returnMenu = "Team";
}

// The kit pointers lead into the profile held by Vendor, and the picker takes no share in its
// ownership, so that profile has to stay in place while the picker edits it.
void UIKitPicker::OnShowMenuMultiplayerEditPlayer() {
    UIMultiplayerEditMenu* owner = UIMultiplayerEditMenu::Instance();
    Vendor* store = Vendor::Instance();
    if (owner == nullptr || store == nullptr || !store->myOnlinePlayer)
        return;
    // Releases the career team, so its inventory and kits play no part while the online profile is
    // edited.
    activeTeam.reset();
    kitRegular = &store->myOnlinePlayer->kit;
    kitTT = &store->myOnlinePlayer->ttKit;
    Player* preview = owner->StudioPlayerKit();
    studioPlayer = preview != nullptr ? preview->SelfAs<Player>() : Engine::Handle<Player>();
    mrt = owner->mrtKitMenu;
    listenerGob = owner->gameObject->Self();
    myPlayerData = store->myPlayerData;
    shouldSync = true;
    currentCategory = owner->currentCategory;
    returnMenu = UIMultiplayerEditMenu::MenuName;
}

// Takes the balance from the same profile or team that GetHasItem consults, and shows 0 when there
// is none.
void UIKitPicker::UpdateKredosBox() {
    long long balance = 0;
    const Vendor* store = Vendor::Instance();
    if (Multiplayer()) {
        if (store != nullptr && store->myOnlinePlayer)
            balance = store->myOnlinePlayer->kredos;
    } else if (activeTeam) {
        balance = activeTeam->kredos;
    }
    ScreenChildren::SetText(*gameObject, KredosPath, Engine::NumberFormat::Format(balance, "N0"));
}

void UIKitPicker::ShowPicker(const std::string& wornId, KitFilter filter,
                             const Engine::Handle<Engine::GameObject>& rowTemplate) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (kit() == nullptr) {
        Engine::Log::Warning("Kit picker: no kit to edit");
        return;
    }
    // The template has to be in place before BuildList creates the rows. If the slot has none, the
    // list keeps the template it had.
    if (UIList* list = uiList.Get(); list != nullptr && rowTemplate)
        list->listItemTemplate = rowTemplate;
    // Set before the list is built, because DecorateRow compares each row with it to find the one
    // to scroll to.
    activeKitItem = Worn(wornId);
    BuildList(filter);
    // Nothing answers the picker's own menu: the list is built, so no broadcast is sent.
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName, false);
}

void UIKitPicker::ShowBikesPicker() {
    KitFilter filter("Bikes");
    filter.category = currentCategory;
    ShowPicker(kit() ? kit()->bike : "", filter, bikeListItem);
}

// Wheels are filtered by the bike's "breaks" value, so a bike must be chosen first. Without one
// the user gets a notice and the current menu stays. LookUp runs here already because the notice
// needs ui before ShowPicker is reached.
void UIKitPicker::ShowWheelsPicker() {
    LookUp();
    const ItemPtr bike = kit() ? Worn(kit()->bike) : nullptr;
    if (!bike) {
        if (GameUI* global = ui.Get())
            global->Notice(NoBikeNotice);
        return;
    }
    KitFilter filter("Wheels");
    filter.category = currentCategory;
    filter.breaks = bike->GetAs<std::string>("breaks");
    ShowPicker(kit()->wheels, filter, wheelsListItem);
}

// Helmets, like bikes and wheels, are filtered by race category; the remaining slots put no
// category in their filter.
void UIKitPicker::ShowHelmetPicker() {
    KitFilter filter("Helmets");
    filter.category = currentCategory;
    ShowPicker(kit() ? kit()->helmet : "", filter, helmetsListItem);
}

// Eyewear, jersey and shorts are read from the road kit whatever the category, matching where
// Equip stores them.
void UIKitPicker::ShowEyewearPicker() {
    ShowPicker(kitRegular ? kitRegular->eyewear : "", KitFilter("Eyewear"), eyewearListItem);
}

void UIKitPicker::ShowSkinsuitPicker() {
    ShowPicker(kit() ? kit()->skinsuit : "", KitFilter("Skinsuits"), skinsuitListItem);
}

void UIKitPicker::ShowJerseyPicker() {
    ShowPicker(kitRegular ? kitRegular->jersey : "", KitFilter("Jerseys"), jerseyListItem);
}

void UIKitPicker::ShowShortsPicker() {
    ShowPicker(kitRegular ? kitRegular->shorts : "", KitFilter("Shorts"), shortsListItem);
}

void UIKitPicker::ShowSocksPicker() {
    ShowPicker(kit() ? kit()->socks : "", KitFilter("Socks"), socksListItem);
}

void UIKitPicker::ShowShoesPicker() {
    ShowPicker(kit() ? kit()->shoes : "", KitFilter("Shoes"), shoesListItem);
}

void UIKitPicker::ShowGlovesPicker() {
    ShowPicker(kit() ? kit()->gloves : "", KitFilter("Gloves"), glovesListItem);
}

// The filter is remembered so that equipping or buying can redraw the same slot. Those callers
// pass currentFilter itself, so it must not be cleared before the items have been gathered.
void UIKitPicker::BuildList(const KitFilter& filter) {
    LookUp();
    UpdateKredosBox();
    currentFilter = filter;
    UIList* list = uiList.Get();
    if (list == nullptr)
        return;
    // The list keeps these callbacks beyond this call, so they reach the picker through a handle
    // and do nothing once it is gone.
    const Engine::Handle<UIKitPicker> self = SelfAs<UIKitPicker>();
    list->Build<ItemPtr>(
        Items(filter),
        [self](const ItemPtr& item) {
            if (UIKitPicker* picker = self.Get()) {
                if (GameUI* global = picker->ui.Get())
                    global->Click();
                picker->SelectKitItem(item);
            }
        },
        [self](const ItemPtr& item, Engine::GameObject& row, int position) {
            if (UIKitPicker* picker = self.Get())
                picker->DecorateRow(item, row, position);
        });
}

// A row is in one of three states: owned, buyable or locked. IsItemLocked is false for anything
// owned, so "Buy" and "Locked" are never shown together.
void UIKitPicker::DecorateRow(const ItemPtr& item, Engine::GameObject& row, int position) {
    const bool online = Multiplayer();
    const bool owned = GetHasItem(*item);
    const bool locked = IsItemLocked(*item);
    TableRows::SetTextAt(row, "Name", item->name);
    TableRows::SetTextAt(row, "Rank", online ? "" : RankingName(item->TeamRanking()));
    SetAlpha(row, "Buy", !owned && !locked);
    SetAlpha(row, "Locked", locked);
    TableRows::SetTextAt(row, "Buy/Cost", Engine::NumberFormat::Format(item->cost, "N0"));
    if (auto* image = row.GetComponent<Engine::Image>().Get()) {
        if (locked)
            image->color = LockedRow;
        else if (!owned)
            image->color = BuyableRow;
    }
    if (Engine::Transform* badge = row.transform.Find("RankBadge"))
        badge->gameObject->SetActive(online);
    if (auto* aero = TableRows::ComponentAt<UIBoxRatingMenu>(row, "BoxRatingAero"))
        aero->rating = item->aero;
    // Lighter items score higher: 2 kg against a maximum of 8 kg gives 1 - 2/8 = 0.75, and an item
    // at the maximum gives 0.
    if (auto* weight = TableRows::ComponentAt<UIBoxRatingMenu>(row, "BoxRatingWeight"))
        weight->rating = 1 - item->weightKg / item->MaxWeightKG();
    TableRows::SetTextAt(row, "Weight", Vendor::GetWeightString(item->weightKg));
    TableRows::SetTextAt(row, "Aero", Engine::NumberFormat::Format(item->aero, "0.00") + "c");
    if (item->type == "Bikes" || item->type == "Wheels") {
        const std::string bio = item->GetAs<std::string>("bio");
        TableRows::SetTextAt(row, "Bio", bio.empty() ? "-" : bio);
        TableRows::SetTextAt(row, "Material",
                             Vendor::GetFrameKind(item->GetAs<std::string>("material")));
        TableRows::SetTextAt(row, "Breaks",
                             Vendor::GetBreaksKind(item->GetAs<std::string>("breaks")));
    }
    // The child is named after the item type, so "Jerseys" looks for "JerseysMask". The "None"
    // entry has no id and nothing to picture, so its mask is hidden.
    if (Engine::Transform* mask = row.transform.Find(item->type + "Mask")) {
        mask->gameObject->SetActive(!item->id.empty());
        if (!item->id.empty())
            GameUI::DecorateClothingMask(*mask->gameObject, item.get());
    }
    const Kelm::Kit* worn = kit();
    if (KitRowPreview::HasModel(*item)) {
        if (Engine::Transform* render = row.transform.Find("Render"))
            KitRowPreview::Show(*item, *render->gameObject, position, miniStudioTemplate,
                                GetComponent<Engine::CanvasGroup>().Get(), worn);
    }
    const bool equipped = worn != nullptr && worn->GetIsEquipped(*item);
    SetAlpha(row, "Tick", equipped);
    // Matched by name because Items creates a new "None" object for each build, so a pointer kept
    // from the previous list would no longer match.
    if (activeKitItem && activeKitItem->name == item->name) {
        if (UIList* list = uiList.Get())
            list->ScrollTo(row);
    }
}

// Stores ids only and does not check ownership; SelectKitItem does that beforehand. Jerseys,
// shorts and eyewear go to the road kit, gloves to both kits, and the other types to the kit of
// the current category.
void UIKitPicker::Equip(const ItemPtr& item) {
    Kelm::Kit* target = kit();
    if (target == nullptr || kitRegular == nullptr || kitTT == nullptr)
        return;
    const std::string& type = item->type;
    const std::string& id = item->id;
    if (type == "Jerseys") {
        kitRegular->jersey = id;
    } else if (type == "Shorts") {
        kitRegular->shorts = id;
    } else if (type == "Eyewear") {
        kitRegular->eyewear = id;
    } else if (type == "Helmets") {
        target->helmet = id;
    } else if (type == "Socks") {
        target->socks = id;
    } else if (type == "Shoes") {
        target->shoes = id;
    } else if (type == "Wheels") {
        target->wheels = id;
    } else if (type == "Skinsuits") {
        target->skinsuit = id;
    } else if (type == "Gloves") {
        // Gloves are worn in every category alike.
        target->gloves = kitRegular->gloves = kitTT->gloves = id;
    } else if (type == "Bikes") {
        target->bike = id;
        // A new bike may not take the wheels now worn, so they are settled along with it. The
        // default wheelset's id is the prefix plus the bike's value: "Aero" would give
        // "KitWheels_Aero". If the catalogue has no such item, the wheels are left alone.
        const ItemPtr wheels = Worn("KitWheels_" + item->GetAs<std::string>("defaultWheelset"));
        if (!wheels)
            return;
        const std::string breaks = item->GetAs<std::string>("breaks");
        const ItemPtr worn = Worn(target->wheels);
        // The order matters: an owned default set wins, then the current wheels if their breaks
        // suit the bike, then an unbranded set. Say bike and default set are "disc" and the
        // default is not owned: worn disc wheels stay, while worn rim wheels are replaced by
        // KitWheels_UnbrandedC17Disc.
        if (GetHasItem(*wheels))
            target->wheels = wheels->id;
        else if (worn && worn->GetAs<std::string>("breaks") == breaks)
            return;
        else if (wheels->GetAs<std::string>("breaks") == "disc")
            target->wheels = "KitWheels_UnbrandedC17Disc";
        else if (wheels->GetAs<std::string>("breaks") == "rim")
            target->wheels = "KitWheels_UnbrandedC17Rim";
        else
            target->wheels = wheels->id;
    }
}

// Both a tap and a finished purchase end up here, so a bought item is equipped in the same way as
// one owned before.
void UIKitPicker::SelectKitItem(const ItemPtr& item) {
    LookUp();
    if (!item)
        return;
    if (IsItemLocked(*item)) {
        const std::string tip = Multiplayer()
                                    ? "This item is locked.\nYou must be at or above rank " +
                                          std::to_string(item->rank) + "."
                                    : "This item is locked.\nYour team must be at least " +
                                          RankingName(item->TeamRanking()) + " ranking.";
        if (UIStart* start = UIStart::Instance())
            start->ShowTip(tip);
        return;
    }
    if (GetHasItem(*item)) {
        Engine::Log::Info("KIT ITEM ID: {}", item->id);
        Equip(item);
        // Kept current before BuildList, so the redrawn list scrolls to the item just equipped.
        // The owner is told after Equip, when the kit already holds the new id.
        activeKitItem = item;
        if (Engine::GameObject* owner = listenerGob.Get())
            owner->SendMessage("RefreshKit");
        BuildList(currentFilter);
        return;
    }
    // The store may answer after this screen has closed, so the callback keeps a handle to the
    // picker and its own share of the item.
    const Engine::Handle<UIKitPicker> self = SelfAs<UIKitPicker>();
    // A completed purchase equips the item at once; one that was refused leaves the list.
    auto done = [self, item] {
        UIKitPicker* picker = self.Get();
        if (picker == nullptr)
            return;
        // Selecting again only once the item is owned leads to the equip branch and cannot start a
        // second purchase. Online, an item that is not there yet is waited for instead.
        if (picker->GetHasItem(*item))
            picker->SelectKitItem(item);
        else if (picker->Multiplayer())
            picker->StartRoutine(picker->EquipOnceOwned(item));
        else
            picker->BuildList(picker->currentFilter);
    };
    if (Multiplayer())
        Kelm::GameStore::BuyKitItem(item, myPlayerData, shouldSync, done);
    else
        Kelm::GameStore::BuyKitItem(item, activeTeam, done);
}

// The item is taken by value because the routine goes on after its caller has returned, when a
// reference could be dangling.
Engine::Routine UIKitPicker::EquipOnceOwned(ItemPtr item) {
    // The login server confirms a sale before it sends the item sold.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(OwnedWaitSeconds);
    co_await Engine::WaitUntil{[this, item, until] {
        return GetHasItem(*item) || std::chrono::steady_clock::now() > until;
    }};
    // The wait ends either on arrival or after OwnedWaitSeconds, so ownership is checked again. On
    // a timeout the list is just redrawn and nothing is equipped.
    if (GetHasItem(*item))
        SelectKitItem(item);
    else
        BuildList(currentFilter);
}

void UIKitPicker::ShowKitColorMenuTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    UIKitColor* colours = uiKitColor.Get();
    if (colours == nullptr)
        return;
    // Handed over before ShowMenu, because showing that menu makes UIKitColor read the rider and
    // texture and draw its swatches from this kit.
    colours->kit = kit();
    colours->studioPlayer = studioPlayer;
    colours->mrt = mrt;
    if (GameUI* start = startUI.Get())
        start->ShowMenu("KitColors", true);
}

// Returns to the menu of the owner that last set up the picker, or to "Team" if none has yet.
void UIKitPicker::BackTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(returnMenu.empty() ? std::string("Team") : returnMenu, true);
}

TAVRIN_REGISTER_COMPONENT(UIKitPicker);
TAVRIN_SCREEN_CONTRACT(UIKitPicker);
