/*
 * Keeps a row for the riders added to the current ride, puts the rows in race or road order, hides
 * those that fail the filter and draws place, power and time gap on the rest. Adding a rider
 * stores its row in a vector and in a map by player; these two change together. A refresh then
 * runs in fixed order: UpdateSimplexes decides what shows and sorts, Publish replaces the ordered
 * lists, and UpdateUIItem draws row after row. The drawing shares the counter `position`, which
 * has to be zero before a pass and grows with the rows shown. Update drives refreshes and
 * automatic scrolling on two timers, while a filter change or a tap on a row refreshes at once.
 */
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/LeaderJerseys.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UISignalBar.h"
#include "Scripts/UI/UITipManager.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SpeedDistanceTime.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"
#include "engine/Spline/SplineFollower.h"

TAVRIN_REGISTER_COMPONENT(UIIngameRidersMenu);
TAVRIN_SCREEN_CONTRACT(UIIngameRidersMenu);

namespace {

// These paths are relative to the row template. FindRowParts and InitialDecorate look up several
// of them by the same strings, so a renamed child has to change in both places.
constexpr const char* RowTexts[] = {"Position/Number", "Name", "WPKG", "Gap"};
constexpr const char* RowImages[] = {
    "Position",  "Crown",           "Flag",        "JerseyGC", "JerseySprint",
    "JerseyKOM", "JerseyKOM/Polka", "JerseyYouth", "Rank",     "Cat"};

// A local player gives null even if its remotePlayer handle is set, so callers can test the result
// alone.
const RemotePlayer* RemoteOf(const Player& player) {
    return player.IsRemote ? player.remotePlayer.Get() : nullptr;
}

// The pointer is borrowed from the remote player, which holds the owner; use it within the call
// and don't store it.
const Kelm::OnlinePlayer* OnlineOf(const Player& player) {
    const RemotePlayer* remote = RemoteOf(player);
    return remote != nullptr ? remote->onlinePlayer.get() : nullptr;
}

// The rider's team is the career team; a rider without a team counts as one when the player
// has no career team.
bool OfCareerTeam(const Player& player, const std::string& careerTeam) {
    return (player.rider ? player.rider->teamId : std::string()) == careerTeam;
}

// Road order on a spline: furthest along first when both ride forward, else nearest first.
bool Before(float keyA, bool forwardA, float keyB, bool forwardB) {
    // Two forward riders at 0.7 and 0.4 put 0.7 first; two riders in reverse put 0.4 first, as
    // they head for the start of the spline. Equal keys give false both ways, which leaves level
    // riders to the stable sort.
    return forwardA && forwardB ? keyA > keyB : keyA < keyB;
}

}  // namespace

void UIIngameRidersMenu::Reflect(Engine::TypeBuilder<UIIngameRidersMenu>& t) {
    t.Field("containerItems", &UIIngameRidersMenu::containerItems)
        .Field("screenHeightDelta", &UIIngameRidersMenu::screenHeightDelta);
}

std::vector<ScreenPath> UIIngameRidersMenu::RequiredPaths(const UIIngameRidersMenu& list) {
    std::vector<ScreenPath> paths{Requires<UIList>(""), Requires<Engine::ScrollRect>("")};
    const UIList* rows = list.GetComponent<UIList>().Get();
    const Engine::GameObject* row = rows ? rows->listItemTemplate.Get() : nullptr;
    if (row == nullptr) {
        // The entry without a type stands for the template itself. The paths below hang on the
        // row, so there is nothing more to list without it.
        paths.push_back({"(row template)", nullptr, nullptr});
        return paths;
    }
    paths.push_back(Requires<Engine::Button>("", row));
    paths.push_back(Requires<Engine::CanvasGroup>("", row));
    paths.push_back(Requires<Engine::CanvasGroup>("Position", row));
    paths.push_back(Requires<Engine::CanvasGroup>("Ping", row));
    paths.push_back(Requires<UISignalBar>("Ping", row));
    for (const char* text : RowTexts)
        paths.push_back(Requires<Engine::Text>(text, row));
    for (const char* image : RowImages)
        paths.push_back(Requires<Engine::Image>(image, row));
    // The panel it moves and the groups it shows sit above it.
    if (const Engine::Transform* mask = list.transform->Parent()) {
        if (const Engine::Transform* panel = mask->Parent()) {
            paths.push_back(Requires<Engine::CanvasGroup>("", panel->gameObject));
            paths.push_back(Requires<Engine::CanvasGroup>("RidersFilter", panel->gameObject));
        }
    }
    return paths;
}

