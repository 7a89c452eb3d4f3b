/*
 * Fills the online home screen from the stored online player and event list, and handles its
 * buttons. A showing resolves the cached handles, then writes every panel from the profile that
 * Vendor holds; the profile is read afresh each time and not cached here. Events reach the list by
 * two ways, a showing and the hub's "OnlineEventsList" listener, and both end in BuildEventsList,
 * which decorates one row per event. Update keeps the news current and feeds the trainer's cadence
 * to the preview rider that UpdatePreview made. Widgets are found by path and tested before use,
 * so an absent one is passed over.
 */
#include "Scripts/UI/Menus/UIDashboardMultiplayer.h"

#include <algorithm>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/RiderAnimation.h"
#include "Scripts/Presentation/SimpleCamera.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIFreeRideButton.h"
#include "Scripts/UI/Menus/UIFreeRideMenu.h"
#include "Scripts/UI/Menus/UIMultiplayerEditMenu.h"
#include "Scripts/UI/Menus/UIOnlineEventItem.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/ServerText.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIMatchWidth.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

namespace {

// Each name is the child object's name under "Categories". DecorateRow skips the first three
// characters to get the category letter, so a new entry must keep a three-character prefix: "CatP"
// gives "P".
const char* const CategoryBoxes[] = {"CatP", "CatA", "CatB", "CatC", "CatD"};

}  // namespace

// Only the studio template is registered as a field; the handles to the list, the notice and the
// news text are found at run time by LookUp. The strings are the names the handlers are bound
// under, so renaming one means changing whatever refers to it as well.
void UIDashboardMultiplayer::Reflect(Engine::TypeBuilder<UIDashboardMultiplayer>& t) {
    t.Field("miniStudioTemplate", &UIDashboardMultiplayer::miniStudioTemplate)
        .Message("OnShowMenuDashboardMultiplayer",
                 &UIDashboardMultiplayer::OnShowMenuDashboardMultiplayer)
        .Message("LeaveMultiplayerTap", &UIDashboardMultiplayer::LeaveMultiplayerTap)
        .Message("EditPlayerTap", &UIDashboardMultiplayer::EditPlayerTap)
        .Message("FreePlayTap", &UIDashboardMultiplayer::FreePlayTap);
}

// The list mirrors the paths the update methods look up, so a path changed in one place must be
// changed in the other. Those methods skip a missing widget silently, which makes this list the
// place where its absence can be noticed.
std::vector<ScreenPath> UIDashboardMultiplayer::RequiredPaths(const UIDashboardMultiplayer&) {
    const std::string bar = RankingBarPath;
    const std::string medals = AchievementsPath;
    std::vector<ScreenPath> paths{
        Requires<UIList>(EventsListPath),
        Requires<Engine::CanvasGroup>(NoEventsPath),
        Requires<Engine::Image>(FlagPath),
        Requires<Engine::RectTransform>(bar + "/Fill"),
        Requires<Engine::RectTransform>(bar + "/BG"),
        Requires<Engine::Image>(bar + "/Rank"),
        Requires<ModelRenderTexture>(RiderImagePath),
        Requires<Engine::Image>(CategoryIconPath),
        Requires<UIFreeRideButton>(FreeRideButtonPath),
        ScreenPath{MiniStudioName},
    };
    // The parent paths are std::string so that the + joins text; two plain character pointers
    // could not be added.
    for (const std::string& text :
         {std::string(NewsPath), std::string(RiderNamePath), bar + "/XP", bar + "/XPProgress",
          medals + "/BronzeMedals/Count", medals + "/SilverMedals/Count",
          medals + "/GoldMedals/Count", std::string(KredosPath)})
        paths.push_back(Requires<Engine::Text>(text));
    // The free-ride path appears a second time here because the object needs both components: the
    // UIFreeRideButton required above and an Engine::Button.
    for (const char* button : {"Panel/ButtonLeave", "Panel/ButtonEditPlayer", FreeRideButtonPath})
        paths.push_back(Requires<Engine::Button>(button));
    return paths;
}

void UIDashboardMultiplayer::Awake() {
    LookUp();
    const Engine::Handle<UIDashboardMultiplayer> self = SelfAs<UIDashboardMultiplayer>();
    // The listener holds a handle instead of this, because the hub may call it after the screen is
    // gone; Get then yields null and the call does nothing. Without a hub at this moment no
    // listener is set, and the list is refreshed only by a showing.
    if (GameServerClientUtility* hub = GameServerClientUtility::Instance())
        hub->SetEventListener("OnlineEventsList", [self] {
            if (UIDashboardMultiplayer* screen = self.Get())
                screen->BuildEventsList();
        });
}

