// What a player reads during a race, in the booted game on the frame loop: the riders list in
// road order with positions and gaps, the live metrics of the watched rider and the name tags
// over the riders. One race is booted for the whole suite and followed as the team car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameChat.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Ingame/UIMetrics.h"
#include "Scripts/UI/Ingame/UISpectatingMenu.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/UI/UINametag.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "engine/Render/Camera.h"
#include "engine/Spline/SplineFollower.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"
#include "world/BootedGame.h"
#include "world/WorldFixture.h"

namespace {

constexpr const char* Ingame = "GameUI/Ingame/";
// A rival whose name looks like markup: it must show exactly as written.
constexpr const char* MarkupName = "<b>Bold</b>";

float ChildPanelAlpha(const UINametag& tag) {
    return tag.canvasGroup->alpha;
}

struct BootedRace {
    Engine::Runtime runtime;
    std::shared_ptr<Kelm::SessionRacing> session;
    std::string error;

    BootedRace() {
        if (!BootToStartMenu(runtime)) {
            error = "the game did not boot";
            return;
        }
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->campaign.teamId = "career";
        std::vector<std::shared_ptr<Kelm::Rider>> entrants;
        for (const char* id : {"career", "rival"}) {
            auto team = std::make_shared<Kelm::Team>();
            team->id = team->name = id;
            store.teams.Set(id, team);
        }
        for (const char* id :
             {"mate-0001", "rival-0002", "mate-0003", "rival-0004", "mate-0005", "rival-0006"})
            entrants.push_back(AddStoredRider(store, id, id[0] == 'r' ? "rival" : "career"));
        entrants[3]->lastName = MarkupName;
        World& world = *World::Instance();
        session = world.StartRacing(store.races.Get("HighRidge-Classic"), nullptr, entrants, 36000,
                                    Kelm::Weather::Clear, 0, 0, 1, 0, 10);
        if (!session ||
            !RunFramesUntil(
                runtime, [&] { return session->loaded && !world.SceneLoading; }, 5000)) {
            error = "the race did not load";
            return;
        }
        GameUI::Instance()->ShowMenuImmediate(UIIngameMenu::MenuName);
        world.RollOut();
        // The countdown and the roll-out take half a minute of race time: ridden in long
        // frames, as a slow machine would.
        for (int frame = 0; frame < 2000 && !session->AllRidersRolledOut(); ++frame)
            runtime.Step(0.05f);
        if (!session->AllRidersRolledOut())
            error = "the riders did not roll out";
        runtime.RunFrames(180);  // three seconds: the list has refreshed, the worker has run
    }

    ~BootedRace() {
        if (World* world = World::Instance()) {
            world->Unpause();
            world->QuitGame();
            RunFramesUntil(
                runtime, [&] { return !world->Unloading(); }, 5000);
        }
    }
};

class InRaceReadouts : public ::testing::Test {
protected:
    static inline std::unique_ptr<BootedRace> race;

    static void SetUpTestSuite() { race = std::make_unique<BootedRace>(); }
    static void TearDownTestSuite() { race.reset(); }

    void SetUp() override {
        ASSERT_EQ(race->error, "");
        ui = std::make_unique<Engine::UITestHarness>(race->runtime);
        list = UIIngameRidersMenu::Instance();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        World::Instance()->Unpause();
        race->session->SetActivePlayer({});
        list->SetFilter(RidersMenuFilter::Team);
    }

    Engine::Runtime& Runtime() { return race->runtime; }
    Kelm::SessionRacing& Session() { return *race->session; }
    void Frames(int n) { Runtime().RunFrames(n); }

    static Engine::SplineFollower& Mouse(const Engine::Handle<Player>& p) {
        return *p->riderController->MouseController();
    }
    static std::string TextAt(const UIIngameRidersMenu::Row& row, const char* path) {
        const Engine::Transform* t = row->row->transform.Find(path);
        return t ? t->gameObject->GetComponent<Engine::Text>()->text : "(missing)";
    }
    std::vector<Engine::Handle<Player>> SortedRows() const {
        std::vector<Engine::Handle<Player>> order;
        for (const auto& row : list->uiItemsSimplexSorted)
            order.push_back(row->player);
        return order;
    }

