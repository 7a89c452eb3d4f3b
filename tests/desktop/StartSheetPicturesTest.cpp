// The start of a time trial in a real window (SDL's offscreen driver with Mesa's software
// renderer): the roll-out card with its start list before the roll-out, then the start sheet
// once the race has rolled out. Each picture shows something, every row is drawn where the
// layout puts it in the colour its rider calls for. The pictures are written to
// TAVRIN_KEEP_SHOTS, or else to the folder "start-sheet-pictures" of the working folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Ingame/UIStartListRolloutMenu.h"
#include "Scripts/UI/Ingame/UIStartSheetMenu.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/Renderer.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/TestMapRecords.h"

using namespace Engine;
using Pictures::Near;
using Pictures::Rgb;

namespace {

constexpr float Frame = 0.05f;

Rgb ToRgb(const Color& c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

// Pixels of the rectangle within `tolerance` of the colour.
int PixelsNear(const Png::Image& image, const Rect& r, Rgb colour, int tolerance) {
    int count = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                Near(Pictures::At(image, x, y), colour, tolerance))
                ++count;
    return count;
}

std::vector<GameObject*> Rows(Runtime& runtime, const std::string& content) {
    std::vector<GameObject*> rows;
    if (Handle<GameObject> box = runtime.Find(content))
        for (Transform* child : box->transform.Children())
            if (!child->gameObject->IsDestroyed())
                rows.push_back(child->gameObject);
    return rows;
}

TEST(StartSheetPictures, TheStartListAndTheStartSheetDrawTheirRowsWhereTheLayoutSays) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    Runtime& runtime = *game.runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    const auto rideUntil = [&](const std::function<bool()>& condition, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
            if (condition())
                return true;
            runtime.Step(Frame);
        }
        return condition();
    };
    ASSERT_TRUE(
        rideUntil([&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }, 300));
    Vendor& store = *Vendor::Instance();
    World& world = *World::Instance();
    LoadTestMapRecords(store);
    std::vector<std::shared_ptr<Kelm::Rider>> entrants = AddCareerAndRival(store);
    // The career team has a time-trial kit of its own; the rival's record has none.
    store.teams.Get("career")->ttKit = Kelm::Kit::DefaultTTKit();
    store.teams.Get("career")->ttKit.skinsuit = "KitSkinsuits_SierraNorte";
    auto race = std::make_shared<Kelm::Race>(store.races.Get("HighRidge-Classic")->Clone());
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    auto session = world.StartRacing(race, entrants[2], entrants, 36000, Kelm::Weather::Clear, 0, 0,
                                     0.8f, 0, 10);
    ASSERT_TRUE(session);
    ASSERT_TRUE(rideUntil([&] { return session->loaded && !world.SceneLoading; }, 600));
    runtime.Step(Frame * 4);

    // Spawned for a time trial, each rider wears his team's skinsuit (the default one for a
    // team without a kit) and no jersey or shorts, on every level of detail.
    for (auto& rider : runtime.FindObjectsOfType<Player>()) {
        if (!rider->rider || !rider->team)
            continue;
        SCOPED_TRACE(rider->gameObject->name);
        const std::string suit =
            rider->team->id == "career" ? "KitSkinsuits_SierraNorte" : "KitSkinsuits_Brac";
        for (const Handle<Renderer>& body : {rider->lodStage1Renderer, rider->lodStage2Renderer,
                                             rider->lodStage3Renderer, rider->lodStage4Renderer}) {
            ASSERT_TRUE(body);
            ASSERT_GT(body->materials.size(), static_cast<std::size_t>(Player::ShortsSlot));
            EXPECT_EQ(body->materials[Player::SkinsuitSlot]->name, suit);
            EXPECT_EQ(body->materials[Player::JerseySlot]->color.a, 0.0f);
            EXPECT_EQ(body->materials[Player::ShortsSlot]->color.a, 0.0f);
        }
    }

    const char* keep = std::getenv("TAVRIN_KEEP_SHOTS");
    const std::string folder = keep ? keep : "start-sheet-pictures";
    std::filesystem::create_directories(folder);
    const auto take = [&](const char* name) {
        game.backEnd->CaptureNextFrame();
        runtime.Step(Frame);
        std::optional<Png::Image> picture = game.backEnd->TakeCapture();
        if (picture)
            FileSystem::WriteFile(folder + "/" + name + ".png", Png::Encode(*picture).Value());
        return picture;
    };

    // Before the roll-out: the card's start list, each name in its team's colour in its row.
    const std::string list = "GameUI/Rollout/Card/StartList";
    std::optional<Png::Image> card = take("rollout-start-list");
    ASSERT_TRUE(card);
    EXPECT_GT(Pictures::ColourCount(*card), 10u) << "not blank";
    const auto& colours = runtime.Find(list)->GetComponent<UIStartListRolloutMenu>()->teamColors;
    std::vector<GameObject*> rows = Rows(runtime, list + "/Content");
    ASSERT_EQ(rows.size(), 4u);
    float lastTop = 1e9f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("start list row " + std::to_string(i));
        const Rect row = OffscreenGame::Pixels(*rows[i]);
        EXPECT_LT(row.y + row.height, lastTop + 1) << "rows run top to bottom";
        lastTop = row.y;
        GameObject* name = rows[i]->transform.Find("Name")->gameObject;
        const Rgb colour = ToRgb(name->GetComponent<Text>()->color);
        const Rect text = OffscreenGame::Pixels(*name);
        EXPECT_GT(PixelsNear(*card, text, colour, 40), 15) << "the name in its team colour";
        const bool known = colour == ToRgb(colours[0]) || colour == ToRgb(colours[1]);
        EXPECT_TRUE(known);
    }
    // The card lies over the in-race panels: where the live metrics reach under its title,
    // the title's letters are drawn in their own white, not dimmed behind the metrics.
    Handle<GameObject> metrics = runtime.Find("GameUI/Ingame/Metrics");
    ASSERT_TRUE(metrics);
    const Rect title = OffscreenGame::Pixels(*runtime.Find("GameUI/Rollout/Card/Title"));
    const Rect metricsRect = OffscreenGame::Pixels(*metrics);
    const Rect under{title.x, std::max(title.y, metricsRect.y),
                     metricsRect.x + metricsRect.width - title.x,
                     std::min(title.y + title.height, metricsRect.y + metricsRect.height) -
                         std::max(title.y, metricsRect.y)};
    ASSERT_GT(under.width, 10) << "the metrics reach under the title";
    ASSERT_GT(under.height, 10);
    Text& titleText = *runtime.Find("GameUI/Rollout/Card/Title")->GetComponent<Text>();
    titleText.SetEnabled(false);
    std::optional<Png::Image> noTitle = take("rollout-without-title");
    titleText.SetEnabled(true);
    ASSERT_TRUE(noTitle);
    int letters = 0, white = 0;
    for (int y = static_cast<int>(under.y); y < static_cast<int>(under.y + under.height); ++y)
        for (int x = static_cast<int>(under.x); x < static_cast<int>(under.x + under.width); ++x) {
            const Rgb p = Pictures::At(*card, x, y);
            if (p == Pictures::At(*noTitle, x, y))
                continue;
            ++letters;
            white += Near(p, Rgb{255, 255, 255}, 12) ? 1 : 0;
        }
    ASSERT_GT(letters, 40) << "the title is drawn there";
    EXPECT_GT(white * 4, letters) << "the title's letters are dimmed by the metrics over them";

    // The roll-out: the start sheet lists the four riders still to start.
    const std::string sheet = "GameUI/Ingame/StartSheet";
    Handle<GameObject> start = runtime.Find("GameUI/Rollout/StartRacingButton");
    ASSERT_TRUE(start && start->GetComponent<Button>()->Press());
    // The card fades out over a fifth of a second.
    runtime.Step(Frame * 10);
    ASSERT_EQ(runtime.Find("GameUI/Rollout")->GetComponent<CanvasGroup>()->alpha, 0.0f);
    ASSERT_EQ(runtime.Find(sheet)->GetComponent<CanvasGroup>()->alpha, 1.0f);
    std::optional<Png::Image> shot = take("start-sheet");
    ASSERT_TRUE(shot);
    EXPECT_GT(Pictures::ColourCount(*shot), 10u) << "not blank";
    const UIStartSheetMenu& menu = *UIStartSheetMenu::Instance();
    rows = Rows(runtime, sheet + "/StartList/Content");
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("start sheet row " + std::to_string(i));
        const Rect row = OffscreenGame::Pixels(*rows[i]);
        const Player* rider =
            static_cast<const Kelm::TTStartPlayer&>(*menu.itemSimplexes[i].ttStartItem)
                .player->GetComponent<Player>()
                .Get();
        ASSERT_NE(rider, nullptr);
        Color expected = UIStartSheetMenu::RowBackground(static_cast<int>(i), 1.0f);
        if (rider == session->myPlayer.Get())
            expected = menu.activeColor;
        else if (rider->team->id == "career")
            expected = menu.friendlyColor;
        const int y = static_cast<int>(row.y + row.height / 2);
        const Rgb at = Pictures::At(*shot, static_cast<int>(row.x + 3), y);
        if (i % 2 == 1) {
            EXPECT_TRUE(Near(at, ToRgb(expected), 3)) << at.r << "," << at.g << "," << at.b;
        } else {
            // Seen through at 0.7 over what lies beside the list; the world behind differs a
            // little from there to here.
            const Rgb under = Pictures::At(*shot, static_cast<int>(row.x - 4), y);
            const Rgb target{static_cast<int>(0.7f * ToRgb(expected).r + 0.3f * under.r),
                             static_cast<int>(0.7f * ToRgb(expected).g + 0.3f * under.g),
                             static_cast<int>(0.7f * ToRgb(expected).b + 0.3f * under.b)};
            EXPECT_TRUE(Near(at, target, 25)) << at.r << "," << at.g << "," << at.b;
        }
        for (const char* part : {"Name", "Number", "Time"}) {
            const Rect box = OffscreenGame::Pixels(*rows[i]->transform.Find(part)->gameObject);
            EXPECT_GT(PixelsNear(*shot, box, Rgb{255, 255, 255}, 60), 5) << part << " is drawn";
        }
    }
    const Rect amount = OffscreenGame::Pixels(*runtime.Find(sheet + "/Progress/Amount"));
    EXPECT_GT(PixelsNear(*shot, amount, Rgb{255, 255, 255}, 60), 5) << "the progress is drawn";

    world.QuitGame();
    rideUntil([&] { return !world.Unloading(); }, 60);
    game.backEnd.reset();
    game.runtime.reset();
}

}  // namespace
