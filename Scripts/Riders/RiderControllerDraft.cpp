// The drafting half of RiderController: the draft list kept by the cone, the worker's
// once-a-second score, and the power values that follow from the draft.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/ThreadSafeRandom.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"

namespace {

using Engine::Mathf;
using Engine::Vector3;

// The same factor as speedMph(). DraftScore only compares two speeds as a ratio, so the unit
// cancels out there.
constexpr float MphPerMs = 2.237f;

// Two riders without a team count as teammates and get the bonus in DraftScore; a rider with a
// team and one without do not. Separate Team objects with equal ids match.
bool SameTeam(const std::shared_ptr<Kelm::Team>& a, const std::shared_ptr<Kelm::Team>& b) {
    if (!a || !b)
        return !a && !b;
    return a == b || a->id == b->id;
}

}  // namespace

// Null and repeated riders are refused, so the list holds a rider once however often it is
// reported, and a new copy is published only on a change.
void RiderController::AddDraftRider(const Engine::Handle<RiderController>& rider) {
    if (!rider || std::find(draftRiders.begin(), draftRiders.end(), rider) != draftRiders.end())
        return;
    draftRiders.push_back(rider);
    PublishDraftRiders();
}

void RiderController::RemoveDraftRider(const Engine::Handle<RiderController>& rider) {
    // The locked objects are compared, so a handle whose rider is gone matches a dead entry; the
    // publish below then drops the other dead ones.
    const auto it = std::find_if(draftRiders.begin(), draftRiders.end(), [&](const auto& r) {
        return r.Weak().lock() == rider.Weak().lock();
    });
    if (it == draftRiders.end())
        return;
    draftRiders.erase(it);
    PublishDraftRiders();
}

void RiderController::PublishDraftRiders() {
    // A rider destroyed inside the cone never reports leaving it.
    std::erase_if(draftRiders, [](const auto& r) { return !r.Alive(); });
    // The worker walks its own copy, so the cone may change the list at any time.
    draftRidersShared.store(
        std::make_shared<const std::vector<Engine::Handle<RiderController>>>(draftRiders));
}

// Multiplies a closeness, an angle and a speed factor. A rider 5 units straight ahead at equal
// speed scores (1 - 5/15) * 1 * 0.5 = 0.33, or 0.4 as a teammate.
float RiderController::DraftScore(const DraftSample& self, const DraftSample& other,
                                  bool sameTeam) {
    const Vector3 toOther = other.position - self.position;
    const float d = toOther.Magnitude();
    // Written as a negation so that a NaN distance is refused along with two riders on the same
    // spot, which have no direction between them.
    if (!(d > 0.0f) || d > DraftRange)
        return 0.0f;
    const float denominator = self.forward.Magnitude() * d;
    float angle = 0;
    if (denominator >= 1e-15f) {
        // Rounding can push the cosine just past 1, where acos gives NaN.
        const float cosine =
            std::clamp(Vector3::Dot(self.forward, toOther) / denominator, -1.0f, 1.0f);
        angle = std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
    }
    if (angle > DraftMaxAngle)
        return 0.0f;
    const float v = self.speedMs * MphPerMs;
    const float u = other.speedMs * MphPerMs;
    // A rider standing still gains nothing from anyone, and its own speed is no divisor.
    if (!(v > 0.0f))
        return 0.0f;
    // Equal speeds give 0.5, a rider half as fast again gives 1 and one at half the speed gives 0.
    // With v = 10 and u = 8 it is -0.2 + 0.5 = 0.3.
    const float s = Mathf::Clamp01((u - v) / v + 0.5f);
    const float score =
        (1.0f - d / DraftRange) * (1.0f - angle / DraftMaxAngle) * s * (sameTeam ? 1.2f : 1.0f);
    return std::isfinite(score) ? score : 0.0f;
}

// Runs on the session worker, so riders' poses and the draft list are read through published
// snapshots. When the rider is not moving or not settled nothing is stored, and the last result
// stays in force.
void RiderController::DraftStep() {
    const std::shared_ptr<const DraftSample> self = draftSample.load();
    if (!self || !self->moving || !self->settled)
        return;
    const std::shared_ptr<const DraftResult> old = draftResult.load();
    auto result = std::make_shared<DraftResult>();
    if (old)
        result->randomRoadOffset = old->randomRoadOffset;
    // A time trial rider skips the search and publishes the defaults: no partner and a drag of 1.
    if (!self->itt) {
        float best = 0;
        if (const auto riders = draftRidersShared.load()) {
            for (const auto& handle : *riders) {
                const std::shared_ptr<RiderController> other = handle.Lock();
                if (!other || other.get() == this)
                    continue;
                const std::shared_ptr<const DraftSample> sample = other->draftSample.load();
                if (!sample)
                    continue;
                const float score = DraftScore(*self, *sample, SameTeam(self->team, sample->team));
                // Starting from 0 with a strict comparison, a rider who scores 0 never becomes the
                // partner, and of two equal scores the first in the list wins.
                if (score > best) {
                    best = score;
                    result->closestRider = sample->player;
                }
            }
        }
        // A best score of 0.4 leaves a drag of 0.6. The team bonus can lift a score above 1, hence
        // the clamp.
        result->dragCoeff = Mathf::Clamp01(1.0f - best);
    }
    const Engine::Handle<Player> oldPartner = old ? old->closestRider : nullptr;
    // A new random lane is drawn only when the partner changes, including to none. Drawing it each
    // second would make UpdateCloseFollowing chase a new target all the time.
    if (result->closestRider.Weak().lock() != oldPartner.Weak().lock()) {
        float range = randomRoadOffsetRange;
        // Downhill the spread shrinks to a quarter, for example from 0.3 to 0.075 either side.
        if (self->gradAngle < -0.5f)
            range *= 0.25f;
        result->randomRoadOffset = Vector3(ThreadSafeRandom::Next(-range, range), 0, 0);
    }
    // The result goes in before the flag: a main thread that sees the flag must find this result
    // or a later one.
    draftResult.store(std::move(result));
    draftResultFresh.store(true);
}