    std::unique_ptr<Engine::UITestHarness> ui;
    UIIngameRidersMenu* list = nullptr;
};

// --- The riders list ---

TEST_F(InRaceReadouts, TheListShowsTheCareerTeamInRoadOrderWithTheirRacePositions) {
    ASSERT_EQ(list->Filter(), RidersMenuFilter::Team) << "a career race opens on the team";
    ASSERT_EQ(list->RowCount(), 6u);
    EXPECT_TRUE(ui->IsShown(std::string(Ingame) + "RidersList"));
    EXPECT_TRUE(ui->IsShown(std::string(Ingame) + "RidersList/RidersFilter"));

    // Published order: furthest along first, every rider of the race. It is read on the frame
    // it is published: between refreshes the riders ride on and may pass each other.
    const auto before = list->PlayersSorted();
    for (int i = 0; i < 120 && list->PlayersSorted() == before; ++i)
        Frames(1);
    const auto sorted = list->PlayersSorted();
    ASSERT_NE(sorted, before) << "the list refreshes every second";
    ASSERT_EQ(sorted->size(), 6u);
    for (std::size_t i = 1; i < sorted->size(); ++i)
        EXPECT_GE(Mouse((*sorted)[i - 1]).TF(), Mouse((*sorted)[i]).TF());

    // Only the three team riders show, stacked from the top, each with its place in the
    // whole race rather than its row number.
    ASSERT_EQ(list->uiItemsSimplexSortedShowingOnly.size(), 3u);
    int slot = 0;
    for (const auto& row : list->uiItemsSimplexSortedShowingOnly) {
        EXPECT_EQ(row->player->team->id, "career");
        const auto at = std::find(sorted->begin(), sorted->end(), row->player);
        EXPECT_EQ(TextAt(row, "Position/Number"), std::to_string(at - sorted->begin() + 1));
        EXPECT_FLOAT_EQ(row->rectTransform->anchoredPosition.y,
                        -slot * row->rectTransform->Height());
        EXPECT_EQ(row->canvasGroup->alpha, 1.0f);
        const std::string wpkg = TextAt(row, "WPKG");
        EXPECT_TRUE(wpkg.ends_with(" w/kg")) << wpkg;
        EXPECT_EQ(TextAt(row, "Gap").substr(0, 1), "+");
        ++slot;
    }
    for (const auto& row : list->uiItemsSimplexSorted)
        if (!row->showing)
            EXPECT_EQ(row->canvasGroup->alpha, 0.0f) << "a hidden row takes no slot";
    // The list is as tall as its rows.
    EXPECT_FLOAT_EQ(list->containerItems->sizeDelta.y,
                    3 * list->uiItemsSimplexSorted.front()->rectTransform->Height());
}

// Road order from the riders' places on the route: ties keep the order the riders joined in,
// and riders who finished already push every later place down.
TEST_F(InRaceReadouts, CourseOrderSortsByPlaceOnTheRouteWithTiesAndFinishers) {
    World::Instance()->Pause();
    list->SetFilter(RidersMenuFilter::All);
    std::vector<Engine::Handle<Player>> joined;
    for (const auto& row : list->Rows())
        joined.push_back(row->player);
    ASSERT_EQ(joined.size(), 6u);
    std::vector<float> kept;
    for (const auto& p : joined)
        kept.push_back(Mouse(p).TF());
    struct Case {
        const char* what;
        std::vector<float> tf;      // by joined rider
        std::vector<int> expected;  // joined indices, front first
        int finished;               // results already in
    };
    const Case cases[] = {
        {"apart", {0.30f, 0.10f, 0.20f, 0.05f, 0.25f, 0.15f}, {0, 4, 2, 5, 1, 3}, 0},
        {"ties keep the joining order",
         {0.2f, 0.2f, 0.1f, 0.2f, 0.1f, 0.05f},
         {0, 1, 3, 2, 4, 5},
         0},
        {"two finished", {0.30f, 0.10f, 0.20f, 0.05f, 0.25f, 0.15f}, {0, 4, 2, 5, 1, 3}, 2},
    };
    const std::vector<Kelm::SessionResult> results = Session().results;
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < joined.size(); ++i)
            Mouse(joined[i]).SetTF(c.tf[i]);
        Session().results.assign(static_cast<std::size_t>(c.finished), Kelm::SessionResult{});
        list->UpdateUIItems();
        const auto order = SortedRows();
        ASSERT_EQ(order.size(), c.expected.size()) << c.what;
        for (std::size_t place = 0; place < order.size(); ++place) {
            EXPECT_EQ(order[place], joined[c.expected[place]]) << c.what << " place " << place;
            const auto row = list->RowOf(order[place]);
            EXPECT_EQ(TextAt(row, "Position/Number"), std::to_string(place + 1 + c.finished))
                << c.what;
        }
        // The front rider's gap is zero and exact.
        EXPECT_EQ(TextAt(list->RowOf(order.front()), "Gap"), "+0\"") << c.what;
        EXPECT_EQ(*list->PlayersSorted(), order) << "the published list follows the rows";
    }
    Session().results = results;
    for (std::size_t i = 0; i < joined.size(); ++i)
        Mouse(joined[i]).SetTF(kept[i]);
    list->UpdateUIItems();
}