// Can be called any number of times: the three widget handles are searched for only while they are
// empty, so a widget missing at Awake is tried again at the next showing, list build or tap that
// calls this.
void UIDashboardMultiplayer::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    const Engine::GameObject& root = *gameObject;
    if (!uiEventsList)
        if (auto* list = ScreenChildren::Get<UIList>(root, EventsListPath))
            uiEventsList = list->SelfAs<UIList>();
    if (!noEventsCg)
        if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, NoEventsPath))
            noEventsCg = group->SelfAs<Engine::CanvasGroup>();
    if (!newsText)
        if (auto* text = ScreenChildren::Get<Engine::Text>(root, NewsPath))
            newsText = text->SelfAs<Engine::Text>();
}

void UIDashboardMultiplayer::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// Asks Vendor's instance directly, so it works whether or not LookUp has filled the vendor handle.
// The store keeps ownership of the result; callers fetch it anew each time and must allow for
// null.
const Kelm::OnlinePlayer* UIDashboardMultiplayer::onlinePlayer() const {
    const Vendor* store = Vendor::Instance();
    return store != nullptr ? store->myOnlinePlayer.get() : nullptr;
}

// --- Showing ---------------------------------------------------------------------------

void UIDashboardMultiplayer::OnShowMenuDashboardMultiplayer() {
    // Has to come first: UpdateNews reads the cached news text, and BuildEventsList reads the
    // vendor and list handles.
    LookUp();
    UpdateFlag();
    UpdateName();
    UpdateRankBar();
    UpdateMedals();
    UpdateKredos();
    UpdatePreview();
    UpdateCategoryIcon();
    BuildEventsList();
    UpdateNews();
    if (auto* button = ScreenChildren::Get<UIFreeRideButton>(*gameObject, FreeRideButtonPath))
        button->UpdateFromHub();
}

void UIDashboardMultiplayer::Update() {
    // Stands ahead of the early return below, so the news is refreshed even with no preview rider
    // or no Bluetooth manager.
    UpdateNews();
    Player* player = studioPlayer.Get();
    if (player == nullptr || Vendor::Bluetooth == nullptr)
        return;
    const BracBluetoothComponent* link = Vendor::Bluetooth->Component.Get();
    // The cadence is copied on each Update while both the controller and the link exist. If the
    // link goes away, nothing is written and the controller keeps the last value.
    if (auto controller = player->GetComponent<RiderController>(); controller && link)
        controller->cadence = static_cast<float>(link->Readings.Cadence);
}

void UIDashboardMultiplayer::UpdateFlag() {
    const Kelm::OnlinePlayer* profile = onlinePlayer();
    auto* flag = ScreenChildren::Get<Engine::Image>(*gameObject, FlagPath);
    // A profile may exist without a rider, so both are tested. When either is missing the flag
    // keeps the picture it had, unlike the name, which is blanked.
    if (profile != nullptr && profile->rider && flag != nullptr)
        GameUI::UpdateFlag(*flag, profile->rider->country());
}

void UIDashboardMultiplayer::UpdateName() {
    const Kelm::OnlinePlayer* profile = onlinePlayer();
    const std::string name =
        profile != nullptr && profile->rider ? profile->rider->FullNameNaturalCapped() : "";
    ScreenChildren::SetText(*gameObject, RiderNamePath,
                            ServerText::Capped(name, ServerText::NameLength));
}

