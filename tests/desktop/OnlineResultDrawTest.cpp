// The online event's result in the ride and the pages after an online ride in a real window
// (SDL's offscreen driver): rows where the layout puts them with the winner's gold trophy, and
// the place page with its trophy and the starters. TAVRIN_KEEP_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIMultiplayerEventAchievedMenu.h"
#include "Scripts/UI/Menus/UIRemoteRaceResultMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"

using namespace Engine;
using Pictures::Near;
using Pictures::Rgb;

namespace {

// Builds one row of the result list. Only the names, the country and the time are set, and every
// other field keeps its default, so the time is all that sets the four finishers' results apart.
Kelm::RemoteSessionResult Finisher(const std::string& first, const std::string& last, float time) {
    Kelm::RemoteSessionResult row;
    row.firstName = first;
    row.lastName = last;
    row.countryCode = "GB";
    row.time = time;
    return row;
}

// Reads the one pixel at the middle of the object's drawn rectangle. Both the rectangle and At
// count from the bottom left, so no flip is needed here. At does not check its range, so the
// object has to lie inside the picture.
Rgb CentreOf(const Png::Image& image, const GameObject& object) {
    const Rect r = OffscreenGame::Pixels(object);
    return Pictures::At(image, static_cast<int>(r.x + r.width / 2),
                        static_cast<int>(r.y + r.height / 2));
}

}  // namespace