TEST_F(InRaceReadouts, ARiderWhoLeavesIsDroppedFromANewPublishedListAndTheOldOneStaysWhole) {
    const auto before = list->PlayersSorted();
    ASSERT_EQ(before->size(), 6u);
    const Engine::Handle<Player> leaving = (*before)[2];
    Engine::Handle<Engine::GameObject> row = list->RowOf(leaving)->row;
    list->RemovePlayer(leaving);
    const auto after = list->PlayersSorted();
    EXPECT_NE(after.get(), before.get()) << "replaced, not changed in place";
    EXPECT_EQ(before->size(), 6u) << "a reader of the old list still sees it whole";
    ASSERT_EQ(after->size(), 5u);
    EXPECT_EQ(std::find(after->begin(), after->end(), leaving), after->end());
    for (const auto& r : list->uiItemsSimplexSorted)
        EXPECT_NE(r->player, leaving);
    Frames(2);
    EXPECT_FALSE(row) << "its row is gone";
    list->RemovePlayer(leaving);  // a second removal does nothing
    EXPECT_EQ(list->PlayersSorted()->size(), 5u);

    // Back again; a second add is refused and the list keeps one row per rider.
    list->AddPlayer(leaving);
    list->AddPlayer(leaving);
    EXPECT_EQ(list->RowCount(), 6u);
    EXPECT_EQ(list->PlayersSorted()->size(), 6u);
}

TEST_F(InRaceReadouts, ATapWatchesTheRiderAndASecondTapGivesTheFocusBack) {
    const Engine::Handle<Player> rival = [&] {
        for (const auto& p : Session().players)
            if (p->team->id == "rival")
                return p;
        return Engine::Handle<Player>();
    }();
    ASSERT_TRUE(rival);
    const auto row = list->RowOf(rival);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->row->GetComponent<Engine::Button>()->Press()) << "hidden by the team filter";
    list->SetFilter(RidersMenuFilter::All);
    ASSERT_TRUE(row->showing);
    ASSERT_TRUE(row->row->GetComponent<Engine::Button>()->Press());
    EXPECT_EQ(Session().ActivePlayer(), rival);
    const Engine::Color blue = row->backgroundImage->color;
    EXPECT_EQ(blue.b, 1.0f);
    EXPECT_NEAR(blue.a, 145.0f / 255.0f, 1e-6f);
    Frames(3);
    // The metrics panel follows the watched rider and pushes the list down.
    EXPECT_EQ(ui->Get<Engine::CanvasGroup>(std::string(Ingame) + "Metrics").alpha, 1.0f);
    EXPECT_FLOAT_EQ(
        ui->Get<Engine::RectTransform>(std::string(Ingame) + "RidersList").anchoredPosition.y,
        UIMetrics::ListBelowMetricsY);

    ASSERT_TRUE(row->row->GetComponent<Engine::Button>()->Press());
    EXPECT_FALSE(Session().ActivePlayer()) << "the team car watches nobody";
    Frames(3);
    EXPECT_EQ(ui->Get<Engine::CanvasGroup>(std::string(Ingame) + "Metrics").alpha, 0.0f);
    EXPECT_FLOAT_EQ(
        ui->Get<Engine::RectTransform>(std::string(Ingame) + "RidersList").anchoredPosition.y,
        UIMetrics::ListAtTopY);
}

// A filter that passes nobody (the player's team has no rider in this race) takes the rows
// away but leaves the panel and its filter buttons, so a tap on "All" lists the field again.
TEST_F(InRaceReadouts, AFilterThatShowsNoRowsKeepsItsButtonsToSwitchBack) {
    Kelm::PlayerData& player = *Vendor::Instance()->myPlayerData;
    const std::string team = player.campaign.teamId;
    player.campaign.teamId = "a-team-not-in-this-race";
    list->SetFilter(RidersMenuFilter::Team);
    Frames(2);
    EXPECT_TRUE(list->uiItemsSimplexSortedShowingOnly.empty());
    EXPECT_TRUE(ui->IsShown(std::string(Ingame) + "RidersList"));
    EXPECT_TRUE(ui->IsShown(std::string(Ingame) + "RidersList/RidersFilter"));
    const bool tapped = ui->Tap(std::string(Ingame) + "RidersList/RidersFilter/ButtonAll");
    Frames(2);
    player.campaign.teamId = team;
    ASSERT_TRUE(tapped) << "the button is there to be tapped";
    EXPECT_EQ(list->Filter(), RidersMenuFilter::All);
    EXPECT_EQ(list->uiItemsSimplexSortedShowingOnly.size(), list->RowCount());
}