void UIIngameRidersMenu::Awake() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    LookUp();
}

void UIIngameRidersMenu::OnDestroy() {
    // Just the registered component clears the handle; destroying one that lost the claim in Awake
    // leaves the live list reachable.
    if (instance.Get() == this)
        instance = {};
}

void UIIngameRidersMenu::Start() {
    LookUp();
    if (Engine::ScrollRect* scroll = scrollRect.Get()) {
        // The listeners hold a handle instead of `this`, so a drag event that arrives after the
        // list is gone finds nothing and does no harm.
        Engine::Handle<UIIngameRidersMenu> self = SelfAs<UIIngameRidersMenu>();
        scroll->onBeginDrag.AddListener([self](const Engine::PointerEventData&) {
            if (UIIngameRidersMenu* list = self.Get())
                list->draggingScroll = true;
        });
        scroll->onEndDrag.AddListener([self](const Engine::PointerEventData&) {
            if (UIIngameRidersMenu* list = self.Get()) {
                list->draggingScroll = false;
                // The moment of release holds automatic scrolling back twice: through IsDragging
                // and through the timer test in Update.
                list->lastStopDragging = Engine::Time::TimeSinceStart();
            }
        });
    }
}

void UIIngameRidersMenu::LookUp() {
    // Whichever of Awake, Start, AddPlayer, Update or UpdateUIItems comes first does the look-up.
    // It runs once, so a part that isn't in the hierarchy by then stays empty for the life of the
    // component.
    if (lookedUp)
        return;
    lookedUp = true;
    scrollRect = GetComponent<Engine::ScrollRect>();
    rectTransform = GetComponent<Engine::RectTransform>();
    uiList = GetComponent<UIList>();
    // A container set through the reflected field wins; the one of the UIList is the fallback.
    if (!containerItems)
        if (const UIList* list = uiList.Get())
            containerItems = list->container;
    container = containerItems;
    // The hierarchy matters here: the direct parent is the rectangle that Update moves, and the
    // grandparent carries the group that hides the whole panel as well as the filter buttons.
    if (Engine::Transform* parent = transform->Parent()) {
        ridersListRect = parent->gameObject->GetComponent<Engine::RectTransform>();
        if (Engine::Transform* panel = parent->Parent()) {
            ridersListCg = panel->gameObject->GetComponent<Engine::CanvasGroup>();
            ridersFilterCg = ChildPart<Engine::CanvasGroup>(*panel->gameObject, "RidersFilter");
        }
    }
}

void UIIngameRidersMenu::Update() {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    LookUp();
    // These objects may come up later than the list, so an empty handle is tried again on each
    // frame.
    if (!vendor)
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    if (!world)
        if (World* w = World::Instance())
            world = w->SelfAs<World>();
    if (!ui)
        if (GameUI* g = GameUI::Instance())
            ui = g->SelfAs<GameUI>();
    if (!igTips)
        if (const UIIngameMenu* menu = UIIngameMenu::Instance())
            igTips = menu->GetComponent<UITipManager>();
    const World* w = world.Get();
    // The member merely watches the session, so the list doesn't keep a finished ride alive. The
    // local shared pointer holds it for the length of this call, and a null session clears the
    // watch too.
    ride = w ? w->session : nullptr;
    watchedSession = ride;
    // The panel stays while the race has riders to list, even when the filter passes none of
    // them: its filter buttons are the only way to list them again.
    if (Engine::CanvasGroup* group = ridersListCg.Get())
        GameUI::ToggleCanvasGroup(*group, !rows.empty(), 0);
    if (!ride)
        return;
    // Offline the rows sit 55 units lower, while the filter buttons are shown; online those
    // buttons are hidden and the rows take the space.
    if (Engine::RectTransform* panel = ridersListRect.Get())
        panel->anchoredPosition = ride->online ? Engine::Vector2(0, 0) : Engine::Vector2(0, -55);
    if (Engine::CanvasGroup* filters = ridersFilterCg.Get())
        GameUI::ToggleCanvasGroup(*filters, !ride->online, 0);
    const double now = Engine::Time::TimeSinceStart();
    // The refresh comes before the scroll, so that when both timers run out in one frame the
    // scroll works on the new layout.
    if (now - lastItemsUpdate > RefreshSeconds) {
        UpdateUIItems();
        lastItemsUpdate = now;
    }
    // Both the last automatic scroll and the last release must lie far enough back. A drag still
    // under way is caught inside UpdateScroll, and the timer restarts even then, so the next try
    // waits a full interval.
    if (now - lastUpdateScroll > AutoScrollSeconds && now - lastStopDragging > AutoScrollSeconds) {
        UpdateScroll();
        lastUpdateScroll = now;
    }
}

