// Who the time trial's start sheet lists, in which order and with which numbers, for every
// format of race; the rows' backgrounds and countdowns; the roll-out card's texts and the
// start list's name colours; the split panel's place and gap against a fixed set of results.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Ingame/UIRolloutMenu.h"
#include "Scripts/UI/Ingame/UIStartListRolloutMenu.h"
#include "Scripts/UI/Ingame/UIStartSheetMenu.h"
#include "Scripts/UI/Ingame/UITimesTTMenu.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "WorldFixture.h"
#include "engine/Services/NumberFormat.h"

namespace {

// Builds small race and training sessions in code, passes them to the static functions that give
// the menus their contents, and compares the returned rows, texts and colours. Race() is the
// shared builder for the start sheet tests: it fills the session's riders, teams and totals. The
// tests then mark who has started, on a rider's riderAI or in the session's teamsStartedTT, and
// this has to happen before SheetOf is called. The split panel is tested differently, as a
// component on a runtime object whose result list the test fills and later clears.
struct StartSheetOrder : WorldFixture {
    // A race of `format` with riders "r0".."r<n-1>" in spawn order, teams by `teamOf`.
    std::shared_ptr<Kelm::SessionRacing> Race(Kelm::RaceFormat format, int riders,
                                              const std::vector<std::string>& teamOf) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = "tt";
        race->format = format;
        // Only the Road format gets the Road discipline; both time trial formats run as TimeTrial
        // and differ by race->format alone.
        auto session = std::make_shared<Kelm::SessionRacing>(
            nullptr, nullptr,
            format == Kelm::RaceFormat::Road ? Kelm::Discipline::Road : Kelm::Discipline::TimeTrial,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 36000, Kelm::Weather::Clear, race);
        // The teams go in as career, rival, alpha, which is not the order the team sheet is
        // expected to show. A sheet that merely copied session->teams would therefore fail the
        // team cases.
        for (const char* id : {"career", "rival", "alpha"}) {
            const char* name = id[0] == 'c'   ? "Career Team"
                               : id[0] == 'r' ? "Rival Team"
                                              : "Alpha Squad";
            // Race() runs once per case within one test, so a team already in the store is reused
            // and later cases share the same team objects.
            auto team = store->teams.Get(id) ? store->teams.Get(id) : AddTeam(id, name);
            session->teams.push_back(team);
        }
        for (int i = 0; i < riders; ++i) {
            // Riders are dealt to the teams in turn: with three teams, r0 and r3 both land in
            // teamOf[0]. The list must not be empty, because its size is the divisor, and its ids
            // must be among the three teams set up above.
            const std::string team = teamOf[static_cast<std::size_t>(i) % teamOf.size()];
            Engine::Handle<Player> player =
                MakeRider("r" + std::to_string(i), store->teams.Get(team));
            player->rider->firstName = "Ann";
            session->players.push_back(player);
        }
        // Has to follow the loop, so that originPlayers receives the whole spawn order and not a
        // part of it.
        session->originPlayers = session->players;
        session->playersTotal = riders;
        session->teamsTotal = static_cast<int>(session->teams.size());
        return session;
    }
};

// Joins each row's name and number into one string, such as "Alpha Squad #2", so that a single
// vector comparison covers order, names and numbers. Rows for individual riders are expected to
// carry number 0.
std::vector<std::string> Names(const UIStartSheetMenu::Sheet& sheet) {
    std::vector<std::string> names;
    for (const auto& entry : sheet.entries)
        names.push_back(entry->name + " #" + std::to_string(entry->raceNumber));
    return names;
}