TEST_F(InRaceReadouts, NamesThatLookLikeMarkupShowAsWritten) {
    for (const auto& p : Session().players) {
        if (p->rider->lastName != MarkupName)
            continue;
        const std::string written = p->rider->FullNameNaturalCapped();
        const auto row = list->RowOf(p);
        ASSERT_TRUE(row);
        const Engine::Text& name =
            *row->row->transform.Find("Name")->gameObject->GetComponent<Engine::Text>();
        EXPECT_EQ(name.DisplayString(), written);
        const auto* tag = dynamic_cast<const UINametag*>(p->Nametag.Get());
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->nametag->DisplayString(), written);
        return;
    }
    FAIL() << "no rider with the markup name";
}

// The gap as a row writes it: behind the reference "+", ahead "-", an estimate marked "~".
TEST(RidersListGap, TheSignTheTimeAndTheEstimateMark) {
    struct Case {
        float gap;
        bool estimated;
        const char* text;
    };
    for (const Case& c :
         {Case{0, false, "+0\""}, Case{12.4f, true, "+12\"~"}, Case{-12.4f, true, "-12\"~"},
          Case{75, false, "+1'15\""}, Case{3725, true, "+1h02'05\"~"}})
        EXPECT_EQ(UIIngameRidersMenu::GapText(c.gap, c.estimated), c.text) << c.gap;
}

// --- Live metrics ---

TEST(LiveMetricsFormat, NumbersRoundHalfToEvenAndEasingFollowsTheFrameTime) {
    struct Text {
        float value;
        const char* gradient;
        const char* power;
    };
    for (const Text& t :
         {Text{2.5f, "2%", "2w"}, Text{3.5f, "4%", "4w"}, Text{250.5f, "250%", "250w"},
          Text{-1.5f, "-2%", "-2w"}, Text{std::nanf(""), "0%", "0w"}}) {
        EXPECT_EQ(UIMetrics::GradientText(t.value), t.gradient) << t.value;
        EXPECT_EQ(UIMetrics::PowerText(t.value), t.power) << t.value;
    }
    struct Ease {
        float dt, expected;
    };
    for (const Ease& e : {Ease{1.0f / 15, 100}, Ease{0.5f, 100}, Ease{0, 0}, Ease{1.0f / 30, 50}})
        EXPECT_NEAR(UIMetrics::Ease(0, 100, e.dt), e.expected, 1e-3f) << e.dt;
    EXPECT_EQ(UIMetrics::Ease(5, std::nanf(""), 0.1f), 0.0f) << "a broken target never sticks";
    for (auto [curve, angle] :
         {std::pair{0.0f, 28.0f}, {0.5f, -90.0f}, {1.0f, -208.0f}, {2.0f, -208.0f}, {-1.0f, 28.0f}})
        EXPECT_FLOAT_EQ(UIMetrics::NeedleAngle(curve), angle) << curve;
}

TEST_F(InRaceReadouts, MetricsFollowTheWatchedRiderAndStandStillWhilePaused) {
    const Engine::Handle<Player> watched = Session().players.front();
    Session().SetActivePlayer(watched);
    Frames(60);
    const UIMetrics& metrics = *Runtime().FindObjectsOfType<UIMetrics>().front();
    for (const char* path :
         {"Metrics/Time/Number", "Metrics/Distance/Number", "Metrics/Speed/Number",
          "Metrics/Gradient/Number", "Metrics/Output/Power", "Metrics/Output/Cadence",
          "Metrics/Output/Heartrate"}) {
        const std::string text = ui->TextOf(std::string(Ingame) + path);
        EXPECT_FALSE(text.empty()) << path;
        EXPECT_EQ(text.find("NaN"), std::string::npos) << path << ": " << text;
    }
    EXPECT_TRUE(ui->TextOf(std::string(Ingame) + "Metrics/Output/Power").ends_with("w"));
    EXPECT_GT(metrics.speedKmph, 1.0f) << "the race is moving";
    EXPECT_NEAR(metrics.distance,
                watched->riderController->distanceRidden * World::WorldMeterFactor, 5.0f);

    World::Instance()->Pause();
    Frames(2);
    const float speed = metrics.speedKmph, distance = metrics.distance, power = metrics.power;
    const std::string time = ui->TextOf(std::string(Ingame) + "Metrics/Time/Number");
    Frames(60);
    EXPECT_EQ(metrics.speedKmph, speed);
    EXPECT_EQ(metrics.distance, distance);
    EXPECT_EQ(metrics.power, power);
    EXPECT_EQ(ui->TextOf(std::string(Ingame) + "Metrics/Time/Number"), time);
}