void UIIngameRidersMenu::SetFilter(RidersMenuFilter value) {
    filter = value;
    // The rows are rebuilt before the list is moved, since the filter changes how many there are
    // and how tall the content is.
    UpdateUIItems();
    if (Engine::ScrollRect* scroll = scrollRect.Get()) {
        // Stopping first keeps leftover momentum from carrying the list away after the jump.
        // UpdateScroll then goes on to the active rider, unless a recent drag holds it back or
        // that rider has no row.
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(1);
    }
    UpdateScroll();
}

UIIngameRidersMenu::Row UIIngameRidersMenu::RowOf(const Engine::Handle<Player>& player) const {
    const auto found = rowsByPlayer.find(player.Get());
    // The map is keyed by address, and a new player can get the address of a destroyed one.
    // Comparing the stored handle as well keeps an old row from passing for the new player's.
    return found != rowsByPlayer.end() && found->second->player == player ? found->second : nullptr;
}

void UIIngameRidersMenu::AddPlayer(const Engine::Handle<Player>& player) {
    LookUp();
    if (!player)
        return;
    if (RowOf(player)) {
        Engine::Log::Warning("The riders list already has a row for {}", player->gameObject->name);
        return;
    }
    const UIList* list = uiList.Get();
    Engine::GameObject* rowTemplate = list ? list->listItemTemplate.Get() : nullptr;
    Engine::RectTransform* items = containerItems.Get();
    // Without its layout the list still keeps the riders' order; it only draws nothing.
    Engine::Handle<Engine::GameObject> made =
        rowTemplate != nullptr && items != nullptr
            ? gameObject->Owner().Scenes().Instantiate(*rowTemplate, items->transform)
            : Engine::Handle<Engine::GameObject>();
    if (made) {
        made->SetActive(true);
        made->transform.SetLocalPosition(Engine::Vector3::zero);
        made->transform.SetLocalRotation(Engine::Quaternion::identity);
    }
    // The row is created even without a screen object, and its part handles then stay empty. That
    // is why the drawing code tests each part before using it.
    auto row = std::make_shared<UIItemSimplex>();
    row->player = player;
    row->row = made;
    if (made)
        FindRowParts(*row, *made);
    rows.push_back(row);
    rowsByPlayer[player.Get()] = row;
    InitialDecorate(*row);
    // This sets `showing` and the new row's index, both of which the loop below reads.
    UpdateSimplexes();
    // Laid out alone: its place among the shown rows is counted here.
    position = 0;
    // With the new row at sorted index 5 and two hidden rows ahead of it, `position` ends at 3
    // while the sorted index passed on is 5. The other rows keep their places until the next full
    // refresh.
    for (std::size_t i = 0; i < uiItemsSimplexSorted.size(); ++i) {
        if (uiItemsSimplexSorted[i] == row) {
            UpdateUIItem(*row, static_cast<int>(i));
            break;
        }
        position += uiItemsSimplexSorted[i]->showing ? 1 : 0;
    }
}

// Besides the parts, this saves the template's text position, text colour and bar scale.
// UpdateUIItem works from these saved values, so they must be read before the row is first drawn.
void UIIngameRidersMenu::FindRowParts(UIItemSimplex& row, Engine::GameObject& made) {
    row.rectTransform = made.GetComponent<Engine::RectTransform>();
    if (Engine::RectTransform* rt = row.rectTransform.Get())
        rt->anchoredPosition = {0, 0};
    row.canvasGroup = made.GetComponent<Engine::CanvasGroup>();
    row.backgroundImage = made.GetComponent<Engine::Image>();
    row.positionImage = ChildPart<Engine::Image>(made, "Position");
    row.positionRt = ChildPart<Engine::RectTransform>(made, "Position");
    row.positionCg = ChildPart<Engine::CanvasGroup>(made, "Position");
    row.positionNumberText = ChildPart<Engine::Text>(made, "Position/Number");
    // The race offset is added to this saved position on each refresh; adding it to the current
    // position would move the number further every time.
    if (const Engine::RectTransform* number =
            ChildPart<Engine::RectTransform>(made, "Position/Number").Get())
        row.positionNumberPos = number->anchoredPosition;
    row.crownImage = ChildPart<Engine::Image>(made, "Crown");
    row.wpkgText = ChildPart<Engine::Text>(made, "WPKG");
    if (const Engine::Text* wpkg = row.wpkgText.Get())
        row.wpkgColor = wpkg->color;
    row.gapText = ChildPart<Engine::Text>(made, "Gap");
    row.signalBar = ChildPart<UISignalBar>(made, "Ping");
    row.signalBarCg = ChildPart<Engine::CanvasGroup>(made, "Ping");
    row.signalBarRt = ChildPart<Engine::RectTransform>(made, "Ping");
    if (const Engine::RectTransform* bar = row.signalBarRt.Get())
        row.signalBarRtScale = bar->transform->LocalScale();
}

