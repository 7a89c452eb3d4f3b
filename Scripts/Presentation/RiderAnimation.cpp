/*
 * Animates a rider and works out how each pedal stroke surges him along the road. At intervals it
 * scores his effort and picks a pedalling mode, which then decides the expression clip, the
 * cadence, the arm IK and part of the time-trial pose. The Pedalling clip acts as the clock: its
 * eased speed and its phase drive the other clips that follow the stroke. Start finds the
 * components and prepares the clips, and the frame methods do nothing before that. Within a frame
 * the mode is settled before the IK and the clips read it.
 */
#include "Scripts/Presentation/RiderAnimation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Scripts/Content/Rider.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "engine/Animation/Animation.h"
#include "engine/Core/Log.h"
#include "engine/Render/Renderer.h"

namespace {

constexpr float MphPerMs = 2.237f;
constexpr const char* Pedalling = "Pedalling";
constexpr const char* PedallingLegs = "PedallingLegs";
constexpr const char* BaseExpression = "BaseExpression";
constexpr const char* SideMount = "SideMount";
constexpr const char* SideUnmount = "SideUnmount";
constexpr const char* UnmountedIdle = "UnmountedIdle";
constexpr const char* TTPoseTribars = "TTPoseTribars";
constexpr const char* TTPoseHoods = "TTPoseHoods";
constexpr const char* TTOutOfSaddle = "TTOutOfSaddle";
constexpr const char* EntropyState = "EntropyPoint";

float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

// NaN and infinity become 0, so one bad reading cannot spread into clip speeds that build on their
// earlier values.
float Finite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// Using floor keeps negative times in range too: 3.25 gives 0.25 and -0.25 gives 0.75. An infinite
// input makes the subtraction NaN, which becomes 0.
float Fraction(float value) {
    const float f = value - std::floor(value);
    return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

// Start adds random offsets to expressionUpdateRate, oosRate and the two descent limits, so the
// values set through these fields are starting points and not the final ones.
void RiderAnimation::Reflect(Engine::TypeBuilder<RiderAnimation>& t) {
    t.Field("pedalMode", &RiderAnimation::pedalMode)
        .Field("pedalOnSpot", &RiderAnimation::pedalOnSpot)
        .Field("doNotUpdateExpression", &RiderAnimation::doNotUpdateExpression)
        .Field("InTTBarsOverride", &RiderAnimation::InTTBarsOverride)
        .Field("expressionUpdateRate", &RiderAnimation::expressionUpdateRate)
        .Field("descentAeroSpeedMph", &RiderAnimation::descentAeroSpeedMph)
        .Field("descentAeroGrad", &RiderAnimation::descentAeroGrad)
        .Field("oosRate", &RiderAnimation::oosRate);
}

// --- Published values ---

float RiderAnimation::AnimationCadenceOf(float controllerCadence, float mult, PedalMode mode) {
    // Each factor is made finite first, so a NaN cadence gives 0, and the last check catches a
    // product that overflows. Only a sprint is capped; in other modes a cadence of 100 with a
    // multiplier of 0.9 gives 90.
    float rate = Finite(controllerCadence) * Finite(mult);
    if (mode == PedalMode::Sprint)
        rate = std::min(rate, maxSprintCadence);
    return Finite(rate);
}

float RiderAnimation::AnimationCadence() const {
    const RiderController* controller = rcontroller.Get();
    return AnimationCadenceOf(controller != nullptr ? controller->Cadence() : 0.0f, cadenceMult,
                              pedalMode);
}

// At phase 0.125 the sine in EffortMotionOf is sin(0), so the stroke term is 0.5, its average over
// a turn. The result is linear in that term, so this one sample is the exact mean.
float RiderAnimation::EffortMotionMean(float speedMs, float wpkg) {
    return EffortMotionOf(0.125f, speedMs, wpkg);
}

// The sine runs twice per pedal turn, from s = 0 at phase 0 to s = 1 at phase 0.25. Speed flattens
// the surge: from 30 mph up b is 1 and the result stays at 0.88. At speed 0 and 7 W/kg it swings
// between 0.88 and 1.
float RiderAnimation::EffortMotionOf(float phase, float speedMs, float wpkg) {
    const float s =
        (std::sin(4.0f * Engine::Mathf::PI * phase - Engine::Mathf::PI / 2.0f) + 1.0f) / 2.0f;
    const float b = std::clamp(Finite(speedMs) * MphPerMs / 30.0f, 0.0f, 1.0f);
    const float w = Finite(wpkg);
    const float delta = 1.0f - 0.12f * (1.0f - (1.0f - b) * (w / 7.0f) * s);
    return std::isfinite(delta) ? delta : 1.0f;
}

// One visible mesh out of the three detail levels is enough. UpdateClips uses the answer to choose
// between the legs' own clip and the foot IK.
bool RiderAnimation::IsIKActive() const {
    const std::array<const Engine::Renderer*, 3> bodies = {
        lodStage1Renderer.Get(), lodStage2Renderer.Get(), lodStage3Renderer.Get()};
    return Engine::Renderer::AnyVisible(bodies);
}

// --- Expressions ---

const char* RiderAnimation::GetDefaultPedalExpression(PedalMode mode) {
    switch (mode) {
        case PedalMode::Effort:
            return "PexEffort1";
        case PedalMode::Suffer:
            return "PexSuffer1";
        case PedalMode::OutOfSaddle:
            return "PexOOS1";
        case PedalMode::Sprint:
            return "PexSprint1";
        case PedalMode::Aero:
            return "PexAero1";
        case PedalMode::Victory:
            return "PexVictory1";
        case PedalMode::None:
        case PedalMode::Casual:
            break;
    }
    // None and Casual both end here, so the result is never null and callers can build a fallback
    // name from it directly.
    return "PexCasual1";
}

const std::vector<std::string>* RiderAnimation::ExpressionsFor(PedalMode mode) const {
    const Player* p = player.Get();
    if (p == nullptr)
        return nullptr;
    switch (mode) {
        case PedalMode::Casual:
            return &p->PedalExpressionsCasual;
        case PedalMode::Effort:
            return &p->PedalExpressionsEffort;
        case PedalMode::Suffer:
            return &p->PedalExpressionsSuffer;
        case PedalMode::OutOfSaddle:
            return &p->PedalExpressionsOutOfSaddle;
        case PedalMode::Sprint:
            return &p->PedalExpressionsSprint;
        case PedalMode::Aero:
            return &p->PedalExpressionsAero;
        case PedalMode::Victory:
            return &p->PedalExpressionsVictory;
        case PedalMode::None:
            break;
    }
    return nullptr;
}

// A name is drawn only when the mode has changed since the last call, so the rider keeps one
// expression through a spell in a mode and repeated calls agree. With no player, no list for the
// mode or nothing picked, the name is empty; State answers that with null and the callers use the
// mode's default.
std::string RiderAnimation::GetPedalExpression() {
    if (pedalMode == lastPedalMode)
        return pedalExpression;
    const std::vector<std::string>* names = ExpressionsFor(pedalMode);
    const std::string* picked = names != nullptr ? GameRandom::Pick(*names) : nullptr;
    pedalExpression = picked != nullptr ? *picked : std::string();
    lastPedalMode = pedalMode;
    return pedalExpression;
}

// The power is measured against a threshold that shrinks as the tank empties: 4 W/kg with an ftp
// of 4 scores 1 at tank 1 and 2 at tank 0. An ftp of 0 divides by zero and scores 0.
float RiderAnimation::EffortScore(float netWpkg, float ftp, float tank) {
    const float e = netWpkg / (ftp * (0.5f + 0.5f * tank));
    return std::isfinite(e) ? e : 0.0f;
}

// The checks run in order of precedence: victory, sprint, aero, standing, then the seated modes by
// score. This is more than a query, as choosing OutOfSaddle moves the two standing timers, and it
// must run while pedalMode still holds the previous mode.
RiderAnimation::EffortChoice RiderAnimation::ChooseMode(const EffortInputs& in, float now) {
    EffortChoice out;
    out.effortScore = EffortScore(in.netWpkg, in.ftp, in.tank);
    const float e = out.effortScore;
    const float grad = Finite(in.gradAngle);
    // Victory wins over the other modes until UpdateClips sets celebratedVictory at the end of the
    // salute; after that a winner is treated like other riders.
    if (in.winner && !celebratedVictory) {
        out.mode = PedalMode::Victory;
        return out;
    }
    if (in.wpkgTo >= 12.0f && in.tank > 0.06f && grad > -1.5f && grad < 7.0f) {
        out.mode = PedalMode::Sprint;
        return out;
    }
    if (grad < descentAeroGrad && in.speedMph > descentAeroSpeedMph && !in.onTribars) {
        out.mode = PedalMode::Aero;
        return out;
    }
    // A weight of 0 gives no surge line rather than an endless one.
    const float surgeLine =
        in.weightKg > 0.0f ? (0.2f * in.punchy + 1.0f) * (in.avgWatts10s / in.weightKg) : INFINITY;
    // With punchy 5, avgWatts10s 200 and 80 kg the line is (0.2 * 5 + 1) * 2.5 = 5 W/kg. climb
    // scales the gradient line in the same way: climb 5 and avgGrad5s 3 need a gradient above 6.
    const bool surge = Finite(in.netWpkg) > surgeLine;
    const bool steepening = grad > (0.2f * in.climb + 1.0f) * Finite(in.avgGrad5s);
    const bool trigger =
        (surge || steepening) && e > 0.3f && grad > -1.0f && now - lastOosUpdate > oosRate;
    // lastOos is when the rider rose and keeps him up for oosRate seconds; lastOosUpdate is his
    // latest standing choice and holds off the next trigger. With oosRate 10 and a rise at 100, he
    // may sit from 110; if his last standing choice was at 109, no surge raises him again until
    // after 119. Attacking overrides both timers.
    const bool sit = !trigger && !in.attacking && now - lastOos >= oosRate;
    if (!sit && !in.onTribars) {
        out.mode = PedalMode::OutOfSaddle;
        out.cadenceMult = 0.9f;
        lastOosUpdate = now;
        // Set only on rising. Renewing it at each standing choice would keep pushing back the
        // moment he may sit.
        if (pedalMode != PedalMode::OutOfSaddle)
            lastOos = now;
        return out;
    }
    // A rider who has not rolled out stays casual at any score.
    if (e < 1.0f || !in.rolledOut) {
        out.mode = PedalMode::Casual;
    } else if (e < 2.0f) {
        out.mode = PedalMode::Effort;
        out.cadenceMult = 0.95f;
    } else {
        out.mode = PedalMode::Suffer;
        out.cadenceMult = 0.9f;
    }
    return out;
}

// A missing component leaves its fields at the defaults of EffortInputs, so ChooseMode needs no
// null checks. The gradient is the member that Update has already made finite this frame.
RiderAnimation::EffortInputs RiderAnimation::GatherEffort() const {
    EffortInputs in;
    if (const RiderController* c = rcontroller.Get()) {
        in.netWpkg = c->NetWpkg();
        in.gradAngle = gradAngle;
        in.speedMph = c->speedMph();
        in.avgWatts10s = c->avgwatts10s;
        in.avgGrad5s = c->avggrad5s;
    }
    if (const RiderEngine* e = engine.Get()) {
        in.tank = e->tank;
        in.wpkgTo = e->wpkgTo;
    }
    if (const Player* p = player.Get()) {
        in.weightKg = p->weightKg;
        if (p->rider) {
            in.ftp = p->rider->stats.ftp;
            in.punchy = p->rider->stats.punchy;
            in.climb = p->rider->stats.climb;
        }
    }
    if (const RiderAI* ai = riderAI.Get()) {
        in.winner = ai->IsWinner;
        in.attacking = ai->InAttackState();
        in.rolledOut = ai->rolledOut;
    }
    in.onTribars = InTTBars();
    return in;
}

// --- First frame ---

void RiderAnimation::TakeComponents() {
    player = GetComponent<Player>();
    rcontroller = GetComponent<RiderController>();
    engine = GetComponent<RiderEngine>();
    riderAI = GetComponent<RiderAI>();
    if (Engine::Transform* character = transform->Find("Character"))
        animation = character->gameObject->GetComponent<Engine::Animation>();
    auto rendererAt = [this](const std::string& path) {
        Engine::Transform* found = transform->Find(path);
        return found != nullptr ? found->gameObject->GetComponent<Engine::Renderer>()
                                : Engine::Handle<Engine::Renderer>();
    };
    lodStage1Renderer = rendererAt(characterLod1Path);
    lodStage2Renderer = rendererAt(characterLod2Path);
    lodStage3Renderer = rendererAt(characterLod3Path);
    if (Engine::Transform* point = transform->Find("EntropyPoint")) {
        entropyPoint = point->gameObject->Self();
        entropyPointAnim = point->gameObject->GetComponent<Engine::Animation>();
    }
    // CustomIK is found by its registered name, so its type is not needed here. If the name is not
    // registered, the arm containers are still taken but the IK handles stay empty, and
    // UpdateIKSwitch passes over them.
    const Engine::ComponentType* ik = Engine::ComponentRegistry::Instance().Find("CustomIK");
    auto ikAt = [this, ik](const char* path, Engine::Handle<Engine::GameObject>& container,
                           Engine::Handle<Engine::Component>& component) {
        if (Engine::Transform* found = transform->Find(path)) {
            container = found->gameObject->Self();
            if (ik != nullptr)
                component = found->gameObject->GetComponent(*ik);
        }
    };
    ikAt(LeftArmContainerPath, leftArmContainerIK, leftArmIK);
    ikAt(RightArmContainerPath, rightArmContainerIK, rightArmIK);
}

void RiderAnimation::SetUpClips() {
    Engine::Animation* anim = animation.Get();
    if (anim == nullptr)
        return;
    const std::string expression = GetPedalExpression();
    // A picked name without a clip is replaced before the head name is built, so the two match, as
    // PexEffort1 and PexEffort1Head do. A missing head clip falls back separately and leaves the
    // body clip as picked.
    std::string clip =
        State(expression) != nullptr ? expression : GetDefaultPedalExpression(pedalMode);
    std::string head = clip + "Head";
    if (State(head) == nullptr) {
        head = std::string(GetDefaultPedalExpression(pedalMode)) + "Head";
        Engine::Log::Info("Head clip name defaulting to {}", head);
    }
    for (const std::string& name : {clip, head}) {
        if (Engine::AnimationState* s = State(name)) {
            s->layer = name == head ? 5 : 2;
            anim->PlayFrom(name, GameRandom::Range(0.0f, 1.0f));
        }
    }
    lastExpClip = clip;
    if (Engine::AnimationState* base = State(BaseExpression)) {
        base->layer = -10;
        anim->Play(BaseExpression);
    }
    // This random start sets the rider's stroke phase, which UpdateClips copies to other clips, so
    // riders who start together do not pedal in unison.
    anim->PlayFrom(Pedalling, GameRandom::Range(0.0f, 1.0f));
    const std::array<std::pair<const char*, int>, 6> layers = {{{SideMount, 3},
                                                                {SideUnmount, 3},
                                                                {UnmountedIdle, 6},
                                                                {TTPoseTribars, 4},
                                                                {TTPoseHoods, 4},
                                                                {TTOutOfSaddle, 4}}};
    // The layers are set here because UpdateClips and UpdateTimeTrialPose play these clips without
    // setting one.
    for (const auto& [name, layer] : layers) {
        if (Engine::AnimationState* s = State(name))
            s->layer = layer;
    }
}

void RiderAnimation::Start() {
    TakeComponents();
    // Each rider gets his own limits, so a group does not tuck, stand or change expression at the
    // same moment. The offsets go into the fields themselves, so a second run would shift them
    // further.
    descentAeroSpeedMph += GameRandom::Range(-5.0f, 5.0f);
    descentAeroGrad += GameRandom::Range(-1.5f, 0.0f);
    expressionUpdateRate += GameRandom::Range(0.0f, 1.2f);
    oosRate += GameRandom::Range(-2.0f, 2.0f);
    SetUpClips();
    started = true;
}

Engine::AnimationState* RiderAnimation::State(std::string_view name) const {
    Engine::Animation* anim = animation.Get();
    return anim != nullptr && !name.empty() ? anim->GetState(name) : nullptr;
}

// --- Each frame ---

void RiderAnimation::Update() {
    if (!started)
        return;
    if (const RiderController* c = rcontroller.Get())
        gradAngle = Finite(c->gradAngle);
    // The search is repeated each frame until the neck is found, so a character that appears after
    // Start is still picked up.
    if (!neck) {
        if (Engine::Transform* found = transform->Find(NeckPath))
            neck = found->gameObject->Self();
    }
    // UpdateDeltas reads the stroke phase before UpdateClips changes any speed, and
    // UpdateExpression must come before the last two, which act on pedalMode.
    UpdateDeltas();
    UpdateExpression();
    UpdateIKSwitch();
    UpdateClips();
}

void RiderAnimation::UpdateDeltas() {
    const Engine::AnimationState* pedalling = State(Pedalling);
    pedalDelta = pedalling != nullptr ? Fraction(pedalling->NormalizedTime()) : 0.0f;
    const RiderController* c = rcontroller.Get();
    effortMotionDelta = effortMotionSpeedFactor = 1.0f;
    // The surge of each stroke moves the rider along the road, so it is his whether or not he
    // is on screen: the race must not hang on the drawn mesh or what he wears.
    if (c != nullptr) {
        effortMotionDelta = EffortMotionOf(pedalDelta, c->speedMs, c->wpkg);
        // Dividing by the mean makes the factor average 1 over a turn at steady speed and power,
        // so the surge shifts speed within a stroke without adding any overall. At speed 0 and 7
        // W/kg it runs from 0.88 / 0.94, about 0.94, to 1 / 0.94, about 1.06.
        const float mean = EffortMotionMean(c->speedMs, c->wpkg);
        if (mean > 0.0f)
            effortMotionSpeedFactor = effortMotionDelta / mean;
    }
}

void RiderAnimation::UpdateExpression() {
    // A remote rider keeps the pedalMode and cadenceMult he already has; no local choice
    // overwrites them.
    const Player* p = player.Get();
    if ((p != nullptr && p->IsRemote) || doNotUpdateExpression)
        return;
    const float now = Now();
    if (now - lastExpressionUpdate < expressionUpdateRate)
        return;
    const EffortChoice choice = ChooseMode(GatherEffort(), now);
    effortScoreTest = choice.effortScore;
    pedalMode = choice.mode;
    cadenceMult = choice.cadenceMult;
    lastExpressionUpdate = now;
}

void RiderAnimation::UpdateIKSwitch() {
    // The arms are under IK except in Victory, where they are let go for the salute and taken back
    // in the last tenth of its clip. This runs before UpdateClips, so lastExpClip is still the
    // clip of the frame before.
    bool on = true;
    if (pedalMode == PedalMode::Victory) {
        const Engine::AnimationState* salute = State(lastExpClip);
        on = salute != nullptr && salute->enabled && salute->NormalizedTime() > 0.9f;
    }
    for (Engine::Handle<Engine::Component>* ik : {&leftArmIK, &rightArmIK}) {
        if (Engine::Component* c = ik->Get(); c != nullptr && c->Enabled() != on)
            c->SetEnabled(on);
    }
}

bool RiderAnimation::Moving() const {
    if (pedalOnSpot)
        return true;
    const RiderController* c = rcontroller.Get();
    return c != nullptr && c->IsMoving();
}

void RiderAnimation::UpdateClips() {
    Engine::Animation* anim = animation.Get();
    if (anim == nullptr)
        return;
    // From turns per minute to turns per second: 90 becomes 1.5.
    cadence = AnimationCadence() / 60.0f;
    const RiderController* c = rcontroller.Get();
    const Player* p = player.Get();
    const bool timeTrial = p != nullptr && p->discipline == Kelm::Discipline::TimeTrial;
    const bool moving = Moving();
    float pedalRate = cadence;
    // Written as a negated comparison so that a NaN power also counts as freewheeling.
    if (!pedalOnSpot && (c == nullptr || !(c->NetWpkg() > 0.1f)))
        pedalRate = 0.0f;  // freewheeling
    const float now = Now();
    if (moving) {
        stopMovingTime = 0;
        if (unmounting && !timeTrial) {
            anim->Play(SideMount);
            anim->Stop(UnmountedIdle);
            unmounting = false;
            mounting = true;
        }
        neverMoved = false;
    } else {
        // isMoving still holds the last frame's answer here, so the time is taken once, on the
        // frame he stops. It must not be updated before this block.
        if (isMoving)
            stopMovingTime = now;
        // A rider who stops at 50 gets off on the first frame after 51, while one who has never
        // moved does so at once. The unmounting flag keeps the clip from restarting each frame,
        // and time-trial riders stay on the bike.
        if ((now - stopMovingTime > 1.0f || neverMoved) && !unmounting && !timeTrial) {
            anim->Play(SideUnmount);
            if (anim->CrossFade(UnmountedIdle))
                if (Engine::AnimationState* idle = State(UnmountedIdle))
                    idle->SetNormalizedTime(GameRandom::Range(0.0f, 1.0f));
            unmounting = true;
            mounting = false;
        }
        pedalRate = 0.0f;
    }
    isMoving = moving;

    Engine::AnimationState* pedalling = State(Pedalling);
    // The speed closes a share of the gap each frame: at 0.02 s the share is 0.1. The clamp
    // matters for frames longer than 0.2 s, which would otherwise overshoot the target.
    const float step = std::clamp(5.0f * Engine::Time::DeltaTime(), 0.0f, 1.0f);
    float phase = 0.0f;
    if (pedalling != nullptr) {
        // The new speed builds on the old one, so without the finite check a single NaN would stay
        // in it for good.
        pedalling->speed = Finite(pedalling->speed + (pedalRate - pedalling->speed) * step);
        phase = Fraction(pedalling->NormalizedTime());
        if (!pedalling->enabled)
            anim->Play(Pedalling);
    }
    // The clips that pedal with the stroke (a standing expression moves the legs too) run at
    // the stroke's own eased speed, so they stay on its phase between frames.
    const float strokeRate = pedalling != nullptr ? pedalling->speed : pedalRate;
    if (Engine::Animation* entropy = entropyPointAnim.Get())
        if (Engine::AnimationState* s = entropy->GetState(EntropyState)) {
            s->speed = pedalRate;
            s->SetNormalizedTime(phase);
        }
    // Whether the legs' own clip or the foot IK poses the legs is a matter of what is drawn,
    // and asked only for drawn frames; between them the clip keeps the stroke's speed.
    Engine::AnimationState* legs = State(PedallingLegs);
    if (legs != nullptr && !Engine::Time::IsDrawnFrame()) {
        if (legs->enabled)
            legs->speed = strokeRate;
    } else if (legs != nullptr) {
        if (IsIKActive()) {
            legs->SetNormalizedTime(phase);
            anim->Stop(PedallingLegs);
        } else {
            legs->layer = -1;
            // Started from the stroke's phase only when it is off; after that the shared speed
            // keeps it in step, with no need to write its time each frame.
            if (!legs->enabled)
                anim->PlayFrom(PedallingLegs, phase);
            legs->speed = strokeRate;
        }
    }

    // Each clip looked up once a frame: the chosen expression when there is such a clip, else
    // the mode's default.
    const std::string chosen = GetPedalExpression();
    Engine::AnimationState* chosenState = State(chosen);
    const std::string expression =
        chosenState != nullptr ? chosen : GetDefaultPedalExpression(pedalMode);
    if (Engine::AnimationState* s = chosenState != nullptr ? chosenState : State(expression)) {
        // The salute plays at its own pace. Writing the stroke's phase into it each frame would
        // keep it from running to its end, which both celebratedVictory and the arm IK wait for.
        if (pedalMode != PedalMode::Victory) {
            s->speed = strokeRate;
            s->SetNormalizedTime(phase);
        }
        if (!s->enabled) {
            // On the first Victory frame lastExpClip still names the earlier expression, so the
            // salute is faded in below. Once it is the last clip and is no longer enabled, it has
            // finished, and the next ChooseMode can leave Victory.
            if (expression == lastExpClip && pedalMode == PedalMode::Victory) {
                celebratedVictory = true;
            } else {
                s->layer = 2;
                anim->CrossFade(expression);
            }
        }
        lastExpClip = expression;
    }
    std::string head = expression + "Head";
    Engine::AnimationState* headState = State(head);
    if (headState == nullptr) {
        head = std::string(GetDefaultPedalExpression(pedalMode)) + "Head";
        headState = State(head);
    }
    // The head clip follows the pedal rate but starts at a random point and is not tied to the
    // stroke's phase.
    if (Engine::AnimationState* s = headState) {
        s->speed = pedalRate;
        if (!s->enabled) {
            s->layer = 5;
            anim->CrossFade(head);
            s->SetNormalizedTime(GameRandom::Range(0.0f, 1.0f));
        }
    }
    UpdateTimeTrialPose(strokeRate, phase);
}

// Relies on UpdateClips having returned already when there is no animation, so anim is used
// unchecked. inTTBars is cleared first and set again only in the tribars branch, so it is false
// while the rider stands or holds the hoods.
void RiderAnimation::UpdateTimeTrialPose(float pedalRate, float phase) {
    Engine::Animation* anim = animation.Get();
    inTTBars = false;
    const Player* p = player.Get();
    if (p == nullptr || p->discipline != Kelm::Discipline::TimeTrial) {
        // The discipline is checked each frame, so a rider who leaves the time trial drops any of
        // these poses still playing.
        for (const char* name : {TTOutOfSaddle, TTPoseHoods, TTPoseTribars})
            if (anim->IsPlaying(name))
                anim->Stop(name);
        return;
    }
    const RiderController* c = rcontroller.Get();
    const RiderAI* ai = riderAI.Get();
    const float mph = c != nullptr ? c->speedMph() : 0.0f;
    // A missing controller or session counts as offline.
    const bool offlineNotRolledOut =
        ai != nullptr && !ai->rolledOut && !(c != nullptr && c->session && c->session->online);
    const float now = Now();
    bool tribars = true;
    // lastInTTBarsTime is set when the tribars fade starts, so he holds them for at least two
    // seconds against these conditions: bars taken at 30 and speed below 7 mph at 31 still mean
    // tribars until 32. Standing and sprinting are handled first below and ignore this.
    if (!InTTBarsOverride &&
        (mph < 7.0f || pedalMode == PedalMode::OutOfSaddle || offlineNotRolledOut))
        tribars = now - lastInTTBarsTime <= 2.0f;
    if (pedalMode == PedalMode::OutOfSaddle || pedalMode == PedalMode::Sprint) {
        if (Engine::AnimationState* s = State(TTOutOfSaddle)) {
            if (!s->enabled) {
                anim->CrossFade(TTOutOfSaddle);
                s->SetNormalizedTime(phase);
            }
            s->speed = pedalRate;
        }
    } else if (tribars) {
        // A target weight below 1 means the pose is playing but fading out, so it is faded in
        // again. The state is read only after IsPlaying has answered yes.
        if (!anim->IsPlaying(TTPoseTribars) || State(TTPoseTribars)->targetWeight < 1.0f) {
            anim->CrossFade(TTPoseTribars);
            lastInTTBarsTime = now;
        }
        inTTBars = true;
    } else if (!anim->IsPlaying(TTPoseHoods) || State(TTPoseHoods)->targetWeight < 1.0f) {
        anim->CrossFade(TTPoseHoods);
    }
}

void RiderAnimation::LateUpdate() {
    if (!started)
        return;
    if (InTTBars()) {
        if (Engine::GameObject* n = neck.Get()) {
            Engine::Vector3 euler = n->transform.LocalEulerAngles();
            // The 30 degrees are taken from the neck's current angle, so this counts on the neck
            // being posed anew each frame; otherwise the turn would add up.
            euler.x -= 30.0f;
            n->transform.SetLocalEulerAngles(euler);
        }
    }
    if (const Engine::Animation* entropy = entropyPointAnim.Get()) {
        const Engine::AnimationState* s = entropy->GetState(EntropyState);
        // UpdateClips gives this clip the uneased pedal rate, so the point returns to its origin
        // as soon as the rider stops or freewheels, not when the legs have slowed down.
        if (Engine::GameObject* point = entropyPoint.Get(); s != nullptr && s->speed < 0.1f)
            point->transform.SetLocalPosition(Engine::Vector3::zero);
    }
}

TAVRIN_REGISTER_COMPONENT(RiderAnimation);