TEST_F(InRaceReadouts, TheRacePanelShowsTheFrontGroupOrTheLeadInAndNoClockYet) {
    Frames(40);
    const bool front = ui->IsShown(std::string(Ingame) + "Race/Front");
    const bool leadIn = ui->IsShown(std::string(Ingame) + "Race/LeadIn");
    EXPECT_NE(front, leadIn) << "one of the two";
    EXPECT_TRUE(ui->IsShown(std::string(Ingame) + "Race/Groups"));
    EXPECT_FALSE(ui->IsShown(std::string(Ingame) + "Race/Timer"));
    const std::string distance =
        ui->TextOf(std::string(Ingame) + (front ? "Race/Front/Distance" : "Race/LeadIn/Distance"));
    EXPECT_TRUE(distance.ends_with(" km") || distance.ends_with(" m")) << distance;
}

// --- Name tags ---

TEST_F(InRaceReadouts, EveryRiderCarriesATagSizedToItsNameAndCountedEachFrame) {
    int shown = 0;
    for (const auto& p : Session().players) {
        const auto* tag = dynamic_cast<const UINametag*>(p->Nametag.Get());
        ASSERT_NE(tag, nullptr) << p->gameObject->name;
        EXPECT_EQ(tag->gameObject->name, "Nametag_" + p->rider->FullName());
        // Team-mates show their tank ring; rivals do not.
        const float extra =
            p->team->id == "career" ? UINametag::RingExtraWidth : UINametag::NoRingExtraWidth;
        EXPECT_FLOAT_EQ(tag->rectTransform->sizeDelta.x,
                        extra + tag->nametag->PreferredTextWidth());
        if (ChildPanelAlpha(*tag) > 0.25f)
            ++shown;
    }
    EXPECT_EQ(World::Instance()->NametagsShowing, shown);
}

// The ring is the rider's energy, read every frame from the engine his controller found
// after the tag was bound; it is a ring picture filled round from the top.
TEST_F(InRaceReadouts, ATeamRidersTankRingFollowsHisEnergy) {
    for (const auto& p : Session().players) {
        if (p->team->id != "career")
            continue;
        const auto* tag = dynamic_cast<const UINametag*>(p->Nametag.Get());
        ASSERT_NE(tag, nullptr);
        const Engine::Image& ring = *tag->radialTank.Get();
        EXPECT_EQ(ring.sprite, "Ring");
        EXPECT_TRUE(ring.spriteTexture) << "the ring picture is loaded";
        EXPECT_EQ(ring.fillOrigin, static_cast<int>(Engine::Image::Origin360::Top));
        World::Instance()->Pause();
        RiderEngine& engine = *p->riderController->engine.Get();
        const float before = engine.tank;
        for (const float tank : {0.4f, 0.9f}) {
            engine.tank = tank;
            Frames(1);
            EXPECT_FLOAT_EQ(ring.fillAmount, tank);
            EXPECT_EQ(ring.color, engine.TankColor());
        }
        engine.tank = before;
        return;
    }
    FAIL() << "no team rider";
}