TEST_F(StartSheetOrder, TheSheetListsWhoIsStillToStartInStartOrder) {
    struct Case {
        const char* name;
        Kelm::RaceFormat format;
        int riders;
        std::vector<int> startedRiders;  // indexes into the spawn order
        std::vector<std::string> startedTeams;
        // An empty vector is a different expectation from none: the sheet exists but has no rows
        // left, as when everyone has started.
        std::optional<std::vector<std::string>> expected;  // none: no start sheet at all
        // Counts those already away as well: with five riders and two started, three rows remain
        // but the total stays 5. In the team format it counts teams, so six riders in three teams
        // give 3.
        int total;
    } cases[] = {
        {"a road race has no start sheet", Kelm::RaceFormat::Road, 4, {}, {}, std::nullopt, 0},
        {"individual: from the back of the spawn order",
         Kelm::RaceFormat::IndividualTimeTrial,
         3,
         {},
         {},
         std::vector<std::string>{"Ann R2 #0", "Ann R1 #0", "Ann R0 #0"},
         3},
        {"individual: a started rider leaves the sheet wherever he stood",
         Kelm::RaceFormat::IndividualTimeTrial,
         5,
         {4, 1},
         {},
         std::vector<std::string>{"Ann R3 #0", "Ann R2 #0", "Ann R0 #0"},
         5},
        {"individual: everyone started leaves an empty sheet",
         Kelm::RaceFormat::IndividualTimeTrial,
         2,
         {0, 1},
         {},
         std::vector<std::string>{},
         2},
        {"team: the career team first, then by name, numbered by that order",
         Kelm::RaceFormat::TeamTimeTrial,
         6,
         {},
         {},
         std::vector<std::string>{"Career Team #1", "Alpha Squad #2", "Rival Team #3"},
         3},
        {"team: a started team leaves, the others keep their numbers",
         Kelm::RaceFormat::TeamTimeTrial,
         6,
         {},
         {"career", "rival"},
         std::vector<std::string>{"Alpha Squad #2"},
         3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto session = Race(test.format, test.riders, {"career", "rival", "alpha"});
        for (int i : test.startedRiders)
            session->players[static_cast<std::size_t>(i)]->riderAI->SetStartedRiding(true);
        // In the team cases no rider is marked as started, so an entry in teamsStartedTT is by
        // itself enough to take a team off the sheet.
        for (const std::string& id : test.startedTeams)
            session->teamsStartedTT.push_back(store->teams.Get(id));
        const std::optional<UIStartSheetMenu::Sheet> sheet = UIStartSheetMenu::SheetOf(*session);
        // Comparing presence first makes the dereferences below valid: once both sides agree,
        // skipping a missing sheet also skips a missing expectation.
        ASSERT_EQ(sheet.has_value(), test.expected.has_value());
        if (!sheet)
            continue;
        EXPECT_EQ(Names(*sheet), *test.expected);
        EXPECT_EQ(sheet->total, test.total);
    }
}

TEST_F(StartSheetOrder, ThirtyRidersOfWhomTwelveStartedLeaveEighteenInReverseOrder) {
    auto session = Race(Kelm::RaceFormat::IndividualTimeTrial, 30, {"career", "rival"});
    // The start runs from the back: the last twelve of the spawn order are away.
    for (int i = 18; i < 30; ++i)
        session->players[static_cast<std::size_t>(i)]->riderAI->SetStartedRiding(true);
    const auto sheet = UIStartSheetMenu::SheetOf(*session);
    ASSERT_TRUE(sheet);
    // Stops the test on a wrong count, since the loop below indexes exactly 18 rows.
    ASSERT_EQ(sheet->entries.size(), 18u);
    // The first number is those already away: 30 in total less the 18 rows still listed gives 12.
    EXPECT_EQ(UIStartSheetMenu::ProgressText(*sheet), "12/30");
    for (std::size_t i = 0; i < 18; ++i) {
        // A static_cast does no check at run time; the type field compared next is what shows that
        // the row stands for a rider and not a team.
        const auto& entry = static_cast<const Kelm::TTStartPlayer&>(*sheet->entries[i]);
        EXPECT_EQ(entry.type, Kelm::TTStartType::Player);
        // Row i must be spawn index 17 - i: row 0 is rider 17, the last one not yet started, and
        // row 17 is rider 0.
        EXPECT_EQ(entry.player.Get(), session->players[17 - i]->gameObject) << i;
    }
}

TEST(StartSheetRows, BackgroundsAlternateAndCountdownsStopAtPlusNothing) {
    struct Case {
        int position;
        float templateAlpha;
        // Both are on the 0 to 255 scale, while the colour's own channels run from 0 to 1, hence
        // the factor of 255 in the checks.
        float grey, alpha;
    } rows[] = {{0, 1.0f, 35.0f, 178.0f},
                {1, 1.0f, 55.0f, 255.0f},
                {2, 0.5f, 35.0f, 89.0f},
                {3, 0.5f, 55.0f, 127.0f}};
    for (const Case& row : rows) {
        SCOPED_TRACE(row.position);
        // Even positions are the darker, more transparent rows. The template's alpha scales the
        // row's own and the result is cut to a whole step: 255 * 0.5 = 127.5 is expected as 127,
        // and 178 * 0.5 as 89.
        const Engine::Color c = UIStartSheetMenu::RowBackground(row.position, row.templateAlpha);
        EXPECT_FLOAT_EQ(c.r * 255, row.grey);
        EXPECT_FLOAT_EQ(c.g, c.r);
        EXPECT_FLOAT_EQ(c.a * 255, row.alpha);
    }
    // 83.4 s is one minute and 23.4 s, and the fraction is not shown. Time still to run carries a
    // minus sign; from zero on the text stays at plus nothing.
    EXPECT_EQ(UIStartSheetMenu::CountdownText(83.4), "-1'23\"");
    EXPECT_EQ(UIStartSheetMenu::CountdownText(0.0), "+0\"");
    // A start time that has passed while its rider still waits on the ramp.
    EXPECT_EQ(UIStartSheetMenu::CountdownText(-12.0), "+0\"");
}

TEST_F(StartSheetOrder, TheStartListColoursNamesByTeamAndGreysAStranger) {
    const std::vector<Engine::Color> colours{{1, 0, 0, 1}, {0, 1, 0, 1}};
    std::vector<std::shared_ptr<Kelm::Team>> teams{AddTeam("a", "A"), AddTeam("b", "B"),
                                                   AddTeam("c", "C")};
    const auto stranger = AddTeam("x", "X");
    EXPECT_EQ(UIStartListRolloutMenu::NameColor(teams, teams[0], colours), colours[0]);
    EXPECT_EQ(UIStartListRolloutMenu::NameColor(teams, teams[1], colours), colours[1]);
    // Three teams share two colours, so the team at index 2 wraps round to colour 0.
    EXPECT_EQ(UIStartListRolloutMenu::NameColor(teams, teams[2], colours), colours[0])
        << "the colours repeat";
    EXPECT_EQ(UIStartListRolloutMenu::NameColor(teams, stranger, colours),
              UIStartListRolloutMenu::NoTeamColor);
    EXPECT_EQ(UIStartListRolloutMenu::NameColor(teams, nullptr, colours),
              UIStartListRolloutMenu::NoTeamColor);
    // With no colours there is nothing to repeat, so even a team that is in the list falls back to
    // NoTeamColor.
    EXPECT_EQ(UIStartListRolloutMenu::NameColor(teams, teams[0], {}),
              UIStartListRolloutMenu::NoTeamColor);
}

TEST_F(StartSheetOrder, TheRollOutCardShowsLapsAndDifficultyOnlyWhereTheyMeanSomething) {
    auto route = std::make_shared<Kelm::Route>();
    route->length = 8000;  // 12 km
    route->elevation = 800;
    route->circuit = true;
    auto race = std::make_shared<Kelm::Race>();
    race->name = "Circuit";
    struct Case {
        const char* name;
        bool racing;
        int laps;
        bool ownRider;
        // An empty text means that the card shows no laps.
        std::string laps_text;
        bool difficulty;
    } cases[] = {
        {"a race of 1 lap hides the laps", true, 1, true, "", true},
        {"a circuit race of 5 laps", true, 5, true, "5 laps", true},
        {"a race followed as the team car has no difficulty", true, 5, false, "5 laps", false},
        {"a training ride shows neither", false, 5, true, "", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // One race object serves all the cases, so its laps are set before the session and the
        // card are made. The training session is never given the race, which is why its 5 laps do
        // not appear.
        race->laps = test.laps;
        std::shared_ptr<Kelm::Session> session;
        if (test.racing) {
            session = std::make_shared<Kelm::SessionRacing>(
                nullptr, route, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{},
                36000, Kelm::Weather::Clear, race);
        } else {
            session = std::make_shared<Kelm::SessionTraining>(
                nullptr, nullptr, route, Kelm::Discipline::Road,
                std::vector<std::shared_ptr<Kelm::Rider>>{}, 36000, Kelm::Weather::Clear);
        }
        session->route = route;
        // Without this the session has no rider of the player's own, which is the team car case:
        // the laps stay and the difficulty goes.
        if (test.ownRider)
            session->rider = AddRider("own", "career");
        const UIRolloutMenu::Card card = UIRolloutMenu::CardFor(*session);
        EXPECT_EQ(card.laps, test.laps_text);
        EXPECT_EQ(card.difficultyShown, test.difficulty);
        EXPECT_EQ(card.title, session->FullName());
        // The race rows take their number from LengthKm(), so they check the format and the unit.
        // The training row fixes the value itself: a route length of 8000 reads as 12.0km.
        EXPECT_EQ(card.length, test.racing
                                   ? Engine::NumberFormat::Format(race->LengthKm(), "0.0") + "km"
                                   : "12.0km");
        EXPECT_EQ(card.elevation.back(), 'm');
    }
}

// Results of 60 s, 65 s and 70 s against running times around them.
TEST(TimeTrialSplits, PlaceLeaderAndGapAgainstTheFinishers) {
    Engine::Runtime runtime;
    UITimesTTMenu& panel = *runtime.CreateObject("Splits")->AddComponent<UITimesTTMenu>();
    // The times are pushed fastest first because the test fills resultsSorted directly, and index
    // 0 has to be the leader for the gaps below.
    for (float time : {60.0f, 65.0f, 70.0f}) {
        Kelm::SessionResult result;
        result.riderId = "finisher" + std::to_string(static_cast<int>(time));
        result.time = time;
        panel.resultsSorted.push_back(result);
    }
    struct Case {
        float running;
        // Zero-based, and equal to the number of results strictly faster than the running time: 64
        // has only 60 ahead of it, so its place is 1.
        int place;
        const char* nearest;  // the result the rider is about to lose to
        const char* gap;
    } cases[] = {
        {64, 1, "finisher65", "+4\""},   // 2nd, behind the fastest by 4 s
        {58, 0, "finisher60", "-2\""},   // ahead of everyone
        {65, 1, "finisher65", "+5\""},   // a tie takes the tied result's place
        {60, 0, "finisher60", "0\""},    // level with the fastest: no sign
        {75, 3, "finisher70", "+15\""},  // slower than all: after them, the last one nearest
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.running);
        const int place = panel.GetPositionInResults(test.running);
        EXPECT_EQ(place, test.place);
        // A rider slower than everyone gets place 3, one past the last index of three results, and
        // the lookup then answers with the last result, finisher70.
        const Kelm::SessionResult* nearest = panel.GetNearestResult(place);
        ASSERT_NE(nearest, nullptr);
        EXPECT_EQ(nearest->riderId, test.nearest);
        // The gap is measured to the leader and not to the nearest result: at 65 s the nearest
        // finisher is level, yet the text is +5" against the 60 s result.
        EXPECT_EQ(UITimesTTMenu::GapText(test.running - panel.GetNearestResult(0)->time), test.gap);
    }
    // The ordinal counts from one, so the zero-based place is raised by one first: place 1 becomes
    // "2nd".
    EXPECT_EQ(Vendor::AddOrdinal(panel.GetPositionInResults(64) + 1), "2nd");
    // With no finishers yet the rider's place is 0 and there is no nearest result, so a caller
    // must be ready for null, even at index 0.
    panel.resultsSorted.clear();
    EXPECT_EQ(panel.GetPositionInResults(64), 0);
    EXPECT_EQ(panel.GetNearestResult(0), nullptr);
    EXPECT_EQ(UITimesTTMenu::ShortName("ann", "lenoir"), "A. LENOIR");
}

}  // namespace
