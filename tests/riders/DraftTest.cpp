/*
 * Tests how a rider finds someone to draft behind and what the draft does to its power. Candidates
 * enter draftRiders through AddDraftRider or the draft cone; UpdateDraft publishes the rider's
 * state, DraftStep scores the candidates, and the next UpdateDraft brings the winner into
 * ClosestRider and dragCoeff. Those two then feed DraftAdvantage, NetWatts and UpdateAttraction.
 * Several tests set the fields by hand to look at one stage alone, so the order of setting,
 * stepping and scoring matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "RiderFixture.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Riders/DraftCone.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"

using Engine::Vector3;
using Sample = RiderController::DraftSample;

namespace {

// Metres per second in one mph: 20 mph is about 8.94 m/s.
constexpr float MsPerMph = 1.0f / 2.237f;

// A rider at the origin riding along +z at 20 mph.
Sample Self() {
    Sample s;
    s.forward = {0, 0, 1};
    s.speedMs = 20 * MsPerMph;
    s.moving = s.settled = true;
    return s;
}

struct ScoreCase {
    const char* name;
    float ahead;         // units along the forward direction
    float angleDegrees;  // off the forward direction
    float speedRatio;    // the other rider's speed over the own
    float ownSpeedMph;
    bool sameTeam;
    float expected;
};

TEST(DraftScore, DistanceAngleAndSpeed) {
    // The rows fit a product of three shares, 1 - distance / 15, 1 - angle / 20 and speed ratio -
    // 0.5, with a factor of 1.2 for a team-mate. At 7.5 units, 10 degrees and equal speed that is
    // 0.5 x 0.5 x 0.5 = 0.125; at 3 units and a ratio of 0.75 it is 0.8 x 0.25 = 0.2. Distance 0
    // and a standing own rider are special cases that must give 0.
    const ScoreCase cases[] = {
        {"straight ahead at the same speed", 7.5f, 0, 1, 20, false, 0.25f},
        {"a team-mate there", 7.5f, 0, 1, 20, true, 0.3f},
        {"half way off the angle", 7.5f, 10, 1, 20, false, 0.125f},
        {"at the edge of the range", 15, 0, 1, 20, false, 0},
        {"just out of the angle", 7.5f, 21, 1, 20, false, 0},
        {"slower by half", 7.5f, 0, 0.5f, 20, false, 0},
        {"faster by half", 7.5f, 0, 1.5f, 20, false, 0.5f},
        {"close and a little slower", 3, 0, 0.75f, 20, false, 0.8f * 0.25f},
        {"on the same spot", 0, 0, 1, 20, false, 0},
        {"the own rider standing still", 7.5f, 0, 1, 0, false, 0},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sample self = Self();
        self.speedMs = c.ownSpeedMph * MsPerMph;
        Sample other;
        const float a = c.angleDegrees * std::numbers::pi_v<float> / 180.0f;
        // `ahead` is used as the straight distance to the other rider: 7.5 at 10 degrees puts it
        // at about x = 1.30, z = 7.39.
        other.position = Vector3(std::sin(a), 0, std::cos(a)) * c.ahead;
        // Based on 20 mph and not on ownSpeedMph, so in the last row a moving rider meets an own
        // speed of 0, where a plain ratio would not be finite.
        other.speedMs = 20 * MsPerMph * c.speedRatio;
        const float score = RiderController::DraftScore(self, other, c.sameTeam);
        EXPECT_NEAR(score, c.expected, 1e-4f);
        EXPECT_TRUE(std::isfinite(score));
    }
}

struct Drafting : RiderFixture {
    Drafting() : RiderFixture(1.0f / 30.0f) {}

    // A computer rider standing at z along +z, counted as riding.
    Engine::Handle<Player> RiderAt(const std::string& id, float z, float x = 0) {
        Engine::Handle<Player> p = MakeRider(id);
        Physiology(p).active = false;
        p->gameObject->transform.SetPosition({x, 0, z});
        runtime.Step();  // the controller's first frame binds it to its player
        Ready(p);
        return p;
    }
    // Counted as riding at 20 mph, after frames that may have said otherwise.
    static void Ready(const Engine::Handle<Player>& p, float mph = 20) {
        RiderController& c = Controller(p);
        c.moving = c.settledInScene = true;
        c.speedMs = mph * MsPerMph;
        // Comes last, so that it works from the values just set. Frames run later can change them,
        // hence the repeated Ready calls in the tests.
        c.UpdateDraft();
    }
    // One worker score, then the main thread's next frame taking it over.
    static void Score(RiderController& c) {
        // The first call passes on the rider's current state, the second applies the score to
        // ClosestRider and dragCoeff. Calling DraftStep here, on the test's own thread, makes the
        // result repeatable.
        c.UpdateDraft();
        c.DraftStep();
        c.UpdateDraft();
    }
};

TEST_F(Drafting, TheBestScoreIsThePartnerAndTiesKeepTheEarlierRider) {
    auto self = RiderAt("Self", 0);
    auto far = RiderAt("Far", 12);
    auto left = RiderAt("Left", 5, -0.5f);
    auto right = RiderAt("Right", 5, 0.5f);
    RiderController& c = Controller(self);
    // Far goes in first yet must lose to the nearer two, so order alone does not win. Left and
    // Right mirror each other at x = -0.5 and 0.5 and tie, and Left was added earlier.
    for (auto& r : {far, left, right})
        c.AddDraftRider(r->gameObject->GetComponent<RiderController>());
    c.AddDraftRider(self->gameObject->GetComponent<RiderController>());  // skipped: itself
    c.AddDraftRider(left->gameObject->GetComponent<RiderController>());  // already there
    EXPECT_EQ(c.draftRiders.size(), 4u);
    Ready(self);
    Score(c);
    EXPECT_EQ(c.ClosestRider(), left);
    const float expected = RiderController::DraftScore(
        *c.PublishedDraftSample(), *Controller(left).PublishedDraftSample(), true);
    // dragCoeff is 1 minus the partner's score: 1 means no draft, and a score of 0.3 gives 0.7.
    EXPECT_NEAR(c.dragCoeff, 1 - expected, 1e-5f);
    // The partner leaves the cone: the tie goes to the next one.
    c.RemoveDraftRider(left->gameObject->GetComponent<RiderController>());
    Score(c);
    EXPECT_EQ(c.ClosestRider(), right);
    // A destroyed partner reads as missing and is no longer scored.
    runtime.Destroy(*right->gameObject);
    runtime.Step();
    EXPECT_FALSE(c.ClosestRider().Alive());
    Ready(self);
    Ready(far);
    Score(c);
    EXPECT_EQ(c.ClosestRider(), far);
}

TEST_F(Drafting, NothingToDraftLeavesNoPartnerAndAStoppedRiderKeepsItsScore) {
    auto self = RiderAt("Self", 0);
    auto slow = RiderAt("Slow", 5);
    // 10 mph against 20 is a ratio of 0.5, where the score is 0, so being in range is not enough
    // to become the partner.
    Ready(slow, 10);
    Ready(self);
    RiderController& c = Controller(self);
    c.AddDraftRider(slow->gameObject->GetComponent<RiderController>());
    Score(c);
    EXPECT_FALSE(c.ClosestRider().Alive());
    EXPECT_EQ(c.dragCoeff, 1.0f);
    // With a partner, stopping freezes the last score.
    Ready(slow);
    Score(c);
    EXPECT_EQ(c.ClosestRider(), slow);
    const float drag = c.dragCoeff;
    EXPECT_LT(drag, 1.0f);
    c.moving = false;
    Score(c);
    EXPECT_EQ(c.ClosestRider(), slow);
    EXPECT_EQ(c.dragCoeff, drag);
}

TEST_F(Drafting, ANewPartnerDrawsALateralOffsetQuarteredOnDescents) {
    auto self = RiderAt("Self", 0);
    auto a = RiderAt("A", 5);
    Ready(self);
    RiderController& c = Controller(self);
    const auto ac = a->gameObject->GetComponent<RiderController>();
    for (float grad : {0.0f, -1.0f}) {
        SCOPED_TRACE(grad);
        c.gradAngle = grad;
        // A quarter of 0.3 is 0.075; the two gradients tried, 0 and -1, lie on either side of the
        // -0.5 used here.
        const float range = grad < -0.5f ? 0.075f : 0.3f;
        float widest = 0;
        for (int i = 0; i < 40; ++i) {
            c.AddDraftRider(ac);
            Score(c);
            ASSERT_EQ(c.ClosestRider(), a);
            EXPECT_EQ(c.randomRoadOffset.y, 0.0f);
            EXPECT_LE(std::abs(c.randomRoadOffset.x), range);
            widest = std::max(widest, std::abs(c.randomRoadOffset.x));
            // The same partner again keeps the offset.
            const Vector3 kept = c.randomRoadOffset;
            Score(c);
            EXPECT_EQ(c.randomRoadOffset.x, kept.x);
            // Scoring once without the rider clears the partner, so the next round counts it as
            // new and draws again.
            c.RemoveDraftRider(ac);
            Score(c);
        }
        // If the draws spread evenly, the chance that all 40 stay within half the range is 0.5^40,
        // below one in a trillion; an offset stuck near 0 fails here.
        EXPECT_GT(widest, range * 0.5f);
    }
}

TEST_F(Drafting, AnIndividualTimeTrialHasNoDraft) {
    auto self = RiderAt("Self", 0);
    auto a = RiderAt("A", 5);
    auto race = std::make_shared<Kelm::Race>();
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    auto racing = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::TimeTrial, std::vector<std::shared_ptr<Kelm::Rider>>{},
        0.0f, Kelm::Weather::Clear, race);
    RiderController& c = Controller(self);
    c.session = racing;
    c.sessionRacing = racing;
    Ready(self);
    c.AddDraftRider(a->gameObject->GetComponent<RiderController>());
    Score(c);
    EXPECT_FALSE(c.ClosestRider().Alive());
    EXPECT_EQ(c.dragCoeff, 1.0f);
    c.watts = 250;
    c.dragCoeff = 0.5f;  // even with a stale coefficient the full power counts
    EXPECT_FLOAT_EQ(c.NetWatts(), 250.0f);
}

TEST_F(Drafting, TheAdvantageFollowsTheDraftCurveWithSpeed) {
    auto self = RiderAt("Self", 0);
    RiderController& c = Controller(self);
    const Kelm::Curves& curves = *c.curves;
    c.draftEntropy = 1;
    for (float mph : {0.0f, 10.0f, 30.0f, 45.0f}) {
        SCOPED_TRACE(mph);
        c.speedMs = mph * MsPerMph;
        c.dragCoeff = 1;
        EXPECT_FLOAT_EQ(c.DraftAdvantage(), 1.0f);
        c.dragCoeff = 0;
        const float percent = std::clamp(curves.draftPercentCurve.Evaluate(mph / 30), 0.f, 1.f);
        EXPECT_NEAR(c.DraftAdvantage(), percent, 1e-5f);
        c.dragCoeff = 0.75f;
        // The advantage slides from `percent` at dragCoeff 0 up to 1 at dragCoeff 1. With a
        // percent of 0.33, a dragCoeff of 0.75 gives 0.75 + 0.25 x 0.33 = 0.8325.
        EXPECT_NEAR(c.DraftAdvantage(), 0.75f + 0.25f * percent, 1e-5f);
    }
    // The authored curve: a third of the power at 30 mph behind a perfect draft.
    c.speedMs = 30 * MsPerMph;
    c.dragCoeff = 0;
    EXPECT_NEAR(c.DraftAdvantage(), 0.33f, 0.01f);
}

TEST_F(Drafting, NetAndDisplayedPowerForAComputerRiderAndTheOwnRider) {
    auto own = RiderAt("Own", 0);
    auto bot = RiderAt("Bot", 0, 2);
    auto session = std::make_shared<Kelm::SessionTraining>(
        nullptr, nullptr, nullptr, Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
    // Marks which of the two is the own rider; the values assigned in the loop below are the same
    // for both.
    session->myPlayer = own;
    session->selfPowerMult = 0.1f;
    for (auto& p : {own, bot}) {
        RiderController& c = Controller(p);
        c.session = session;
        c.watts = 200;
        c.attractWpkg = 0.2f;
        c.dragCoeff = 0.5f;
        c.speedMs = 30 * MsPerMph;
        // The two averages differ so that the result tells which was read: the computer rider
        // shows avgwatts3s, the own rider avgwatts3sR.
        c.avgwatts3s = 150;
        c.avgwatts3sR = 210;
    }
    RiderController& mine = Controller(own);
    RiderController& theirs = Controller(bot);
    const float w = bot->weightKgTotal;
    ASSERT_GT(w, 0.0f);
    // Attraction counts per kilogram: at a total weight of 75 kg, 0.2 adds 15 W and makes 215.
    // GetTrueWatts leaves it out.
    EXPECT_NEAR(theirs.GetWatts(), 200 + 0.2f * w, 1e-3f);
    EXPECT_NEAR(theirs.InjectedWatts(), 0.2f * w, 1e-3f);
    EXPECT_EQ(theirs.GetTrueWatts(), 200.0f);
    // The computer rider feels the draft as less effort; the own rider keeps its power.
    EXPECT_NEAR(theirs.NetWatts(), (200 + 0.2f * w) * theirs.DraftAdvantage(), 1e-3f);
    EXPECT_LT(theirs.NetWatts(), theirs.GetWatts());
    EXPECT_NEAR(mine.NetWatts(), 200 + 0.2f * w, 1e-3f);
    EXPECT_NEAR(theirs.NetWpkg(), theirs.NetWatts() / w, 1e-4f);
    // Shown power: the others' net average; the own rider's trainer power by smoothing mode.
    EXPECT_EQ(theirs.DisplayWatts(), 150.0f);
    World& world = *mine.world;
    world.PowerSmoothingMode = PowerSmoothing::Avg3s;
    // A selfPowerMult of 0.1 raises the shown power by a tenth: 231 from the average of 210 here,
    // and 220 from the raw 200 without smoothing.
    EXPECT_NEAR(mine.DisplayWatts(), 1.1f * 210, 1e-3f);
    EXPECT_NEAR(mine.DisplayWpkg(), 1.1f * 210 / own->weightKgTotal, 1e-4f);
    world.PowerSmoothingMode = PowerSmoothing::None;
    EXPECT_NEAR(mine.DisplayWatts(), 1.1f * 200, 1e-3f);
    // Online, everyone's net power is the raw power.
    session->online = true;
    EXPECT_EQ(theirs.NetWatts(), 200.0f);
}

TEST_F(Drafting, AttractionPullsTowardsThePartnerBeyondTheHoldDistance) {
    auto self = RiderAt("Self", 0);
    auto partner = RiderAt("Partner", 1.5f);
    auto far = RiderAt("Far", 5);
    Ready(self);
    RiderController& c = Controller(self);
    c.riderAI->rolledOut = true;
    c.draftEntropy = 0.95f;
    c.closestRider = partner;
    c.UpdateAttraction();
    // The pull is a base value times draftEntropy: 0.3 x 0.95 = 0.285 at 1.5 units, 0.7 x 0.95 =
    // 0.665 at 5 units, and 0.4 x 0.95 = 0.38 at 5 units with a team-mate ahead.
    EXPECT_NEAR(c.attractWpkg, 0.95f * 0.3f, 1e-5f);
    c.closestRider = far;
    c.UpdateAttraction();
    EXPECT_NEAR(c.attractWpkg, 0.95f * 0.7f, 1e-5f);
    c.riderAI->TeamMateInFrontBunch = true;  // a team-mate rides ahead
    c.UpdateAttraction();
    EXPECT_NEAR(c.attractWpkg, 0.95f * 0.4f, 1e-5f);
    // Not yet rolled out, or no partner: nothing.
    c.riderAI->rolledOut = false;
    c.UpdateAttraction();
    EXPECT_EQ(c.attractWpkg, 0.0f);
    c.riderAI->rolledOut = true;
    c.closestRider = nullptr;
    c.UpdateAttraction();
    EXPECT_EQ(c.attractWpkg, 0.0f);
}

TEST_F(Drafting, TheConeKeepsTheRidersInsideIt) {
    auto self = RiderAt("Self", 0);
    auto ahead = RiderAt("Ahead", 30);
    RiderController& c = Controller(self);
    ASSERT_TRUE(
        self->gameObject->transform.Find("Draft/DraftCone")->gameObject->GetComponent<DraftCone>());
    // This test makes no AddDraftRider call: the cone itself has to fill and empty the list while
    // frames run.
    RunSeconds(0.5f);
    EXPECT_TRUE(c.draftRiders.empty());
    ahead->gameObject->transform.SetPosition({0, 0, 3});
    RunSeconds(0.5f);
    ASSERT_EQ(c.draftRiders.size(), 1u);
    EXPECT_EQ(c.draftRiders[0], ahead->gameObject->GetComponent<RiderController>());
    // The rider behind is not in the front rider's cone.
    EXPECT_TRUE(Controller(ahead).draftRiders.empty());
    ahead->gameObject->transform.SetPosition({0, 0, 30});
    RunSeconds(0.5f);
    EXPECT_TRUE(c.draftRiders.empty());
}

}  // namespace
