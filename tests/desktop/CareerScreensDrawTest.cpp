// The way into the career in a real window (SDL's offscreen driver): the dashboard after
// login, the career dashboard, the calendar and the first page after a career race, each
// drawn with its panels and texts where the layout puts them. TAVRIN_KEEP_SHOTS=DIR keeps
// the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UICalendar.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/TempDir.h"
#include "support/TestMapRecords.h"

using namespace Engine;
constexpr auto Pixels = &OffscreenGame::Pixels;
using Pictures::Near;
using Pictures::Rgb;

TEST(CareerScreensDraw, TheWayIntoTheCareerIsDrawnScreenByScreen) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    std::unique_ptr<Runtime>& runtime = game.runtime;
    std::unique_ptr<DesktopBackEnd>& backEnd = game.backEnd;
    ASSERT_TRUE(game.BootOffline(7001));
    Vendor& store = *Vendor::Instance();
    auto team = std::make_shared<Kelm::Team>();
    team->id = "career";
    team->name = "Harrier Velo";
    team->countryCode = "BE";
    team->kredos = 123456;
    team->seasonPoints = 340;
    store.teams.Set(team->id, team);
    store.myPlayerData->campaign.teamId = team->id;
    World::Instance()->BeginnerGoalsShown = true;
    GameUI& start = *UIStart::Instance()->StartUI();

    // Shows a menu, draws it and checks that `panel` is drawn in its colour at its left edge and
    // that the text at `text` stands out from the panel.
    // Lets the shown screen settle and draws it, keeping the picture when asked.
    const auto picture = [&](const char* name) {
        runtime->RunFrames(60);
        // Without a web service the content notice comes up; it is not what is looked at.
        GameUI::Instance()->HideAllMenusImmediate(false);
        backEnd->CaptureNextFrame();
        runtime->Step();
        std::optional<Png::Image> image = backEnd->TakeCapture();
        if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"); keep != nullptr && image)
            FileSystem::WriteFile(std::string(keep) + "/" + name + ".png",
                                  Png::Encode(*image).Value());
        return image;
    };
    const auto shot = [&](const char* name, const std::function<void()>& show,
                          const std::string& panel, Rgb colour, const std::string& text) {
        SCOPED_TRACE(name);
        show();
        const auto image = picture(name);
        ASSERT_TRUE(image.has_value());
        auto box = runtime->Find(panel);
        ASSERT_TRUE(box) << panel;
        const Rect r = Pixels(*box);
        EXPECT_TRUE(Near(
            Pictures::At(*image, static_cast<int>(r.x + 5), static_cast<int>(r.y + r.height / 2)),
            colour))
            << panel;
        auto label = runtime->Find(text);
        ASSERT_TRUE(label) << text;
        EXPECT_GT(Pictures::Inside(*image, Pixels(*label), colour).differing, 100) << text;
    };
    const Rgb panel{0x20, 0x24, 0x28};
    shot(
        "dashboard", [&] { start.ShowMenuImmediate("Dashboard"); }, "UIStart/Dashboard/Panel",
        panel, "UIStart/Dashboard/Panel/ButtonCampaign");
    shot(
        "career-dashboard", [&] { start.ShowMenuImmediate("DashboardCampaign"); },
        "UIStart/DashboardCampaign/Panel/RightPanels/TeamSummary", panel,
        "UIStart/DashboardCampaign/Panel/RightPanels/TeamSummary/TeamName");
    shot(
        "calendar",
        [&] {
            start.GetMenu("Calendar")
                ->GetComponent<UICalendar>()
                ->ShowCalendar(Engine::DateTime::Now());
        },
        "UIStart/Calendar/Panel/Calendar", panel, "UIStart/Calendar/Panel/Calendar/Date");
    // The staff table lies on a panel of its own: the start screen's title behind the team
    // editor does not show between its rows (with no staff, anywhere in the list).
    {
        SCOPED_TRACE("staff");
        start.HideAllMenusImmediate();
        UITeamMenu::Instance()->ShowTeam(team, "", false);
        runtime->RunFrames(30);
        UITeamMenu::Instance()->ShowTabMenu("Staff");
        const auto image = picture("staff");
        ASSERT_TRUE(image.has_value());
        auto list = runtime->Find("UIStart/Team/Panel/Tabs/Staff/StaffList");
        ASSERT_TRUE(list);
        EXPECT_LT(Pictures::Inside(*image, Pixels(*list), Rgb{0, 0, 0}).brightest, 0x40);
    }
    shot(
        "post-race",
        [&] {
            auto session = std::make_shared<Kelm::SessionRacing>(
                store.maps.Get("RidersParadise"), nullptr, Kelm::Discipline::Road,
                std::vector<std::shared_ptr<Kelm::Rider>>{}, 12.0f, Kelm::Weather::Clear, nullptr);
            session->teamStartSnapshot = std::make_shared<Kelm::Team>(team->Clone());
            session->teamStartSnapshot->seasonPoints = 300;
            World::Instance()->snapshotSession = session;
            start.ShowMenuImmediate("RaceResult");
            start.ShowMenuImmediate("CampaignRaceAchieved");
        },
        "UIStart/CampaignRaceAchieved/Panel", Rgb{0x1B, 0x27, 0x33},
        "UIStart/CampaignRaceAchieved/Panel/Achievements/SeasonPoints/Points");
    backEnd.reset();
    runtime.reset();
}
