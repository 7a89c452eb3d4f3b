#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Kit.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/Menus/KitFilter.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;
class ModelRenderTexture;
class Player;
class UIKitColor;
class UIList;
class Vendor;
namespace Kelm {
class PlayerData;
}

// The equipment shop and wardrobe of one kit slot at a time, the menu "KitPicker". Its owner
// (the team editor for a career team, the online rider editor for the online profile) hands it the
// road and time-trial kits it edits; the list shows the slot's items with their figures, marks what
// is owned, worn or locked, equips an owned item and buys one that is not owned.
class UIKitPicker : public Engine::Component {
    TAVRIN_COMPONENT(UIKitPicker, Engine::Component)
public:
    using ItemPtr = std::shared_ptr<Kelm::KitItem>;

    static void Reflect(Engine::TypeBuilder<UIKitPicker>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIKitPicker& screen);

    static constexpr const char* MenuName = "KitPicker";
    static constexpr const char* ListPath = "Panel/Kits";
    static constexpr const char* KredosPath = "Panel/KredosBox/Kredos";
    static constexpr const char* NoBikeNotice =
        "Please select a bike for this equipment category before selecting wheels";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIList> uiList;
    Engine::Handle<UIKitColor> uiKitColor;
    // Set by the owner when it is shown.
    Kelm::Kit* kitRegular = nullptr;
    Kelm::Kit* kitTT = nullptr;
    Engine::Handle<Player> studioPlayer;
    Engine::Handle<ModelRenderTexture> mrt;
    Engine::Handle<Engine::GameObject> listenerGob;
    std::shared_ptr<Kelm::PlayerData> myPlayerData;
    std::shared_ptr<Kelm::Team> activeTeam;
    bool shouldSync = true;
    // Working state.
    ItemPtr activeKitItem;
    KitFilter currentFilter;
    std::string currentCategory = "road";
    // One row template per slot (layout).
    // The studio the rows' item pictures are taken in (layout).
    Engine::Handle<Engine::GameObject> miniStudioTemplate;
    Engine::Handle<Engine::GameObject> bikeListItem, wheelsListItem, skinsuitListItem,
        jerseyListItem, shortsListItem, socksListItem, glovesListItem, helmetsListItem,
        eyewearListItem, shoesListItem;

    // The kit of the current category: time trial for "TT", road for "road", else none.
    Kelm::Kit* kit() const;
    int MyRank() const;
    bool GetHasItem(const Kelm::KitItem& item) const;
    bool IsItemLocked(const Kelm::KitItem& item) const;
    // The items a list of the filter shows, in the list's order ("None" first where a slot
    // may be empty, as the cheapest unranked item).
    std::vector<ItemPtr> Items(const KitFilter& filter) const;

    void OnShowMenuTeam();
    // The online rider editor shown: the picker edits the online profile's kits.
    void OnShowMenuMultiplayerEditPlayer();
    void BuildList(const KitFilter& filter);
    void SelectKitItem(const ItemPtr& item);
    void UpdateKredosBox();

    void ShowBikesPicker();
    void ShowWheelsPicker();
    void ShowHelmetPicker();
    void ShowEyewearPicker();
    void ShowSkinsuitPicker();
    void ShowJerseyPicker();
    void ShowShortsPicker();
    void ShowSocksPicker();
    void ShowShoesPicker();
    void ShowGlovesPicker();
    void ShowKitColorMenuTap();
    void BackTap();

    static std::string RankingName(Kelm::TeamRanking ranking);

private:
    void LookUp();
    bool Multiplayer() const;
    ItemPtr Worn(const std::string& id) const;
    void ShowPicker(const std::string& wornId, KitFilter filter,
                    const Engine::Handle<Engine::GameObject>& rowTemplate);
    void Equip(const ItemPtr& item);
    // Equips an item bought online once the server's item has arrived.
    Engine::Routine EquipOnceOwned(ItemPtr item);
    static constexpr int OwnedWaitSeconds = 10;
    void DecorateRow(const ItemPtr& item, Engine::GameObject& row, int position);
    std::string returnMenu;
};