// One boot serves three pages in turn: the event result under GameUI, then the rank page and the
// place page of one menu under UIStart. Each page is filled through the hub or a direct call,
// captured, and only then measured, so the rectangles belong to the layout that was just drawn.
TEST(OnlineResultDraw, TheEventResultAndThePlacePageDraw) {
    OffscreenGame game;
    // A machine without OpenGL skips the test instead of failing it. The runtime is used only past
    // this point.
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    Runtime& runtime = *game.runtime;
    ASSERT_TRUE(game.BootOffline(7));
    // Removed before any page opens, so that it can put nothing of its own over the pictures.
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    // Both singletons are dereferenced straight away, so this has to stay after the boot.
    GameUI& ui = *GameUI::Instance();
    GameServerClientUtility& hub = *GameServerClientUtility::Instance();
    // Each capture first runs the default 90 frames, which gives the page time to settle, and then
    // draws the frame that is kept.
    const auto capture = [&](const char* name) { return game.Capture(name); };
    const Rgb gold{255, 215, 0};

    // Four finishers as the server sends them, not in their order, one with a long name.
    auto event = std::make_shared<Kelm::OnlineEvent>();
    event->id = 1;
    event->name = "Paradise Loop Race";
    // By time the order is Lind 124, Vane 127, Berg 131, Marquez 140, so the winner is second in
    // this list.
    event->resultsStage = {Finisher("Bo", "Berg", 131.0f), Finisher("Rae", "Lind", 124.0f),
                           Finisher("Ines", "Marquez-Villanueva de la Torre y Alcantara", 140.0f),
                           Finisher("Tom", "Vane", 127.0f)};
    hub.MyOnlineEvent = event;
    // The start screen and the game each have their own GameUI; both are cleared so that no other
    // menu covers the result.
    UIStart::Instance()->UI()->HideAllMenusImmediate(false);
    ui.HideAllMenusImmediate(false);
    UIRemoteRaceResultMenu::Instance()->ShowEventResult(event, 0, "");
    {
        SCOPED_TRACE("online race result");
        std::optional<Png::Image> shot = capture("online-race-result");
        ASSERT_TRUE(shot);
        EXPECT_GT(Pictures::ColourCount(*shot), 10u) << "not blank";
        Handle<GameObject> list =
            runtime.Find("GameUI/RemoteRaceResult/Panel/Tabs/Result/Results/Content");
        ASSERT_TRUE(list);
        std::vector<GameObject*> rows;
        // Inactive children draw nothing and are passed over, so the count of four is of visible
        // rows.
        for (int i = 0; i < list->transform.ChildCount(); ++i)
            if (list->transform.GetChild(i)->gameObject->ActiveSelf())
                rows.push_back(list->transform.GetChild(i)->gameObject);
        ASSERT_EQ(rows.size(), 4u);
        const Rect panel =
            OffscreenGame::Pixels(*runtime.Find("GameUI/RemoteRaceResult/Panel/Tabs"));
        // Rows may overstep the tabs' sides by one pixel, for rounding. Heights count from the
        // bottom, so a row further down the list must have a smaller y than the one before it.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Rect r = OffscreenGame::Pixels(*rows[i]);
            EXPECT_GE(r.x, panel.x - 1) << i;
            EXPECT_LE(r.x + r.width, panel.x + panel.width + 1) << i;
            if (i > 0) {
                EXPECT_LT(r.y, OffscreenGame::Pixels(*rows[i - 1]).y) << i;
            }
        }
        // The loop above has shown that the first row is the top one. Near allows 6 per channel,
        // so a green of 209 to 221 still passes for gold.
        EXPECT_TRUE(Near(CentreOf(*shot, *rows[0]->transform.Find("Trophy")->gameObject), gold));
        const Rect finish =
            OffscreenGame::Pixels(*runtime.Find("GameUI/RemoteRaceResult/Panel/ButtonFinish"));
        // Only the brightest value is read, so the black reference colour plays no part; a bright
        // label on the button is enough.
        EXPECT_GT(Pictures::Inside(*shot, finish, Rgb{0, 0, 0}).brightest, 150) << "Finish";
    }
    ui.HideAllMenusImmediate(false);

    // The place page after the ride: second of twelve.
    hub.MyQuitStats =
        Kelm::OnlineQuitStats{"Paradise Loop Race", 380, 40, 420, 1000, 200, 1200, 2, 12};
    GameUI& start = *UIStart::Instance()->UI();
    start.ShowMenuImmediate("MultiplayerAchieve", true);
    auto* screen = runtime.Find("UIStart/MultiplayerAchieve")
                       ->GetComponent<UIMultiplayerEventAchievedMenu>()
                       .Get();
    ASSERT_NE(screen, nullptr);
    runtime.RunFrames(5);
    {
        SCOPED_TRACE("rank page");
        std::optional<Png::Image> shot = capture("online-rank-page");
        ASSERT_TRUE(shot);
        EXPECT_GT(Pictures::ColourCount(*shot), 5u) << "not blank";
    }
    // The place page on its own: the sequence past the rank page needs a ride's session.
    screen->achievements->ShowMenu("Result");
    // Makes sure the page really changed before its picture is judged.
    ASSERT_EQ(screen->CurrentPage(), "Result");
    {
        SCOPED_TRACE("place page");
        std::optional<Png::Image> shot = capture("online-place-page");
        ASSERT_TRUE(shot);
        const std::string page = "UIStart/MultiplayerAchieve/Panel/Achievements/Result/";
        // Under the overlay 65% of the silver is left: 230 × 0.65 = 149.5, hence the 150 below.
        // With a tolerance of 4, 226 to 234 or 146 to 154 passes in each channel.
        const Rgb silver{230, 230, 230};
        const Rect trophy = OffscreenGame::Pixels(*runtime.Find(page + "Podium/Trophy"));
        const Rgb centre = Pictures::At(*shot, static_cast<int>(trophy.x + trophy.width / 2),
                                        static_cast<int>(trophy.y + trophy.height / 2));
        // Silver, or silver under the start screen's overlay (black at 35%).
        EXPECT_TRUE(Near(centre, silver, 4) || Near(centre, Rgb{150, 150, 150}, 4))
            << centre.r << " " << centre.g << " " << centre.b;
        const Rect starters = OffscreenGame::Pixels(*runtime.Find(page + "Starters"));
        EXPECT_GT(Pictures::Inside(*shot, starters, Rgb{0, 0, 0}).brightest, 120) << "starters";
    }
    // The hub belongs to the runtime, so its event and stats are dropped while it still exists.
    hub.MyOnlineEvent.reset();
    hub.MyQuitStats.reset();
    // The window goes before the runtime. When an assertion returns early, the members' reverse
    // destruction gives the same order.
    game.backEnd.reset();
    game.runtime.reset();
}
