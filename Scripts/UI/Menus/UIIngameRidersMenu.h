#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "Scripts/World/RidersMenuFilter.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class GameUI;
class Player;
class UIList;
class UISignalBar;
class UITipManager;
class Vendor;
class World;
namespace Kelm {
class Session;
}

// The in-race riders list: one row per rider who rolled out (or online rider who joined), in
// road order, filtered to the riders that matter to the player and refreshed once a second.
// A tap on a row watches that rider; a second tap gives the focus back to the own rider.
//
// Threads: everything runs on the main thread. `PlayersSorted` is published whole at every
// re-sort (and when a rider is removed) and never changed afterwards, so any reader holding
// a list sees a complete one.
class UIIngameRidersMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameRidersMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIIngameRidersMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIIngameRidersMenu& list);
    // Where the list sits under the main interface object.
    static constexpr const char* LayoutPath = "Ingame/RidersList/RidersMask/Riders";
    static constexpr float RefreshSeconds = 1.0f;
    static constexpr float AutoScrollSeconds = 5.0f;
    static constexpr float DragHoldSeconds = 3.0f;
    static constexpr float RedWpkg = 8.9f;

    using PlayerList = std::vector<Engine::Handle<Player>>;

    // One row of the list and the parts of it that change.
    struct UIItemSimplex {
        Engine::Handle<Player> player;
        bool showing = true;
        Engine::Handle<Engine::GameObject> row;
        Engine::Handle<Engine::RectTransform> rectTransform;
        Engine::Handle<Engine::CanvasGroup> canvasGroup;
        Engine::Handle<Engine::Image> backgroundImage;
        Engine::Handle<Engine::Image> positionImage;
        Engine::Handle<Engine::RectTransform> positionRt;
        Engine::Handle<Engine::CanvasGroup> positionCg;
        Engine::Handle<Engine::Text> positionNumberText;
        Engine::Handle<Engine::Image> crownImage;
        Engine::Vector2 positionNumberPos;
        Engine::Handle<Engine::Text> wpkgText;
        Engine::Handle<Engine::Text> gapText;
        Engine::Handle<UISignalBar> signalBar;
        Engine::Handle<Engine::CanvasGroup> signalBarCg;
        Engine::Handle<Engine::RectTransform> signalBarRt;
        Engine::Vector3 signalBarRtScale{1, 1, 1};
        Engine::Color wpkgColor{1, 1, 1, 1};
    };
    using Row = std::shared_ptr<UIItemSimplex>;

    static UIIngameRidersMenu* Instance() { return instance.Get(); }

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<Engine::ScrollRect> scrollRect;
    Engine::Handle<Engine::RectTransform> rectTransform;
    Engine::Handle<UIList> uiList;
    Engine::Handle<Engine::CanvasGroup> ridersListCg, ridersFilterCg;
    Engine::Handle<Engine::RectTransform> ridersListRect;
    // Weak: the list never keeps an ended ride alive.
    std::weak_ptr<Kelm::Session> watchedSession;
    double lastItemsUpdate = 0, lastStopDragging = 0, lastUpdateScroll = 0;
    bool draggingScroll = false;
    float screenHeightDelta = 0.4f;
    std::vector<Row> uiItemsSimplexSorted;
    std::vector<Row> uiItemsSimplexSortedShowingOnly;
    Engine::Handle<Engine::RectTransform> container;
    Engine::Handle<Engine::RectTransform> containerItems;  // rows are its children
    int position = 0;
    Engine::Handle<UITipManager> igTips;

    // The riders of every row in road order: a new list at each publication.
    std::shared_ptr<const PlayerList> PlayersSorted() const { return std::atomic_load(&sorted); }
    RidersMenuFilter Filter() const { return filter; }
    void SetFilter(RidersMenuFilter value);

    // A rider who rolled out or joined; refused (logged) when it already has a row.
    void AddPlayer(const Engine::Handle<Player>& player);
    // A rider who finished or left: its row goes, and the published lists drop it at once.
    void RemovePlayer(const Engine::Handle<Player>& player);
    void ResetPlayers();
    void Reset();
    void SelectPlayer(const Engine::Handle<Player>& player);
    void UpdateUIItems();
    bool IsDragging() const;
    // The row of a rider; null when it has none.
    Row RowOf(const Engine::Handle<Player>& player) const;
    std::size_t RowCount() const { return rows.size(); }
    // Every row in the order the riders joined the list.
    const std::vector<Row>& Rows() const { return rows; }

    // The gap as the list writes it: "+" for a gap not behind, the time, "~" for an estimate.
    static std::string GapText(float gap, bool estimated);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UIIngameRidersMenu> instance;
    RidersMenuFilter filter = RidersMenuFilter::Team;
    std::shared_ptr<const PlayerList> sorted = std::make_shared<const PlayerList>();
    // Rows in the order they were added (ties in road order keep it), and by rider.
    std::vector<Row> rows;
    std::unordered_map<const Player*, Row> rowsByPlayer;
    bool lookedUp = false;
    std::string careerTeam;  // read once a re-sort

    void LookUp();
    void UpdateSimplexes();
    bool Passes(const UIItemSimplex& row) const;
    void Publish(std::vector<Row> order);
    // Lays out one row; `sortedIndex` is its place in the full order.
    void UpdateUIItem(UIItemSimplex& row, int sortedIndex);
    void InitialDecorate(UIItemSimplex& row);
    static void FindRowParts(UIItemSimplex& row, Engine::GameObject& made);
    std::string RowGap(const UIItemSimplex& row, int& shownPosition) const;
    void UpdateScroll();
    Engine::Routine ForceScroll();
};