void UIIngameRidersMenu::RemovePlayer(const Engine::Handle<Player>& player) {
    // The map is searched by the player's address, so the handle must still resolve to the player
    // when this is called. The local copy of the row keeps it alive while both containers let go
    // of it.
    const Row row = RowOf(player);
    if (!row)
        return;
    rowsByPlayer.erase(player.Get());
    rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
    if (Engine::GameObject* object = row->row.Get())
        UIList::Discard(*object);
    // The published order drops the rider now, whole and in the same order, so that no
    // reader of the list meets a rider who has left the race.
    std::vector<Row> order;
    for (const Row& r : uiItemsSimplexSorted)
        if (r != row)
            order.push_back(r);
    Publish(std::move(order));
}

// Discards the screen objects this list made, one by one, and publishes an empty order so that
// readers don't keep seeing the last ride's riders.
void UIIngameRidersMenu::ResetPlayers() {
    for (const Row& row : rows)
        if (Engine::GameObject* object = row->row.Get())
            UIList::Discard(*object);
    rows.clear();
    rowsByPlayer.clear();
    Publish({});
}

// Does the same bookkeeping as ResetPlayers but leaves the screen objects to UIList::Clear instead
// of discarding them row by row.
void UIIngameRidersMenu::Reset() {
    rows.clear();
    rowsByPlayer.clear();
    if (UIList* list = uiList.Get())
        list->Clear();
    Publish({});
}

// Builds all views from one order before replacing any, so the shown rows and the player list
// agree with it. The `showing` flags must be up to date beforehand, as they are copied into the
// shown list here.
void UIIngameRidersMenu::Publish(std::vector<Row> order) {
    std::vector<Row> showing;
    auto players = std::make_shared<PlayerList>();
    for (const Row& row : order) {
        if (row->showing)
            showing.push_back(row);
        players->push_back(row->player);
    }
    uiItemsSimplexSorted = std::move(order);
    uiItemsSimplexSortedShowingOnly = std::move(showing);
    // The list is const once stored and is swapped in one atomic step, so a reader on another
    // thread has either the whole old order or the whole new one. Such a reader has to load the
    // pointer atomically too.
    std::atomic_store(&sorted, std::shared_ptr<const PlayerList>(std::move(players)));
}

// Decides whether a row shows, from the watched session and `careerTeam`; UpdateSimplexes sets the
// latter first. A rider without a controller, or a list without a session, fails.
bool UIIngameRidersMenu::Passes(const UIItemSimplex& row) const {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    const Player* player = row.player.Get();
    const RiderController* controller = player ? player->riderController.Get() : nullptr;
    if (controller == nullptr || !ride)
        return false;
    const Player* own = ride->myPlayer.Get();
    const RiderController* ownController = own ? own->riderController.Get() : nullptr;
    // Online, a rider shows when on the own rider's spline and with the same RouteNormal. The team
    // filter plays no part here, in line with its buttons being hidden online.
    if (ride->online) {
        if (ownController == nullptr)
            return false;
        // Matching on either the closest or the current spline is enough. The null tests stop two
        // riders who both lack a spline from counting as being on the same one.
        const bool sameSpline = (controller->closestSpline &&
                                 controller->closestSpline == ownController->closestSpline) ||
                                (controller->CurrentSpline() &&
                                 controller->CurrentSpline() == ownController->CurrentSpline());
        return sameSpline && controller->RouteNormal == ownController->RouteNormal;
    }
    if (!controller->CurrentSpline() || controller->CurrentSpline() != ride->spline)
        return false;
    // With a team car there is no direction test. Otherwise both riders must have a follower going
    // the same way, or both must have none; one with and one without don't match.
    if (!ride->PlayingAsTeamCar()) {
        const Engine::SplineFollower* mouse = controller->MouseController();
        const Engine::SplineFollower* ownMouse =
            ownController ? ownController->MouseController() : nullptr;
        if ((mouse == nullptr) != (ownMouse == nullptr) ||
            (mouse != nullptr && mouse->direction != ownMouse->direction))
            return false;
    }
    return filter != RidersMenuFilter::Team || OfCareerTeam(*player, careerTeam);
}