RiderController::DraftSample RiderController::TakeDraftSample() const {
    DraftSample s;
    s.position = gameObject->transform.Position();
    s.forward = gameObject->transform.Forward();
    // A speed of 0 scores nothing in DraftScore, for the rider itself or for one behind it, so a
    // bad speed cannot spread.
    s.speedMs = std::isfinite(speedMs) ? speedMs : 0.0f;
    s.gradAngle = gradAngle;
    s.moving = moving;
    s.settled = settledInScene;
    s.itt = IsITT();
    s.player = player;
    if (const Player* p = player.Get())
        s.team = p->team;
    return s;
}

void RiderController::UpdateDraft() {
    draftSample.store(std::make_shared<const DraftSample>(TakeDraftSample()));
    // The flag is cleared before the load. A result stored in between raises it again and is taken
    // next frame at the latest.
    if (draftResultFresh.exchange(false)) {
        if (const auto result = draftResult.load()) {
            closestRider = result->closestRider;
            dragCoeff = result->dragCoeff;
            randomRoadOffset = result->randomRoadOffset;
        }
    }
    // A partner destroyed during the ride is no partner.
    if (!closestRider.Alive())
        closestRider = nullptr;
}

// The pull is cleared first, so every early return leaves none. What is set here reaches the
// rider's power through InjectedWatts.
void RiderController::UpdateAttraction() {
    attractWpkg = 0;
    const RiderAI* aiState = riderAI.Get();
    const Player* partner = closestRider.Get();
    if (PowerSource().FollowsServer() || IsITT() || !IsMoving() || aiState == nullptr ||
        !aiState->rolledOut || partner == nullptr)
        return;
    const float d =
        (partner->gameObject->transform.Position() - gameObject->transform.Position()).Magnitude();
    if (d <= holdDist)
        return;
    // With draft assist off, riders of the career team get no pull; other teams still do.
    if (session && !session->draftAssistEnabled) {
        const Player* p = player.Get();
        const std::string careerTeam = Kelm::Session::CareerTeamId();
        if (p != nullptr && p->team && !careerTeam.empty() && p->team->id == careerTeam)
            return;
    }
    // The pull grows by one w/kg per unit beyond holdDist, up to the AI's cap: at 3.2 units and an
    // entropy of 1 it is 2 w/kg.
    attractWpkg = draftEntropy * std::min(d - holdDist, aiState->MaxAttractWpkg());
}

// The factor NetWatts puts on power, between dragCoeff and 1. A drag of 0.6 with a curve value of
// 0.5 gives 0.8; without curves or a finite speed it is 1 and changes nothing.
float RiderController::DraftAdvantage() const {
    const Kelm::Curves* c = curves.Get();
    const float mph = speedMph();
    const float percent =
        c != nullptr && std::isfinite(mph)
            ? Mathf::Clamp01(c->draftPercentCurve.Evaluate(draftEntropy * mph / 30.0f))
            : 1.0f;
    return dragCoeff + (1.0f - dragCoeff) * percent;
}

bool RiderController::IsOwnRider() const {
    // The Alive check keeps an empty session player from matching a rider that has no player
    // either.
    return session && session->myPlayer.Alive() && session->myPlayer == player;
}

float RiderController::GetWatts() const {
    return watts + InjectedWatts();
}

float RiderController::InjectedWatts() const {
    const Player* p = player.Get();
    const float w = p != nullptr && std::isfinite(p->weightKgTotal) ? p->weightKgTotal : 0.0f;
    // Both extras are in w/kg and scale with the total weight: 0.5 w/kg at 80 kg adds 40 W. An
    // unknown weight adds nothing.
    return w * InjectedWPKG + w * attractWpkg;
}

// Online, power is used as it stands, without injected watts or draft. Offline, the own rider and
// time trial riders get the injected watts but no draft factor; the rest get both and never drop
// below 0.
float RiderController::NetWatts() const {
    if (session && session->online)
        return watts;
    const float p = GetWatts();
    if (IsOwnRider() || IsITT())
        return p;
    return std::max(p * DraftAdvantage(), 0.0f);
}

float RiderController::DisplayWatts() const {
    if (!IsOwnRider())
        return avgwatts3s;
    // The multiplier is an addition to 1, so 0.05 shows 5% more. It applies to the own rider's raw
    // readings, not to the net average other riders show.
    const float m = 1.0f + (session ? session->selfPowerMult : 0.0f);
    const World* w = world.Get();
    const PowerSmoothing mode = w != nullptr ? w->PowerSmoothingMode : PowerSmoothing::Avg3s;
    switch (mode) {
        case PowerSmoothing::None:
            return m * GetTrueWatts();
        case PowerSmoothing::Avg3s:
            return m * avgwatts3sR;
    }
    return avgwatts3s;
}

float RiderController::DisplayWpkg() const {
    const float w = CheckedWeight();
    return w > 0.0f ? DisplayWatts() / w : 0.0f;
}