TEST_F(InRaceReadouts, ATagFadesAndShrinksWithTheDistanceFromTheCamera) {
    CameraManager& cameras = *CameraManager::Instance();
    const Engine::Handle<Engine::Camera> kept = cameras.activeCamera;
    // A camera without camera properties, as the default fade reads it.
    Engine::Handle<Engine::GameObject> eye = Runtime().CreateObject("TestEye");
    Engine::Handle<Engine::Camera> camera = eye->AddComponent<Engine::Camera>();
    cameras.activeCamera = camera;
    World::Instance()->Pause();
    const Engine::Handle<Player> rider = Session().players.back();
    auto* tag = dynamic_cast<UINametag*>(rider->Nametag.Get());
    ASSERT_NE(tag, nullptr);
    const Engine::Vector3 at = rider->transform->Position();
    struct Case {
        float distance, alpha, scale;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{2, 0.8f, 0.75f}, Case{3.2f, 0.68f, 0.6f},
                          Case{5, 0.5f, 0.6f}, Case{10, 0, 0.6f}, Case{30, 0, 0.6f}}) {
        eye->transform.SetPosition(at + Engine::Vector3(0, 0, c.distance));
        World::Instance()->NametagsShowing = 0;
        tag->UpdateGraphics();
        EXPECT_NEAR(ChildPanelAlpha(*tag), c.alpha, 1e-4f) << c.distance;
        EXPECT_NEAR(tag->transform->LocalScale().x, c.scale, 1e-4f) << c.distance;
        EXPECT_EQ(World::Instance()->NametagsShowing, c.alpha > 0.25f ? 1 : 0) << c.distance;
    }

    // The count is full: other tags hide, the watched rider's does not.
    eye->transform.SetPosition(at + Engine::Vector3(0, 0, 1));
    World::Instance()->NametagsShowing = World::NametagsShownMax;
    tag->UpdateGraphics();
    EXPECT_EQ(ChildPanelAlpha(*tag), 0.0f);
    Session().SetActivePlayer(rider);
    tag->UpdateGraphics();
    EXPECT_NEAR(ChildPanelAlpha(*tag), 0.9f, 1e-4f);

    // With the tags switched off only the watched rider's fades in.
    UIIngameMenu::NametagsShow = false;
    World::Instance()->NametagsShowing = 0;
    tag->UpdateGraphics();
    EXPECT_NEAR(ChildPanelAlpha(*tag), 0.9f, 1e-4f);
    Session().SetActivePlayer({});
    tag->UpdateGraphics();
    EXPECT_EQ(ChildPanelAlpha(*tag), 0.0f);
    EXPECT_EQ(World::Instance()->NametagsShowing, 1) << "only the watched tag was counted";
    UIIngameMenu::NametagsShow = true;

    cameras.activeCamera = kept;
    Runtime().Destroy(*eye);
}

// --- The chat ---

// The bubbles the chat shows now, bottom first.
std::vector<Engine::GameObject*> Bubbles() {
    std::vector<Engine::GameObject*> shown;
    Engine::Transform& stack = *UIIngameChat::Instance()->transform;
    for (int i = 0; i < stack.ChildCount(); ++i) {
        Engine::GameObject* bubble = stack.GetChild(i)->gameObject;
        if (bubble->ActiveSelf() && !bubble->DestroyQueued())
            shown.push_back(bubble);
    }
    std::sort(shown.begin(), shown.end(), [](Engine::GameObject* a, Engine::GameObject* b) {
        return a->GetComponent<Engine::RectTransform>()->anchoredPosition.y <
               b->GetComponent<Engine::RectTransform>()->anchoredPosition.y;
    });
    return shown;
}

const Engine::Text& MessageOf(const Engine::GameObject* bubble) {
    return *bubble->transform.Find("Message")->gameObject->GetComponent<Engine::Text>();
}

// Each chat test starts from an empty chat and leaves one behind.
struct ChatUnderTest {
    UIIngameChat* chat = UIIngameChat::Instance();
    ChatUnderTest() {
        if (chat)
            chat->chatMessages.clear();
    }
    ~ChatUnderTest() {
        if (chat) {
            chat->chatMessages.clear();
            chat->BuildChats();
        }
        World::Instance()->ChatSize = 0.3f;
    }
};