// Works out the badge rank, the texts and the fill from the XP alone, without touching a widget.
// Suppose the current rank starts at 1000 XP and the next at 1500: with 1200 XP, remaining is 300,
// the progress text counts 300 to the next rank, and the share still missing is 300 / 500 = 0.6,
// which goes through Rcoeff and is clamped to 0..1.
UIDashboardMultiplayer::RankBar UIDashboardMultiplayer::RankBarFor(int xp) {
    // A throwaway player carries the XP so that the rank comes from OnlinePlayer's own rule and is
    // not worked out a second time here.
    Kelm::OnlinePlayer probe;
    probe.xp = xp;
    RankBar bar;
    bar.rank = probe.Rank();
    const int current = Kelm::OnlinePlayer::XPRequiredForRank(bar.rank);
    // Zero stands for "no next rank". It makes remaining zero or less for any XP that isn't
    // negative, so the progress text stays empty, and it fails the next > current test below,
    // which also guards the division. The casts there matter too: in whole numbers 300 / 500 would
    // be 0.
    const int next = bar.rank >= Kelm::OnlinePlayer::MaxRank
                         ? 0
                         : Kelm::OnlinePlayer::XPRequiredForRank(bar.rank + 1);
    const int remaining = next - xp;
    bar.xp = NumberFormat::Format(xp, "N0") + " XP";
    if (remaining > 0)
        bar.progress = "+" + NumberFormat::Format(remaining, "N0") + " until rank " +
                       std::to_string(bar.rank + 1);
    // At the top rank there is no next one: the bar stays full.
    bar.fill = next > current ? std::clamp(Kelm::Math::Rcoeff(static_cast<float>(remaining) /
                                                              static_cast<float>(next - current)),
                                           0.0f, 1.0f)
                              : 1.0f;
    return bar;
}

void UIDashboardMultiplayer::UpdateRankBar() {
    const Kelm::OnlinePlayer* profile = onlinePlayer();
    // No profile counts as 0 XP, so the bar is still rewritten and does not keep an earlier
    // player's figures.
    const RankBar bar = RankBarFor(profile != nullptr ? profile->xp : 0);
    const Engine::GameObject& root = *gameObject;
    const std::string path = RankingBarPath;
    auto* background = ScreenChildren::Get<Engine::RectTransform>(root, path + "/BG");
    // The fill's width is a share of the background's: at 0.25 on a background 400 wide it becomes
    // 100. Both are needed, so if either is missing the width is left alone while the badge and
    // texts are still updated.
    if (auto* fill = ScreenChildren::Get<Engine::RectTransform>(root, path + "/Fill");
        fill != nullptr && background != nullptr)
        fill->sizeDelta.x = bar.fill * background->sizeDelta.x;
    if (auto* badge = ScreenChildren::Get<Engine::Image>(root, path + "/Rank"))
        GameUI::UpdateRankBadge(*badge, bar.rank, 128);
    ScreenChildren::SetText(root, path + "/Rank/Label", std::to_string(bar.rank));
    ScreenChildren::SetText(root, path + "/XP", bar.xp);
    ScreenChildren::SetText(root, path + "/XPProgress", bar.progress);
}

// Without a profile the three counts are written as zero, not left as they were.
void UIDashboardMultiplayer::UpdateMedals() {
    const Kelm::OnlinePlayer* profile = onlinePlayer();
    const std::string medals = AchievementsPath;
    const auto count = [&](int value) { return NumberFormat::Format(value, "N0"); };
    const Engine::GameObject& root = *gameObject;
    ScreenChildren::SetText(root, medals + "/BronzeMedals/Count",
                            count(profile ? profile->medalsBronze : 0));
    ScreenChildren::SetText(root, medals + "/SilverMedals/Count",
                            count(profile ? profile->medalsSilver : 0));
    ScreenChildren::SetText(root, medals + "/GoldMedals/Count",
                            count(profile ? profile->medalsGold : 0));
}

void UIDashboardMultiplayer::UpdateKredos() {
    const Kelm::OnlinePlayer* profile = onlinePlayer();
    ScreenChildren::SetText(*gameObject, KredosPath,
                            NumberFormat::Format(profile ? profile->kredos : 0, "N0"));
}

void UIDashboardMultiplayer::UpdateCategoryIcon() {
    const Kelm::OnlinePlayer* profile = onlinePlayer();
    // A missing profile is shown as category "D". The same letter picks the icon and fills the
    // label on it, so the two can't disagree.
    const std::string letter = profile ? profile->CategoryLetter() : "D";
    if (auto* icon = ScreenChildren::Get<Engine::Image>(*gameObject, CategoryIconPath))
        GameUI::UpdateCategoryIcon(*icon, letter);
    ScreenChildren::SetText(*gameObject, std::string(CategoryIconPath) + "/Letter", letter);
}