void UIIngameRidersMenu::UpdateSimplexes() {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    // Read once per pass, because Passes and the background colour in UpdateUIItem both compare
    // riders with it.
    careerTeam = Kelm::Session::CareerTeamId();
    // The sort keys are copied out before sorting, so the comparison works on fixed values and
    // doesn't walk through player, controller and follower each time.
    struct Keyed {
        Row row;
        float key = 0;
        bool forward = false;
        int place = 0;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    const bool onlineRace = ride && ride->online && ride->type == Kelm::SessionType::Racing;
    for (const Row& row : rows) {
        row->showing = Passes(*row);
        Keyed k{row};
        const Player* player = row->player.Get();
        const RiderController* controller = player ? player->riderController.Get() : nullptr;
        const Engine::SplineFollower* mouse = controller ? controller->MouseController() : nullptr;
        k.forward = mouse != nullptr && mouse->direction == Engine::MovementDirection::Forward;
        // The key depends on the ride: the online position in an online race, the nearest control
        // point on other online rides, and the follower's own place on the spline offline. A
        // missing part leaves the key at 0.
        if (onlineRace) {
            const Kelm::OnlinePlayer* online = player ? OnlineOf(*player) : nullptr;
            k.place = online ? online->position : 0;
        } else if (ride && ride->online) {
            k.key = controller && controller->closestCp ? controller->closestCp->TF() : 0.0f;
        } else {
            k.key = mouse ? mouse->TF() : 0.0f;
        }
        keyed.push_back(std::move(k));
    }
    // Stable: riders level on the road keep the order in which they joined the list.
    std::stable_sort(keyed.begin(), keyed.end(), [onlineRace](const Keyed& a, const Keyed& b) {
        if (onlineRace)
            return a.place < b.place;
        return Before(a.key, a.forward, b.key, b.forward);
    });
    std::vector<Row> order;
    order.reserve(keyed.size());
    for (Keyed& k : keyed)
        order.push_back(std::move(k.row));
    Publish(std::move(order));
}

void UIIngameRidersMenu::UpdateUIItems() {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    LookUp();
    // SetFilter and SelectPlayer call this outside Update, so the session is taken from the world
    // again. Without a world the watched session stays in use.
    if (const World* w = world ? world.Get() : World::Instance())
        ride = w->session;
    watchedSession = ride;
    const GameUI* g = ui.Get();
    const Engine::RectTransform* uiRect =
        g ? g->GetComponent<Engine::RectTransform>().Get() : nullptr;
    // Without the interface's rectangle a height of 1080 stands in, so the list still gets a
    // limit.
    const float screenHeight = uiRect ? uiRect->Height() : 1080.0f;
    position = 0;
    UpdateSimplexes();
    for (std::size_t i = 0; i < uiItemsSimplexSorted.size(); ++i)
        UpdateUIItem(*uiItemsSimplexSorted[i], static_cast<int>(i));
    float content = 0;
    // Rows count by their alpha, which the loop above has just switched, so this sum has to come
    // after it.
    for (const Row& row : rows) {
        const Engine::CanvasGroup* group = row->canvasGroup.Get();
        const Engine::RectTransform* rt = row->rectTransform.Get();
        if (group != nullptr && rt != nullptr && group->alpha >= 1)
            content += rt->Height();
    }
    if (Engine::RectTransform* own = rectTransform.Get()) {
        const Engine::Transform* parent = transform->Parent();
        // The parent's scale is divided out: ten rows of 40 under a scale of 0.8 give 400 / 0.8 =
        // 500, before the cap. A zero scale uses the content height as it is. The cap must not be
        // negative, since clamp needs its upper bound at or above the lower one.
        const float scale = parent ? parent->LocalScale().x : 1.0f;
        own->sizeDelta.y = std::clamp(scale != 0 ? content / scale : content, 0.0f,
                                      screenHeight * screenHeightDelta);
    }
    // The container keeps the full content height while the list itself is capped; the difference
    // is what can be scrolled.
    if (Engine::RectTransform* items = container.Get())
        items->sizeDelta.y = content;
}

// Zero gets a plus as well, so the leader's gap has the same form as the others. The trailing
// tilde marks a gap worked out from distance and speed.
std::string UIIngameRidersMenu::GapText(float gap, bool estimated) {
    std::string text = gap >= 0 ? "+" : "";
    text += Vendor::GetHashedTimeStringSmall(gap, false);
    if (estimated)
        text += "~";
    return text;
}

// Returns the gap text and may also raise `shownPosition`, so the caller must write the place
// number after this call. A question mark stands for a gap that can't be worked out.
std::string UIIngameRidersMenu::RowGap(const UIItemSimplex& row, int& shownPosition) const {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    const Player* player = row.player.Get();
    const RiderController* controller = player ? player->riderController.Get() : nullptr;
    if (controller == nullptr || !ride)
        return "?";
    const bool racing = ride->type == Kelm::SessionType::Racing;
    if (racing || ride->PlayingAsTeamCar()) {
        // The place on the road is saved before finished riders are added to it. With three
        // results in, the first rider still racing goes from 1 to 4 on screen, but `rank` stays 1
        // and the gap reads as zero.
        const int rank = shownPosition;
        if (!ride->online && ride->discipline == Kelm::Discipline::Road) {
            const RiderAI* ai = player->riderAI.Get();
            if (ai == nullptr || !ai->finished)
                shownPosition += static_cast<int>(ride->results.size());
        }
        float gap = 0;
        bool estimated = false;
        // A time check taken on the road is preferred. The estimate below is used without one and
        // is marked as such.
        if (controller->TimecheckFromFrontAvailable()) {
            gap = controller->_timeFromFront;
        } else {
            // The front rider is the first in the published order, even if the filter hides that
            // row, so gaps don't change with the filter.
            const Player* front =
                uiItemsSimplexSorted.empty() ? nullptr : uiItemsSimplexSorted.front()->player.Get();
            const RiderController* frontController = front ? front->riderController.Get() : nullptr;
            if (frontController == nullptr)
                return "?";
            // A rider with 500 left behind a front rider with 300 left has a difference of 200,
            // hence a positive gap, turned into time at the rider's own average speed.
            gap = SpeedDistanceTime::CalculateTimeSeconds(
                controller->_distanceFromFinish - frontController->_distanceFromFinish,
                controller->avgSpeedKmph / World::SpeedMult);
            estimated = true;
        }
        if (!std::isfinite(gap))
            return "?";
        // A rider measured as ahead of the front, or placed first, shows zero instead of a
        // negative gap.
        if (gap < 0 || rank == 1)
            return GapText(0, false);
        return GapText(gap, estimated);
    }
    // A training ride: ahead of or behind the own rider along the own rider's spline.
    const Player* own = ride->myPlayer.Get();
    const RiderController* ownController = own ? own->riderController.Get() : nullptr;
    const GameSpline* spline = ownController ? ownController->closestSpline.Get() : nullptr;
    if (spline == nullptr || !ownController->closestCp || !controller->closestCp)
        return "?";
    const float dOwn = spline->GetSpline().TFToDistance(ownController->closestCp->TF());
    const float dRow = spline->GetSpline().TFToDistance(controller->closestCp->TF());
    // The sign follows the riding direction: with the own rider at 1000, a rider at 1200 gives
    // -200 when RouteNormal is positive, and one at 800 gives -200 when it isn't. Negative
    // therefore means ahead, and the own rider's speed sets the time.
    const float difference = controller->RouteNormal > 0 ? dOwn - dRow : dRow - dOwn;
    const float gap = SpeedDistanceTime::CalculateTimeSeconds(
        difference, ownController->avgSpeedKmph / World::SpeedMult);
    return std::isfinite(gap) ? GapText(gap, true) : "?";
}

void UIIngameRidersMenu::UpdateUIItem(UIItemSimplex& row, int sortedIndex) {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    Engine::CanvasGroup* group = row.canvasGroup.Get();
    if (group != nullptr)
        GameUI::ToggleCanvasGroup(*group, row.showing, 0);
    // A hidden row returns before the counter grows, so it leaves no hole in the layout.
    if (!row.showing)
        return;
    const Player* player = row.player.Get();
    const RiderController* controller = player ? player->riderController.Get() : nullptr;
    if (player == nullptr || !ride)
        return;
    const bool racing = ride->type == Kelm::SessionType::Racing;
    const bool offlineRace = racing && !ride->online;
    // Shown rows are laid out in order, so the running counter is the row's place among them.
    int shownPosition = (offlineRace ? sortedIndex : position) + 1;
    const Kelm::OnlinePlayer* online = OnlineOf(*player);
    // An online position of 1 or more replaces the counted place; anything lower leaves it alone.
    if (ride->online && online != nullptr && online->position >= 1)
        shownPosition = online->position;
    const float wpkg = std::max(controller ? controller->DisplayWpkg() : 0.0f, 0.0f);
    const std::string gap = RowGap(row, shownPosition);
    if (Engine::Text* number = row.positionNumberText.Get())
        number->SetText(std::to_string(shownPosition));
    const bool own = row.player == ride->myPlayer;
    if (Engine::Image* image = row.positionImage.Get())
        image->color = Engine::Color(0, 0, own ? 1.0f : 0.0f, position % 2 == 1 ? 0.5f : 0.25f);
    if (Engine::CanvasGroup* pos = row.positionCg.Get())
        GameUI::ToggleCanvasGroup(*pos, racing, 0);
    // The captain's crown is limited to local riders; a remote rider doesn't get it whatever the
    // role.
    if (Engine::Image* crown = row.crownImage.Get())
        crown->SetEnabled(!player->IsRemote && player->rider &&
                          player->rider->role == Kelm::TeamRole::RoadCaptain);
    if (Engine::Text* text = row.wpkgText.Get()) {
        text->SetText(Engine::NumberFormat::Format(wpkg, "0.0") + " w/kg");
        // The saved template colour has to be put back, as the same row can drop below the red
        // limit again.
        text->color = wpkg >= RedWpkg ? Engine::Color(1, 0, 0, 1) : row.wpkgColor;
    }
    if (Engine::Text* text = row.gapText.Get())
        text->SetText(gap);
    const bool remote = player->IsRemote;
    if (Engine::CanvasGroup* ping = row.signalBarCg.Get())
        GameUI::ToggleCanvasGroup(*ping, remote, 0);
    if (remote) {
        if (Engine::RectTransform* bar = row.signalBarRt.Get()) {
            // In a race the place number shares this spot, so the bar moves down and shrinks a
            // little while the number moves up by 10.
            bar->anchoredPosition.y = racing ? -24.0f : 0.0f;
            bar->transform->SetLocalScale(row.signalBarRtScale * (racing ? 0.95f : 1.0f));
        }
        if (Engine::Text* number = row.positionNumberText.Get())
            if (Engine::RectTransform* rt = number->GetComponent<Engine::RectTransform>().Get())
                rt->anchoredPosition.y = row.positionNumberPos.y + (racing ? 10.0f : 0.0f);
        // A ping of 0.15 gives 1 - 0.15 / 0.3 = 0.5, and 0.3 or more gives zero or less. A rider
        // without online data counts as ping 0 and gets the full value.
        if (UISignalBar* bar = row.signalBar.Get())
            bar->delta = 1.0f - (online ? online->ping : 0.0f) / 0.3f;
    }
    if (Engine::Image* background = row.backgroundImage.Get()) {
        const float l = (position % 2 == 0 ? 35.0f : 55.0f) / 255.0f;
        const Vendor* store = vendor.Get();
        const auto& me = store ? store->myOnlinePlayer : nullptr;
        Engine::Color colour(l, l, l, 145.0f / 255.0f);
        // The colour is settled in rising priority: grey stripes, then friend, then career team,
        // then own rider, then active rider. An own rider who is also active is therefore blue,
        // not black.
        if (OfCareerTeam(*player, careerTeam)) {
            colour = Engine::Color(0, l, 0, 185.0f / 255.0f);
        } else if (ride->online && online != nullptr && me != nullptr &&
                   std::find(me->friends.begin(), me->friends.end(), online->id) !=
                       me->friends.end()) {
            // `store` needs no test of its own here, because `me` can be set just when the store
            // exists.
            const Engine::Color f = store->friendColor;
            colour = Engine::Color(f.r, f.g, f.b, position % 2 == 0 ? 0.1f : 0.15f);
        }
        if (row.player == ride->ActivePlayer())
            colour = Engine::Color(0, 0, 1, 145.0f / 255.0f);
        else if (own)
            colour = Engine::Color(0, 0, 0, 1);
        background->color = colour;
    }
    // The fourth shown row has position 3, so with a height of 40 it sits at -120.
    if (Engine::RectTransform* rt = row.rectTransform.Get())
        rt->anchoredPosition = {0, -static_cast<float>(position) * rt->Height()};
    ++position;
}

// Fills in what UpdateUIItem doesn't refresh: flag, name, jerseys, rank and category keep the
// state they had when the rider was added. It must run once per row, since a second run would add
// a second tap listener.
void UIIngameRidersMenu::InitialDecorate(UIItemSimplex& row) {
    const Player* player = row.player.Get();
    Engine::GameObject* object = row.row.Get();
    if (player == nullptr || object == nullptr || !player->rider)
        return;
    const Kelm::Rider& rider = *player->rider;
    if (Engine::Image* flag = ChildPart<Engine::Image>(*object, "Flag").Get())
        GameUI::UpdateFlag(*flag, rider.country());
    const Kelm::OnlinePlayer* online = OnlineOf(*player);
    std::string name;
    if (online != nullptr && !online->clantag.empty())
        name = "[" + online->clantag + "] ";
    name += rider.FullNameNaturalCapped();
    // Names come from players and servers: shown exactly as written.
    if (Engine::Text* text = ChildPart<Engine::Text>(*object, "Name").Get())
        text->SetPlainText(name);
    const World* w = world ? world.Get() : World::Instance();
    const std::string id = rider.id;
    // Jersey holders are matched by rider id, so a separate Rider object for the same person still
    // counts.
    LeaderJerseys::Of(w ? w->session.get() : nullptr)
        .Apply(*object, "", [&id](const Kelm::Rider& leader) { return leader.id == id; });
    Engine::Image* rank = ChildPart<Engine::Image>(*object, "Rank").Get();
    Engine::Image* category = ChildPart<Engine::Image>(*object, "Cat").Get();
    // Rank and category come from online data, so riders without it have the template's two images
    // switched off.
    if (online != nullptr) {
        if (rank != nullptr) {
            rank->SetEnabled(true);
            GameUI::UpdateRankBadge(*rank, online->Rank(), 128);
        }
        if (category != nullptr) {
            category->SetEnabled(true);
            GameUI::UpdateCategoryIcon(*category, online->CategoryLetter());
        }
    } else {
        if (rank != nullptr)
            rank->SetEnabled(false);
        if (category != nullptr)
            category->SetEnabled(false);
    }
    if (Engine::Button* button = object->GetComponent<Engine::Button>().Get()) {
        Engine::Handle<UIIngameRidersMenu> self = SelfAs<UIIngameRidersMenu>();
        // The listener copies the player handle and not the row, so a tap doesn't depend on the
        // row's bookkeeping still being there.
        Engine::Handle<Player> tapped = row.player;
        button->onClick.AddListener([self, tapped] {
            if (UIIngameRidersMenu* list = self.Get())
                list->SelectPlayer(tapped);
        });
    }
}

// A release time of zero means there is no drag to wait for: either none has ended yet or
// SelectPlayer has cleared it.
bool UIIngameRidersMenu::IsDragging() const {
    return draggingScroll || (lastStopDragging > 0 &&
                              Engine::Time::TimeSinceStart() - lastStopDragging < DragHoldSeconds);
}

void UIIngameRidersMenu::UpdateScroll() {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    if (!ride || !ride->ActivePlayer() || IsDragging())
        return;
    const Row row = RowOf(ride->ActivePlayer());
    UIList* list = uiList.Get();
    if (row && list != nullptr)
        if (Engine::GameObject* object = row->row.Get())
            list->ScrollTo(*object);
}

void UIIngameRidersMenu::SelectPlayer(const Engine::Handle<Player>& player) {
    std::shared_ptr<Kelm::Session> ride = watchedSession.lock();
    if (UITipManager* tips = igTips.Get())
        tips->CheckTips(1);
    const World* w = world ? world.Get() : World::Instance();
    ride = w ? w->session : nullptr;
    watchedSession = ride;
    if (!ride)
        return;
    // Tapping the rider who is already active clears the selection and leaves the camera as it is.
    if (player == ride->ActivePlayer()) {
        ride->SetActivePlayer({});
    } else {
        CameraManager* cameras = CameraManager::Instance();
        const Engine::Camera* active = cameras ? cameras->activeCamera.Get() : nullptr;
        const std::string name = active ? active->gameObject->name : std::string();
        // A camera with "Heli" in its name is kept and simply gets the new active rider. From any
        // other, or with none active, the view goes to the main camera and TV mode ends.
        if (cameras != nullptr && name.find("Heli") == std::string::npos) {
            cameras->TVMode = false;
            cameras->SetCamera(cameras->FindCamera("Main Camera"), false, true);
        }
        ride->SetActivePlayer(player);
    }
    UpdateUIItems();
    // Clearing the release time lifts the hold after a drag, so the scroll below isn't refused.
    // Clearing the scroll time also lets Update scroll again without waiting out its interval.
    lastStopDragging = 0;
    lastUpdateScroll = 0;
    UpdateScroll();
    StartRoutine(ForceScroll());
}

// Scrolls again 0.1 and 0.3 seconds after the tap, so that layout changes in the frames after it
// are followed. Both calls go through UpdateScroll, so a new drag in between still wins.
Engine::Routine UIIngameRidersMenu::ForceScroll() {
    co_await Engine::WaitForSeconds{0.1f};
    UpdateScroll();
    co_await Engine::WaitForSeconds{0.2f};
    UpdateScroll();
}
