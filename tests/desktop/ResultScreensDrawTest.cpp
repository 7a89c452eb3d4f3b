// The in-race classification and the stored result screen in a real window (SDL's offscreen
// driver), and the points panel of the in-race screen: rows drawn where the layout puts them, in
// their alternating greys, with the winner's gold trophy. TAVRIN_KEEP_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIMiniClassificationMenu.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"

using namespace Engine;
using Pictures::Near;
using Pictures::Rgb;

namespace {

// The list's rows as drawn, top to bottom.
std::vector<GameObject*> Rows(Runtime& runtime, const std::string& content) {
    // An inactive child is left out, so the size tells how many rows are showing. If nothing is
    // found at the path, the loop ends at once and the list comes back empty; the callers' size
    // check then stops the test before a row is indexed.
    std::vector<GameObject*> rows;
    Handle<GameObject> list = runtime.Find(content);
    for (int i = 0; list && i < list->transform.ChildCount(); ++i) {
        if (list->transform.GetChild(i)->gameObject->ActiveSelf())
            rows.push_back(list->transform.GetChild(i)->gameObject);
    }
    return rows;
}

// Takes the one pixel in the middle of the object's rectangle. That suits a solid mark such as the
// trophy, but would say little about text, whose middle may fall between two letters.
Rgb CentreOf(const Png::Image& image, const GameObject& object) {
    const Rect r = OffscreenGame::Pixels(object);
    return Pictures::At(image, static_cast<int>(r.x + r.width / 2),
                        static_cast<int>(r.y + r.height / 2));
}

// A point of the row's own background: left of its name, right of its flag.
Rgb BackgroundOf(const Png::Image& image, const GameObject& row) {
    const Rect r = OffscreenGame::Pixels(row);
    const Rect name = OffscreenGame::Pixels(*row.transform.Find("Name")->gameObject);
    // Three pixels left of the name's cell and halfway up the row. With a name starting at x = 200
    // and a row from y = 300 that is 40 high, the pixel read is (197, 320).
    return Pictures::At(image, static_cast<int>(name.x) - 3, static_cast<int>(r.y + r.height / 2));
}

// Only the id, the last name and the time differ between finishers, so the rows of a list can be
// told apart by these.
Kelm::SessionResult Finisher(const std::string& id, const std::string& last, float time) {
    Kelm::SessionResult row;
    row.riderId = id;
    row.firstName = "Rider";
    row.lastName = last;
    row.countryCode = "BE";
    row.teamName = "Harrier Velo";
    row.time = time;
    return row;
}

}  // namespace