// A message stays 15 s and a quarter second more per character, never more than 35 s; one
// from a player not on the road is never shown but leaves at its time all the same. The chat
// ages on the unscaled clock, so a paused ride still clears it.
TEST_F(InRaceReadouts, ChatBubblesExpireByTheLengthOfTheirMessage) {
    ChatUnderTest under;
    ASSERT_NE(under.chat, nullptr);
    UIIngameChat* chat = under.chat;
    struct Case {
        int sender;
        std::size_t length;
        float lifespan;
        bool shown;
    };
    const std::vector<Case> cases{{-1, 1, 15, true},   {-1, 20, 20, true},  {-1, 63, 30, true},
                                  {-1, 100, 35, true}, {-1, 160, 35, true}, {77, 20, 20, false}};
    World::Instance()->Pause();
    for (const Case& c : cases)
        chat->AddChatMessage(c.sender, std::string(c.length, 'a'), false);
    Frames(1);
    EXPECT_EQ(Bubbles().size(), 5u) << "the absent sender's message is not shown";
    std::vector<float> goneAfter(cases.size(), -1.0f);
    constexpr float Step = 0.25f;
    for (float t = Step; t < 37.0f; t += Step) {
        Runtime().Step(Step);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const bool there = std::any_of(
                chat->chatMessages.begin(), chat->chatMessages.end(), [&](const auto& m) {
                    return m.UserId == cases[i].sender &&
                           m.Message == std::string(cases[i].length, 'a');
                });
            if (!there && goneAfter[i] < 0)
                goneAfter[i] = t;
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(goneAfter[i], cases[i].lifespan, Step + 0.01f)
            << cases[i].length << " characters from " << cases[i].sender;
    EXPECT_TRUE(Bubbles().empty());
}

// The chat keeps its newest messages and shows the newest few, newest at the bottom, each
// bubble stacked 5 above the one below; a message is cut to its length cap.
TEST_F(InRaceReadouts, ChatHistoryAndBubblesAreBoundedAndStackedNewestAtTheBottom) {
    ChatUnderTest under;
    ASSERT_NE(under.chat, nullptr);
    UIIngameChat* chat = under.chat;
    for (int i = 0; i < 60; ++i)
        chat->AddChatMessage(-1, "message " + std::to_string(i), false);
    chat->AddChatMessage(-1, std::string(500, 'x'), false);
    Frames(1);
    ASSERT_EQ(chat->chatMessages.size(), UIIngameChat::MaxMessages);
    EXPECT_EQ(chat->chatMessages.front().Message, "message 21");
    const std::vector<Engine::GameObject*> shown = Bubbles();
    ASSERT_EQ(shown.size(), UIIngameChat::MaxBubbles);
    EXPECT_EQ(MessageOf(shown[0]).text,
              std::string(UIIngameChat::MaxMessageLength, 'x') + "\u2026");
    EXPECT_EQ(MessageOf(shown[1]).text, "message 59");
    EXPECT_EQ(MessageOf(shown[2]).text, "message 58");
    float y = 0;
    for (const Engine::GameObject* bubble : shown) {
        const auto& rect = *bubble->GetComponent<Engine::RectTransform>();
        EXPECT_FLOAT_EQ(rect.anchoredPosition.y, y);
        y += rect.sizeDelta.y + 5.0f;
    }
    // A short message still gets the least bubble: 300 wide text, at least 30 high.
    const auto& shortOne = *shown[1]->GetComponent<Engine::RectTransform>();
    EXPECT_FLOAT_EQ(shortOne.sizeDelta.x, 330.0f);
    const auto& text =
        *shown[1]->transform.Find("Message")->gameObject->GetComponent<Engine::RectTransform>();
    EXPECT_GE(text.sizeDelta.y, 30.0f);
    EXPECT_FLOAT_EQ(shortOne.sizeDelta.y, text.sizeDelta.y + 10.0f + 15.0f);
}

// What another player writes shows as written even where the bubble's text takes markup,
// and line breaks or other control characters cannot stretch a bubble.
TEST_F(InRaceReadouts, ChatMarkupInAMessageShowsAsWritten) {
    ChatUnderTest under;
    ASSERT_NE(under.chat, nullptr);
    UIIngameChat* chat = under.chat;
    Engine::Text& templateText = *chat->plainBubbleTemplate->transform.Find("Message")
                                      ->gameObject->GetComponent<Engine::Text>();
    templateText.richText = true;
    const std::string markup = "<b>big</b> <color=#FF0000>red</color> <noparse>";
    chat->AddChatMessage(-1, markup, false);
    chat->AddChatMessage(-1, "one\ntwo\tthree", false);
    templateText.richText = false;
    Frames(1);
    const std::vector<Engine::GameObject*> shown = Bubbles();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(MessageOf(shown[1]).DisplayString(), markup);
    EXPECT_EQ(MessageOf(shown[0]).DisplayString(), "one two three");
}

// Bubbles narrow to 444 while a button of the in-race screen shows beside them and widen to
// 666 again; the stack's scale follows the chat-size setting, 1 to 2.
TEST_F(InRaceReadouts, ChatBubblesNarrowWhenCoveredAndScaleWithTheSetting) {
    ChatUnderTest under;
    ASSERT_NE(under.chat, nullptr);
    UIIngameChat* chat = under.chat;
    chat->AddChatMessage(-1, std::string(150, 'w'), false);
    Frames(1);
    const auto width = [&] {
        const auto shown = Bubbles();
        return shown.empty() ? 0.0f
                             : shown[0]
                                   ->transform.Find("Message")
                                   ->gameObject->GetComponent<Engine::RectTransform>()
                                   ->sizeDelta.x;
    };
    EXPECT_FLOAT_EQ(width(), UIIngameChat::OpenWidth);
    // The classification button comes with the first classified rider of an online event.
    UIIngameMenu::Instance()->ShowClassificationButton();
    Frames(1);
    EXPECT_FLOAT_EQ(width(), UIIngameChat::CoveredWidth);
    UIIngameMenu::Instance()->HideControlButtons();
    Frames(1);
    EXPECT_FLOAT_EQ(width(), UIIngameChat::OpenWidth);

    for (const auto& [setting, scale] : std::vector<std::pair<float, float>>{
             {0.0f, 1.0f}, {0.3f, 1.3f}, {1.0f, 2.0f}, {4.0f, 2.0f}}) {
        World::Instance()->ChatSize = setting;
        Frames(1);
        EXPECT_FLOAT_EQ(chat->transform->LocalScale().x, scale) << setting;
    }
}

// --- Spectating a team-mate ---

Engine::Handle<Player> RiderOfTeam(Kelm::Session& session, const std::string& team) {
    for (const auto& p : session.players)
        if (p->team->id == team && p->riderAI && p->riderAI->rolledOut)
            return p;
    return {};
}

// Watching a team-mate shows his own effort: the panel's figures ease to his engine's target
// and actual power, zone, exertion and tank, and never to another rider's. A rival is not
// described, nor a rider seen from the start-line camera.
TEST_F(InRaceReadouts, TheSpectatingPanelDescribesTheWatchedTeamMateOnly) {
    const std::string panel = std::string(Ingame) + "Spectating";
    const Engine::Handle<Player> mate = RiderOfTeam(Session(), "career");
    const Engine::Handle<Player> rival = RiderOfTeam(Session(), "rival");
    ASSERT_TRUE(mate);
    ASSERT_TRUE(rival);
    Frames(2);
    EXPECT_EQ(ui->Get<Engine::CanvasGroup>(panel).alpha, 0.0f) << "nobody watched";

    RiderEngine& engine = *mate->riderController->engine.Get();
    RiderEngine& other = *rival->riderController->engine.Get();
    Session().SetActivePlayer(mate);
    Frames(90);  // the eased figures settle on the moving targets
    World::Instance()->Pause();
    const float tankBefore = engine.tank, otherTankBefore = other.tank;
    engine.tank = 0.195f;
    other.tank = 0.9f;
    Frames(2);
    ASSERT_EQ(ui->Get<Engine::CanvasGroup>(panel).alpha, 1.0f)
        << "camera " << CameraManager::Instance()->ActiveCameraSmartName() << " command "
        << Session().CanCommandRiders() << " team " << mate->rider->teamId << " campaign "
        << (Kelm::Campaign::Instance()->team() ? Kelm::Campaign::Instance()->team()->id : "none")
        << " supported " << UISpectatingMenu::Instance()->SupportedCamera();
    const auto text = [&](const std::string& path) {
        return ui->Get<Engine::Text>(panel + "/Labels/" + path).text;
    };
    const auto number = [&](const std::string& path) { return std::stof(text(path)); };
    EXPECT_EQ(text("WatchingBar/WatchingLabel"), mate->rider->FullNameNatural());
    EXPECT_TRUE(text("TargetPower/Value").ends_with(" w/kg"));
    EXPECT_NEAR(number("TargetPower/Value"), engine.wpkgTo, 0.15f);
    EXPECT_NEAR(number("ActualPower/Value"), mate->riderController->NetWpkg(), 0.15f);
    EXPECT_NEAR(number("TargetZone/Value"), UISpectatingMenu::RoundToQuarter(engine.zoneTo), 0.15f);
    // The rounded zone moves in quarter steps, which the easing follows a little behind.
    EXPECT_NEAR(number("ActualZone/Value"), engine.netZoneRounded, 0.3f);
    EXPECT_NEAR(number("RPE/Value"), engine.NetRPE(), 0.15f);
    EXPECT_EQ(text("Tank/Value"), "19%") << "the watched rider's tank, not another's";
    EXPECT_FLOAT_EQ(
        ui->Get<Engine::Image>(panel + "/Labels/WatchingBar/Radials/RadialTank").fillAmount,
        0.195f);
    EXPECT_EQ(UISpectatingMenu::RoundToQuarter(3.13f), 3.25f);
    EXPECT_EQ(UISpectatingMenu::RoundToQuarter(3.125f), 3.0f) << "half to even";

    // The start line's camera shows nobody usefully: the camera in use, under that name.
    Engine::Camera* camera = CameraManager::Instance()->activeCamera.Get();
    ASSERT_NE(camera, nullptr);
    const std::string cameraName = camera->gameObject->name;
    camera->gameObject->name = "Start Line Camera";
    Frames(1);
    EXPECT_EQ(ui->Get<Engine::CanvasGroup>(panel).alpha, 0.0f) << "seen from the start line";
    camera->gameObject->name = cameraName;
    Frames(1);
    EXPECT_EQ(ui->Get<Engine::CanvasGroup>(panel).alpha, 1.0f);

    Session().SetActivePlayer(rival);
    Frames(2);
    EXPECT_EQ(ui->Get<Engine::CanvasGroup>(panel).alpha, 0.0f) << "a rival";
    engine.tank = tankBefore;
    other.tank = otherTankBefore;
}

}  // namespace