// Creates the studio rider on the first showing that has a profile and a preview widget, and later
// only dresses it again. The camera and pedalling set-up at the end therefore runs once per rider
// made.
void UIDashboardMultiplayer::UpdatePreview() {
    const Kelm::OnlinePlayer* profile = onlinePlayer();
    auto* preview = ScreenChildren::Get<ModelRenderTexture>(*gameObject, RiderImagePath);
    if (profile == nullptr || preview == nullptr)
        return;
    mrt = preview->SelfAs<ModelRenderTexture>();
    // Shared by both ways through this method: called directly on an existing rider, or handed to
    // OpenStudioRider for a new one. It captures plain pointers to the profile and the preview, so
    // it must not outlive either. The layer update comes last, once kit and identity are set.
    const auto dress = [profile, preview](Player& player) {
        player.KitOverrideRoad = profile->kit;
        player.KitOverrideTT = profile->ttKit;
        if (profile->rider)
            player.IdentifyAs(profile->rider, nullptr, Kelm::Discipline::Road, {});
        preview->TriggerUpdateSubjectLayers();
    };
    // One preview for its lifetime: a later showing dresses the rider shown.
    if (Player* shown = studioPlayer.Get(); shown != nullptr && preview->Subject() != nullptr) {
        // Reached only when the rider is alive and the preview still has a subject; if either is
        // gone, a new rider is opened below.
        dress(*shown);
        return;
    }
    const Engine::Handle<Player> made = UIRiderMenu::OpenStudioRider(
        *preview, *gameObject, miniStudioTemplate, Engine::Vector3(100, -200, 0),
        GetComponent<Engine::CanvasGroup>().Get(), dress);
    // Stored before the null test, so a failed opening leaves the handle empty and the next
    // showing tries again. Update also reads this handle to find whom to give the cadence.
    studioPlayer = made;
    Player* player = made.Get();
    if (player == nullptr)
        return;
    if (Engine::Camera* camera = preview->Camera()) {
        if (auto orbiting = camera->GetComponent<SimpleCamera>()) {
            orbiting->offset = Engine::Vector3(0, -0.15f, 0);
            orbiting->orbit = Engine::Vector2(47.09f, 0);
        }
    }
    // It pedals at the trainer's cadence.
    if (auto controller = player->GetComponent<RiderController>())
        controller->ReadMetricsFromDevice = true;
    if (auto animation = player->GetComponent<RiderAnimation>())
        animation->pedalOnSpot = false;
}

// Called on a showing and on every Update, so a change in the hub's news appears without any
// notification. The text is capped before display because it comes from the server. Without a hub
// the last text stays.
void UIDashboardMultiplayer::UpdateNews() {
    Engine::Text* text = newsText.Get();
    const GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (text == nullptr || hub == nullptr)
        return;
    text->SetPlainText(ServerText::Capped(hub->News, ServerText::NewsLength, true));
}

// --- Events list -----------------------------------------------------------------------

void UIDashboardMultiplayer::BuildEventsList() {
    LookUp();
    const World* world = World::Instance();
    // The hub's listener can call in at any time, so the list is left untouched during a game.
    // Having no World at all counts as not being in one.
    if (world != nullptr && world->InGame())
        return;
    const Vendor* store = vendor.Get();
    // A copy of the store's events, so the build does not depend on the store's own vector staying
    // unchanged. A missing store gives an empty list, which shows the no-events notice.
    const std::vector<Kelm::OnlineEvent> events =
        store != nullptr ? store->onlineEvents : std::vector<Kelm::OnlineEvent>{};
    Engine::Log::Info("Online events: {}", events.size());
    // Switched before the list is checked, so the notice is right even when the list widget is
    // missing.
    if (Engine::CanvasGroup* none = noEventsCg.Get()) {
        if (events.empty())
            GameUI::ShowCanvasGroup(*none, false);
        else
            GameUI::HideCanvasGroup(*none, false, 0.0f);
    }
    UIList* list = uiEventsList.Get();
    if (list == nullptr)
        return;
    const Engine::Handle<UIDashboardMultiplayer> self = SelfAs<UIDashboardMultiplayer>();
    list->Build<Kelm::OnlineEvent>(
        events, [](const Kelm::OnlineEvent&) {},
        [self](const Kelm::OnlineEvent& event, Engine::GameObject& row, int) {
            // The row callback goes through a handle as well, so a row built after the screen is
            // gone is simply left undecorated.
            if (const UIDashboardMultiplayer* screen = self.Get())
                screen->DecorateRow(event, row);
        });
}

