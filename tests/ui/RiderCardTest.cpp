/*
 * Opens the rider card through UIService for riders built in each test, then reads the card's
 * texts and sizes back from the UI tree. Expected figures are mostly computed from the same rider,
 * so the tests check how the card rounds and words them. ShowRiderCard has to be called again
 * after a rider or a permission changes, because that call is what fills the card.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Rating.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "ui/TeamScreensFixture.h"

namespace {

// A plain character pointer, so it must be wrapped in std::string before a literal can be added to
// it.
constexpr const char* Card = "UIStart/RiderCard/Panel/";

class RiderCard : public TeamScreens {
protected:
    std::string Shown(const std::string& path) const { return harness.TextOf(Card + path); }
    // The button is judged by the alpha of its group, not by whether its object is active.
    bool EditShown() const {
        return harness.Get<Engine::CanvasGroup>(std::string(Card) + "ButtonEdit").alpha > 0;
    }
    Engine::RectTransform& Segment(const char* name) const {
        return harness.Get<Engine::RectTransform>(std::string(Card) + "Abilities/" + name);
    }
};

}  // namespace

TEST_F(RiderCard, ATeamlessRiderShowsNoTeamAndHisFigures) {
    auto rider = AddRider("free", "Jan", "Vos");
    Kelm::UIService::ShowRiderCard(rider);
    harness.Advance();
    ASSERT_TRUE(start->IsMenuShowing("RiderCard"));
    EXPECT_EQ(Shown("FullName"), "VOS Jan");
    EXPECT_EQ(Shown("TeamName"), "-");
    EXPECT_EQ(Shown("Box/Metrics/Weight"), "70.0kg");
    EXPECT_EQ(Shown("Box/Metrics/Height"), "1.85m");
    EXPECT_EQ(Shown("Box/Metrics/DOB"), rider->dateOfBirth.ToString("d"));
    // The age depends on the day the test runs, so it is computed here and cut to whole years like
    // the card's.
    EXPECT_EQ(Shown("Box/Metrics/Age"), std::to_string(static_cast<int>(rider->Age())) + " years");
    EXPECT_EQ(Shown("Box/Power/Fitness"), "60%");
    const float z4 = rider->ZoneToWPKG(4);
    // Watts per kilogram times the 70 kg shown above, rounded down to whole watts.
    EXPECT_EQ(Shown("Box/Power/FTPWatts"),
              std::to_string(static_cast<int>(std::floor(z4 * 70.0))) + "w");
    EXPECT_FLOAT_EQ(harness.Get<Rating>(std::string(Card) + "Box/Metrics/Rating").rating,
                    rider->Rating() * 5);
}

TEST_F(RiderCard, ASignedRiderShowsHisTeamAndContractYears) {
    auto rider = AddRider("signed", "Piet", "Maes", team, 1, 30000);
    rider->contractStart = Engine::DateTime(2024, 1, 1, Engine::DateTimeKind::Utc);
    rider->contractEnds = Engine::DateTime(2026, 12, 31, Engine::DateTimeKind::Utc);
    Kelm::UIService::ShowRiderCard(rider);
    EXPECT_EQ(Shown("TeamName"), "Kestrel Racing (2024-2026)");
}

TEST_F(RiderCard, TheEditButtonShowsOnlyForRidersThePlayerMayEdit) {
    auto rider = AddRider("preset", "Ada", "Kerr");
    rider->readOnly = true;
    Kelm::UIService::ShowRiderCard(rider);
    EXPECT_FALSE(EditShown());
    // The switch overrides a read-only rider. It is turned off again below so that the last case
    // rests on `readOnly` alone.
    World::Instance()->TEST_EDIT_ALL = true;
    Kelm::UIService::ShowRiderCard(rider);
    EXPECT_TRUE(EditShown());
    World::Instance()->TEST_EDIT_ALL = false;
    rider->readOnly = false;
    Kelm::UIService::ShowRiderCard(rider);
    EXPECT_TRUE(EditShown());

    ASSERT_TRUE(harness.Click(std::string(Card) + "ButtonEdit/Button"));
    harness.Advance();
    EXPECT_TRUE(start->IsMenuShowing("Rider"));
    EXPECT_FALSE(start->IsMenuShowing("RiderCard"));
}

TEST_F(RiderCard, TheAbilitiesBarSplitsItsWidthByEachAbilitysShare) {
    struct Case {
        float sprint, climb, punchy, tt;
        const char* percents[4];
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f, {"25%", "25%", "25%", "25%"}},
        {0.3f, 0.3f, 0.3f, 0.0f, {"33%", "33%", "33%", "0%"}},  // floored apart: 99 in all
        {0, 0, 0, 0, {"0%", "0%", "0%", "0%"}},                 // nothing to balance
    };
    for (const Case& c : cases) {
        auto rider = AddRider("r", "Jan", "Vos");
        rider->stats.sprint = c.sprint;
        rider->stats.climb = c.climb;
        rider->stats.punchy = c.punchy;
        rider->stats.timeTrial = c.tt;
        Kelm::UIService::ShowRiderCard(rider);
        const float width =
            harness.Get<Engine::RectTransform>(std::string(Card) + "Abilities").Width();
        const float total = c.sprint + c.climb + c.punchy + c.tt;
        float x = 0;
        int i = 0;
        for (const char* name : {"Sprint", "Climb", "Punchy", "TT"}) {
            SCOPED_TRACE(name);
            // Guards the rider without any abilities, whose total of zero would otherwise be
            // divided by.
            const float share =
                total > 0 ? std::array<float, 4>{c.sprint, c.climb, c.punchy, c.tt}[i] / total : 0;
            EXPECT_NEAR(Segment(name).sizeDelta.x, width * share, 0.01f);
            EXPECT_NEAR(Segment(name).anchoredPosition.x, x, 0.01f);
            EXPECT_EQ(harness.TextOf(std::string(Card) + "Abilities/" + name + "/Pcnt"),
                      c.percents[i]);
            // Each segment starts where the previous one ends: four equal shares start at 0, 25,
            // 50 and 75 percent of the width. Widths use the exact share, so three thirds still
            // fill the bar although their labels add up to 99.
            x += width * share;
            ++i;
        }
    }
}