// Four screens are drawn one after another in a single running game: classification, points panel,
// stored result and list of stored results. The parts build on each other: the finishers made for
// the first are copied into the stored result, and that result is then put in the store for the
// last. Each part also hides what the one before it had opened, so they can't be reordered freely.
TEST(ResultScreensDraw, TheClassificationAndTheStoredResultDrawTheirRows) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    Runtime& runtime = *game.runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    // Removed before the frames below are run, so that it takes no part in them.
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    runtime.RunFrames(10);
    Vendor& store = *Vendor::Instance();
    store.SetOfflineMode(true);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    World& world = *World::Instance();
    GameUI& ui = *GameUI::Instance();

    const auto capture = [&](const char* name) { return game.Capture(name); };
    const Rgb gold{255, 215, 0};

    // A race of five with everyone in, as the classification shows it at the finish.
    auto session = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{},
        36000.0f, Kelm::Weather::Clear, nullptr);
    const char* names[] = {"Marsh", "Quill", "Abbot", "Vane", "Stroud"};
    // Times go up by seven seconds, 3600, 3607 and so on to 3628, so the finishers are already in
    // finishing order with no ties.
    for (int i = 0; i < 5; ++i)
        session->results.push_back(
            Finisher("r" + std::to_string(i), names[i], 3600.0f + 7.0f * static_cast<float>(i)));
    session->playersTotal = 5;
    // The session is handed to the world before the classification is shown, so that its results
    // are there when the menu opens.
    world.session = session;
    // Both the start screen's menus and the game's are hidden first; anything left open could
    // cover the pixels that are sampled below.
    UIStart::Instance()->UI()->HideAllMenusImmediate(false);
    ui.HideAllMenusImmediate(false);
    ui.ShowMenuImmediate("Classification", true);
    {
        SCOPED_TRACE("classification");
        std::optional<Png::Image> shot = capture("classification");
        ASSERT_TRUE(shot);
        EXPECT_GT(Pictures::ColourCount(*shot), 10u) << "not blank";
        const std::vector<GameObject*> rows =
            Rows(runtime, "GameUI/Classification/Panel/Classement/Content");
        ASSERT_EQ(rows.size(), 5u);
        const Rect list =
            OffscreenGame::Pixels(*runtime.Find("GameUI/Classification/Panel/Classement"));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Rect r = OffscreenGame::Pixels(*rows[i]);
            // Each row inside the list, below the one before it.
            EXPECT_GE(r.x, list.x - 1);
            // Screen y grows upwards here, so y plus height is the row's top edge. One pixel of
            // slack allows for rounding.
            EXPECT_LE(r.y + r.height, list.y + list.height + 1);
            if (i > 0) {
                EXPECT_LT(r.y, OffscreenGame::Pixels(*rows[i - 1]).y);
            }
            // Rows 0, 2 and 4 are 15 and rows 1 and 3 are 35. The gap of 20 is far wider than the
            // tolerance of 3, so a swapped order would fail.
            const int grey = i % 2 == 1 ? 35 : 15;
            EXPECT_TRUE(Near(BackgroundOf(*shot, *rows[i]), Rgb{grey, grey, grey}, 3));
            // The name is drawn in its cell: light text over the row's grey.
            const Rect name = OffscreenGame::Pixels(*rows[i]->transform.Find("Name")->gameObject);
            // The row's grey is at most 35, so a cell without text can't reach 150.
            EXPECT_GT(Pictures::Inside(*shot, name, Rgb{grey, grey, grey}).brightest, 150);
        }
        // The first row must show gold and the fourth must not, which catches a trophy drawn alike
        // on each row. The second and third rows are not looked at.
        EXPECT_TRUE(Near(CentreOf(*shot, *rows[0]->transform.Find("Trophy")->gameObject), gold));
        EXPECT_FALSE(Near(CentreOf(*shot, *rows[3]->transform.Find("Trophy")->gameObject), gold));
    }
    ui.HideMenuImmediate("Classification");

    // The points panel of the in-race screen before a sprint line.
    session->resultsSprint.clear();
    for (int i = 0; i < 3; ++i) {
        // The three rows are given 20, 15 and 10 points.
        Kelm::PointsResult row(20.0f - 5.0f * static_cast<float>(i));
        row.firstName = "Rider";
        row.lastName = names[i];
        row.countryCode = "BE";
        session->resultsSprint.push_back(row);
    }
    ui.ShowMenuImmediate("Ingame");
    UIMiniClassificationMenu& mini = *UIMiniClassificationMenu::Instance();
    // The panel's opacity is set by hand rather than waiting for the game to bring it up, and is
    // put back to 0 after the picture.
    mini.gameObject->GetComponent<CanvasGroup>()->alpha = 1;
    mini.type = Kelm::MiniClassificationType::Sprint;
    mini.SetDistanceToPoint(850);
    {
        SCOPED_TRACE("points panel");
        std::optional<Png::Image> shot = capture("points-panel");
        ASSERT_TRUE(shot);
        const Rect panel = OffscreenGame::Pixels(*mini.gameObject);
        const std::vector<GameObject*> rows =
            Rows(runtime, "GameUI/Ingame/MiniClass/Classement/Content");
        ASSERT_EQ(rows.size(), 3u);
        for (GameObject* row : rows) {
            const Rect r = OffscreenGame::Pixels(*row);
            EXPECT_GE(r.x, panel.x);
            EXPECT_LE(r.x + r.width, panel.x + panel.width + 1);
            // With y growing upwards this is the row's bottom edge: the last row must not hang out
            // of the panel.
            EXPECT_GE(r.y, panel.y);
            const Rect points = OffscreenGame::Pixels(*row->transform.Find("Points")->gameObject);
            EXPECT_GT(Pictures::Inside(*shot, points, Rgb{0, 0, 0}).brightest, 150)
                << "points text";
        }
        for (const char* text : {"Label", "Distance"}) {
            const Rect r = OffscreenGame::Pixels(*mini.transform->Find(text)->gameObject);
            EXPECT_GT(Pictures::Inside(*shot, r, Rgb{0, 0, 0}).brightest, 150) << text;
        }
    }
    mini.gameObject->GetComponent<CanvasGroup>()->alpha = 0;
    ui.HideAllMenusImmediate(false);
    // The world lets go of the race, but the local pointer still holds it, and its results are
    // copied into the stored result below.
    world.session = nullptr;

    // The stored result's finishing list on the start screen.
    auto result = std::make_shared<Kelm::RaceResult>();
    result->name = "Coast Classic - Short - Riders Paradise";
    for (const Kelm::SessionResult& row : session->results)
        result->results.push_back(row);
    UIRaceResultMenu::Instance()->ShowRaceResult(result, 0, "");
    runtime.RunFrames(60);
    // Without a web service the content notice comes up; it is not what is looked at.
    ui.HideAllMenusImmediate(false);
    {
        SCOPED_TRACE("race result");
        std::optional<Png::Image> shot = capture("race-result");
        ASSERT_TRUE(shot);
        EXPECT_GT(Pictures::ColourCount(*shot), 10u) << "not blank";
        const std::vector<GameObject*> rows =
            Rows(runtime, "UIStart/RaceResult/Panel/Tabs/Result/Results/Content");
        ASSERT_EQ(rows.size(), 5u);
        // The start screen's overlay (black at 35%) lies over the screens placed beneath it.
        const auto dimmed = [](Rgb c) {
            // Keeps 65% of the value and rounds to the nearest whole number: 35 becomes 23, 55
            // becomes 36, and the gold 255, 215, 0 becomes 166, 140, 0.
            const auto d = [](int v) { return static_cast<int>(v * 0.65f + 0.5f); };
            return Rgb{d(c.r), d(c.g), d(c.b)};
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // These rows are lighter than those of the classification. Once dimmed they are 23 and
            // 36, still 13 apart, so the tolerance of 3 keeps the two greys distinct.
            const int grey = i % 2 == 1 ? 55 : 35;
            EXPECT_TRUE(Near(BackgroundOf(*shot, *rows[i]), dimmed(Rgb{grey, grey, grey}), 3)) << i;
        }
        EXPECT_TRUE(
            Near(CentreOf(*shot, *rows[0]->transform.Find("Trophy")->gameObject), dimmed(gold)));
    }

    // The list of stored results, opened from the career dashboard.
    result->id = "classic";
    result->created = true;
    // The store files results under their id, so the id has to be set before this call. It must
    // also come before the menu is opened, which lists what the store holds.
    store.raceResults.Set(result->id, result);
    UIStart::Instance()->UI()->ShowMenuImmediate("RaceResults", true);
    runtime.RunFrames(60);
    ui.HideAllMenusImmediate(false);
    {
        SCOPED_TRACE("race results");
        std::optional<Png::Image> shot = capture("race-results");
        ASSERT_TRUE(shot);
        const std::vector<GameObject*> rows =
            Rows(runtime, "UIStart/RaceResults/Panel/RaceResults/Content");
        // One result was put in the store, so exactly one row is expected; a leftover or a doubled
        // row fails here.
        ASSERT_EQ(rows.size(), 1u);
        const Rect name = OffscreenGame::Pixels(*rows[0]->transform.Find("Name")->gameObject);
        EXPECT_GT(Pictures::Inside(*shot, name, Rgb{0, 0, 0}).brightest, 120) << "the name";
    }
    // The back end was started on the runtime and goes first, while the runtime still exists. The
    // references to the store, the world and the menus must not be used after this.
    game.backEnd.reset();
    game.runtime.reset();
}
