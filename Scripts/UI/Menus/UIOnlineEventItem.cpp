/*
 * Shows one online event as a row and sends the player's enter and join requests for it. Giving
 * the row an event copies it, hooks the buttons and draws; after that each Update redraws from the
 * copy and from the entered ids held by the server client utility. The taps only send requests and
 * change nothing in the row themselves, so a new state appears when those ids change. Until an
 * event is set, redraws and requests do nothing.
 */
#include "Scripts/UI/Menus/UIOnlineEventItem.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "engine/Services/NumberFormat.h"

void UIOnlineEventItem::SetOnlineEvent(const Kelm::OnlineEvent& event) {
    // The row keeps its own copy, so later changes to the caller's event do not reach it until
    // this is called again.
    onlineEvent = std::make_shared<Kelm::OnlineEvent>(event);
    lastEntered.reset();
    lastJoinAvail.reset();
    // Hooking comes before the redraw, which needs the join button's handle to show or hide it.
    HookButtons();
    Refresh();
}

void UIOnlineEventItem::Start() {
    HookButtons();
}

void UIOnlineEventItem::Update() {
    Refresh();
}

const Kelm::OnlinePlayer* UIOnlineEventItem::MyOnlinePlayer() const {
    const Vendor* store = Vendor::Instance();
    return store != nullptr ? store->myOnlinePlayer.get() : nullptr;
}

// Reads the hub's list of entered ids, not the event's own entrants; Entries reconciles the two.
// Without a hub or an event the answer is no.
bool UIOnlineEventItem::entered() const {
    const GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (hub == nullptr || !onlineEvent)
        return false;
    const std::vector<int>& ids = hub->enteredEventIds;
    return std::find(ids.begin(), ids.end(), onlineEvent->id) != ids.end();
}

bool UIOnlineEventItem::joinAvail() const {
    return onlineEvent && onlineEvent->JoinAvailable();
}

std::vector<int> UIOnlineEventItem::Entries() const {
    if (!onlineEvent)
        return {};
    std::vector<int> entries = onlineEvent->entries;
    const Kelm::OnlinePlayer* own = MyOnlinePlayer();
    if (own == nullptr)
        return entries;
    // The own id is added only when absent and erased only when present, so it never counts twice.
    // With entrants 4 and 9 and own id 7, entering gives three; once the event itself lists 7, the
    // count is still three. Without a known player the list is returned unchanged.
    const bool listed = std::find(entries.begin(), entries.end(), own->id) != entries.end();
    if (entered() && !listed)
        entries.push_back(own->id);
    else if (!entered() && listed)
        std::erase(entries, own->id);
    return entries;
}

void UIOnlineEventItem::HookButtons() {
    const Engine::Handle<UIOnlineEventItem> self = SelfAs<UIOnlineEventItem>();
    const auto hook = [&](const char* path, Engine::Handle<Engine::Button>& button,
                          void (UIOnlineEventItem::*tap)()) {
        if (auto* found = ScreenChildren::Get<Engine::Button>(*gameObject, path))
            button = found->SelfAs<Engine::Button>();
        if (Engine::Button* b = button.Get()) {
            // Both SetOnlineEvent and Start hook the buttons. Clearing first keeps one tap from
            // sending its request twice, but it also drops listeners added elsewhere.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([self, tap] {
                if (UIOnlineEventItem* row = self.Get())
                    (row->*tap)();
            });
        }
    };
    hook(EnterButtonPath, buttonEnter, &UIOnlineEventItem::EnterTap);
    hook(JoinButtonPath, buttonJoin, &UIOnlineEventItem::JoinTap);
}

void UIOnlineEventItem::EnterTap() {
    if (GameUI* global = GameUI::Instance())
        global->Click();
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (hub != nullptr && onlineEvent)
        hub->SendEnterOnlineEvent(*onlineEvent);
}

void UIOnlineEventItem::JoinTap() {
    GameUI* global = GameUI::Instance();
    if (global != nullptr)
        global->Click();
    const RemoteAssetManager* assets = RemoteAssetManager::Instance();
    // Joining stops with a notice while content is not ready to play; entering has no such check.
    if (assets != nullptr && !assets->ReadyToPlay()) {
        if (global != nullptr)
            global->Notice(NoContentNotice);
        return;
    }
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (hub != nullptr && onlineEvent)
        hub->SendJoinOnlineEvent(*onlineEvent);
}

void UIOnlineEventItem::Refresh() {
    if (!onlineEvent)
        return;
    const Engine::GameObject& row = *gameObject;
    const std::size_t count = Entries().size();
    ScreenChildren::SetText(
        row, EntrantsPath,
        Engine::NumberFormat::Format(count, "N0") + " entrant" + (count == 1 ? "" : "s"));
    const bool isEntered = entered();
    const bool canJoin = joinAvail();
    // The join window opens two hours before the start.
    const double toWindow =
        onlineEvent->TimeFromNow().TotalSeconds() - Kelm::OnlineEvent::JoinWindowMinutes * 60.0;
    ScreenChildren::SetText(
        row, EnteredLabelPath,
        "You have entered this event\nJoin opens in " +
            Vendor::GetNaturalTimeString(static_cast<float>(std::max(0.0, std::floor(toWindow)))));
    ScreenChildren::SetText(row, "ButtonEnter/Label", isEntered ? "Entered" : "Enter");
    if (auto* tick = ScreenChildren::Get<Engine::Image>(row, "ButtonEnter/Tick"))
        tick->SetEnabled(isEntered);
    // An entered player sees either the join button or the countdown label, never both; a player
    // who has not entered sees neither.
    if (Engine::Button* join = buttonJoin.Get())
        join->gameObject->SetActive(isEntered && canJoin);
    ScreenChildren::SetActive(row, EnteredLabelPath, isEntered && !canJoin);
    lastEntered = isEntered;
    lastJoinAvail = canJoin;
}

TAVRIN_REGISTER_COMPONENT(UIOnlineEventItem);