// Writes every part of the row on each call, including blanks and hidden states, so a row that
// showed another event before keeps none of its texts or icons.
void UIDashboardMultiplayer::DecorateRow(const Kelm::OnlineEvent& event,
                                         Engine::GameObject& row) const {
    const Vendor* store = vendor.Get();
    ScreenChildren::SetText(row, "Name",
                            ServerText::Capped(event.name, ServerText::EventNameLength));
    ScreenChildren::SetText(row, "Format",
                            Vendor::GetOnlineEventTypeName(event.type, event.format));
    // The route is looked up through the store and may be null. Length and elevation are then
    // blank and the graph is given an empty spline, while the rest of the row is filled as usual.
    const std::shared_ptr<Kelm::Route> route = store != nullptr ? event.Route(*store) : nullptr;
    ScreenChildren::SetText(row, "Length",
                            route ? NumberFormat::Format(route->LengthKm(), "0.0") + "km" : "");
    ScreenChildren::SetText(row, "Elevation",
                            route ? NumberFormat::Format(route->ElevationM(), "N0") + "m" : "");
    // Time and date come from one local value, so they can't fall on different days. The date puts
    // the month first: 5 March at 18:30 reads "18:30" and "03/05" followed by the year.
    const Engine::DateTime start = event.DateLocal();
    ScreenChildren::SetText(row, "Time", start.ToString("HH:mm"));
    ScreenChildren::SetText(row, "Date", start.ToString("MM/dd/yyyy"));
    ScreenChildren::SetText(row, "WPKG",
                            NumberFormat::Format(event.minPaceWPKG, "0.0") + " - " +
                                NumberFormat::Format(event.maxPaceWPKG, "0.0") + " w/kg");
    // Only the Race type counts as a race; any other type is shown as a ride. The row shows either
    // the category boxes or the pace range, never both.
    const bool race = event.type == Kelm::OnlineEventType::Race;
    ScreenChildren::SetActive(row, "IconRace", race);
    ScreenChildren::SetActive(row, "IconRide", !race);
    ScreenChildren::SetActive(row, "Categories", race);
    ScreenChildren::SetActive(row, "WPKG", !race);
    for (const char* box : CategoryBoxes) {
        // Pointer arithmetic past "Cat": for "CatA" it leaves "A", which is compared whole with
        // the event's category strings.
        const std::string letter(box + 3);
        const bool admitted = std::find(event.categories.begin(), event.categories.end(), letter) !=
                              event.categories.end();
        if (auto* group =
                ScreenChildren::Get<Engine::CanvasGroup>(row, std::string("Categories/") + box))
            group->alpha = admitted ? 1.0f : 0.1f;
    }
    if (auto* image = ScreenChildren::Get<Engine::RawImage>(row, "BG/Image"))
        event.SetRawImage(*image);
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(row, "ElevationGraph"))
        graph->SetSpline(route ? route->Spline() : Engine::Handle<GameSpline>(), true, false);
    // The width source is the row's parent, which is known only once the row is in the list, so it
    // is set here and not in advance. A row without a parent keeps its former setting.
    if (auto match = row.GetComponent<UIMatchWidth>())
        if (Engine::Transform* parent = row.transform.Parent())
            match->matchWidthOf = parent->gameObject->Self();
    if (auto item = row.GetComponent<UIOnlineEventItem>())
        item->SetOnlineEvent(event);
}

// --- Buttons ---------------------------------------------------------------------------

void UIDashboardMultiplayer::LeaveMultiplayerTap() {
    // Fills the interface handles first, since Click and the ShowMenu call below both depend on
    // them.
    LookUp();
    Click();
    // Disconnecting comes before the menu change and does not depend on it: with no start
    // interface the connection is still closed, and with no hub the player still gets back to
    // "Dashboard".
    if (GameServerClientUtility* hub = GameServerClientUtility::Instance())
        hub->Disconnect();
    if (GameUI* start = startUI.Get())
        start->ShowMenu("Dashboard");
}

// The editor screen is optional; without its instance the tap only clicks and logs a warning, and
// this screen stays as it is.
void UIDashboardMultiplayer::EditPlayerTap() {
    Click();
    if (UIMultiplayerEditMenu* editor = UIMultiplayerEditMenu::Instance())
        editor->ShowRider();
    else
        Engine::Log::Warning("No online rider editor in this interface");
}

void UIDashboardMultiplayer::FreePlayTap() {
    LookUp();
    Click();
    // The set-up screen opens itself through its own instance, so this screen passes it nothing
    // and only logs when there is none.
    if (UIFreeRideMenu* freeRide = UIFreeRideMenu::Instance())
        freeRide->ShowFreeRideMenu();
    else
        Engine::Log::Warning("No free-ride set-up in this interface");
}

TAVRIN_REGISTER_COMPONENT(UIDashboardMultiplayer);
TAVRIN_SCREEN_CONTRACT(UIDashboardMultiplayer);
