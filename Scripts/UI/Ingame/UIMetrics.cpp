/*
 * Feeds the in-race readouts: ride figures, power gauge, compass, wind, elevation profile and race
 * panel. The first Update looks up the widgets, and later frames work through the stored handles.
 * Each frame with a loaded session refreshes the profile, then eases the active rider's readings
 * into member fields; the texts are written from those fields at a slower pace, so UpdateValues
 * has to come before UpdateTexts. Races and online sessions also get the race panel, whose group
 * badges are destroyed and built anew on a refresh, while its timer text is handled every frame.
 */
#include "Scripts/UI/Ingame/UIMetrics.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/LeaderJerseys.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"
#include "engine/Spline/SplineFollower.h"

TAVRIN_REGISTER_COMPONENT(UIMetrics);
TAVRIN_SCREEN_CONTRACT(UIMetrics);

namespace {

// These paths are relative to "Metrics" and have to agree with the ones LookUp spells out; a
// renamed object needs changing in both places.
constexpr const char* MetricTexts[] = {"Time/Number",      "Distance/Number", "Elevation/Number",
                                       "Speed/Number",     "Gradient/Number", "Output/Cadence",
                                       "Output/Heartrate", "Output/Power",    "Output/Wind/Speed"};
// Relative to a group badge. The front group and the cloned template are both checked against
// them.
constexpr const char* BadgeTexts[] = {"Time", "GroupBg/Number", "GroupBg/GroupName"};

void Show(const Engine::Handle<Engine::CanvasGroup>& group, bool shown) {
    if (Engine::CanvasGroup* g = group.Get())
        GameUI::ToggleCanvasGroup(*g, shown, 0);
}

// An empty handle is skipped, so a layout lacking one text still shows the others.
void Write(const Engine::Handle<Engine::Text>& text, const std::string& value) {
    if (Engine::Text* t = text.Get())
        t->SetText(value);
}

// Ties go to the even neighbour, so 2.5 shows as 2 and 3.5 as 4.
std::string Whole(float value) {
    return std::to_string(Kelm::RoundHalfEvenToInt(value));
}

// Both parts matter: a time trial is a race without road groups, and a road session that isn't a
// race has no finish to count down to.
bool IsRoadRace(const Kelm::Session& session) {
    return session.type == Kelm::SessionType::Racing &&
           session.discipline == Kelm::Discipline::Road;
}

// A rider without a controller or a follower counts as moving forward.
bool MovesBackward(const Player& rider) {
    const RiderController* controller = rider.riderController.Get();
    const Engine::SplineFollower* mouse = controller ? controller->MouseController() : nullptr;
    return mouse != nullptr && mouse->direction == Engine::MovementDirection::Backward;
}

}  // namespace

void UIMetrics::Reflect(Engine::TypeBuilder<UIMetrics>& t) {
    t.Field("uiGroupTemplate", &UIMetrics::uiGroupTemplate);
}

std::vector<ScreenPath> UIMetrics::RequiredPaths(const UIMetrics& metrics) {
    std::vector<ScreenPath> paths;
    const Engine::Transform* parent = metrics.transform->Parent();
    const Engine::GameObject* ingame = parent ? parent->gameObject : nullptr;
    // Every other path hangs from this parent, so without it a single entry is returned instead of
    // a long list of misses.
    if (ingame == nullptr || ingame->name != "Ingame")
        return {{"(the in-race screen \"Ingame\" above it)", nullptr, nullptr}};
    paths.push_back(Requires<Engine::CanvasGroup>("Metrics", ingame));
    paths.push_back(Requires<Engine::CanvasGroup>("Race", ingame));
    paths.push_back(Requires<Engine::RectTransform>("RidersList", ingame));
    for (const char* text : MetricTexts)
        paths.push_back(Requires<Engine::Text>(std::string("Metrics/") + text, ingame));
    for (const char* rect : {"Output/Needle", "Output/Compass", "Output/WindDisc"})
        paths.push_back(Requires<Engine::RectTransform>(std::string("Metrics/") + rect, ingame));
    paths.push_back(Requires<ElevationProfileGraph>("Metrics/Output/ElevationGraph", ingame));
    paths.push_back(Requires<Engine::CanvasGroup>("Metrics/Output/ElevationGraph", ingame));
    paths.push_back(
        Requires<Engine::RectTransform>("Metrics/Output/ElevationGraph/Progress", ingame));
    for (const char* group : {"Front", "LeadIn", "Groups", "Timer"})
        paths.push_back(Requires<Engine::CanvasGroup>(std::string("Race/") + group, ingame));
    for (const char* text : {"Front/Distance", "LeadIn/Distance", "Timer/Time"})
        paths.push_back(Requires<Engine::Text>(std::string("Race/") + text, ingame));
    const Engine::GameObject* badge = metrics.uiGroupTemplate.Get();
    if (badge == nullptr) {
        paths.push_back({"(group badge template)", nullptr, nullptr});
        return paths;
    }
    const Engine::Transform* frontGroup = ingame->transform.Find("Race/Front");
    // FormatGroup paints both the fixed front group and the cloned badges, so both need the same
    // image and jerseys. A missing front group is skipped here because the loop over the race
    // groups has already listed it.
    const Engine::GameObject* groups[] = {badge, frontGroup ? frontGroup->gameObject : nullptr};
    for (const Engine::GameObject* group : groups) {
        if (group == nullptr)
            continue;
        paths.push_back(Requires<Engine::Image>("", group));
        for (const char* text : BadgeTexts)
            paths.push_back(Requires<Engine::Text>(text, group));
        for (const char* jersey : LeaderJerseys::Names)
            paths.push_back(Requires<Engine::Image>(std::string("NumBg/") + jersey, group));
        paths.push_back(
            Requires<Engine::Image>(std::string("NumBg/") + LeaderJerseys::PolkaName, group));
    }
    // Asked of the template alone; FormatGroup does without the button where a badge has none.
    paths.push_back(Requires<Engine::Button>("Button", badge));
    return paths;
}

// Before LookUp has filled the handle this asks the running world directly, and with no world at
// all it falls back to metric.
Unit UIMetrics::DispUnit() const {
    const World* w = world ? world.Get() : World::Instance();
    return w ? w->UnitMode : Unit::Metric;
}

float UIMetrics::Ease(float value, float target, float frameSeconds) {
    // The clamp stops a long frame from overshooting: the value lands on the target at most. With
    // k = 0.25, a value of 100 heading for 200 becomes 125.
    const float k = Engine::Mathf::Clamp01(EaseRate * frameSeconds);
    const float eased = value + k * (target - value);
    // A broken reading never sticks in the panel.
    return std::isfinite(eased) ? eased : (std::isfinite(target) ? target : 0.0f);
}

std::string UIMetrics::GradientText(float value) {
    return Whole(value) + "%";
}

std::string UIMetrics::PowerText(float watts) {
    return Whole(watts) + "w";
}

// Maps 0 to 28 degrees, 0.5 to -90 and 1 to -208, so more power turns the needle towards negative
// angles. Curve values outside 0 to 1 stop at the ends of the dial.
float UIMetrics::NeedleAngle(float curveValue) {
    const float a = 28.0f - 236.0f * curveValue;
    return a < -208.0f ? -208.0f : std::min(a, 28.0f);
}

void UIMetrics::LookUp() {
    // Set before anything is found, so Update doesn't search again. Whatever is absent now stays
    // an empty handle, which the code using it has to check.
    lookedUp = true;
    if (Vendor* store = Vendor::Instance())
        vendor = store->SelfAs<Vendor>();
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    GameUI* g = GameUI::Instance();
    if (g != nullptr)
        ui = g->SelfAs<GameUI>();
    Engine::Transform* found = g ? g->transform->Find("Ingame") : nullptr;
    if (found == nullptr)
        return;
    Engine::GameObject& in = *found->gameObject;
    inGameUI = in.Self();
    const auto child = [&](const char* path) {
        Engine::Transform* t = in.transform.Find(path);
        return t ? t->gameObject->Self() : Engine::Handle<Engine::GameObject>();
    };
    metricsUI = child("Metrics");
    // The gauge's dial, the compass and the wind disc are pictures the layout names.
    if (Engine::GameObject* metrics = metricsUI.Get())
        GameUI::LoadLayoutSprites(*metrics);
    raceUI = child("Race");
    ridersListUI = child("RidersList");
    metricsCg = ChildPart<Engine::CanvasGroup>(in, "Metrics");
    raceCg = ChildPart<Engine::CanvasGroup>(in, "Race");
    ridersListUIRect = ChildPart<Engine::RectTransform>(in, "RidersList");
    needleRect = ChildPart<Engine::RectTransform>(in, "Metrics/Output/Needle");
    timeTmp = ChildPart<Engine::Text>(in, "Metrics/Time/Number");
    distTmp = ChildPart<Engine::Text>(in, "Metrics/Distance/Number");
    elevTmp = ChildPart<Engine::Text>(in, "Metrics/Elevation/Number");
    speedTmp = ChildPart<Engine::Text>(in, "Metrics/Speed/Number");
    gradTmp = ChildPart<Engine::Text>(in, "Metrics/Gradient/Number");
    cadTmp = ChildPart<Engine::Text>(in, "Metrics/Output/Cadence");
    hrTmp = ChildPart<Engine::Text>(in, "Metrics/Output/Heartrate");
    powerTmp = ChildPart<Engine::Text>(in, "Metrics/Output/Power");
    windTmp = ChildPart<Engine::Text>(in, "Metrics/Output/Wind/Speed");
    // Read before UpdateValues first recolours the text; taken later, the green of a negative wind
    // could be stored as the default.
    if (const Engine::Text* wind = windTmp.Get())
        defaultWindLabelColor = wind->color;
    profileGraph = ChildPart<ElevationProfileGraph>(in, "Metrics/Output/ElevationGraph");
    profileCg = ChildPart<Engine::CanvasGroup>(in, "Metrics/Output/ElevationGraph");
    profileRet = ChildPart<Engine::RectTransform>(in, "Metrics/Output/ElevationGraph");
    profileProg = ChildPart<Engine::RectTransform>(in, "Metrics/Output/ElevationGraph/Progress");
    compassRect = ChildPart<Engine::RectTransform>(in, "Metrics/Output/Compass");
    windDiscRect = ChildPart<Engine::RectTransform>(in, "Metrics/Output/WindDisc");
    frontCg = ChildPart<Engine::CanvasGroup>(in, "Race/Front");
    frontGroupGob = child("Race/Front");
    leadinCg = ChildPart<Engine::CanvasGroup>(in, "Race/LeadIn");
    groupsCg = ChildPart<Engine::CanvasGroup>(in, "Race/Groups");
    uiGroupsContainer = ChildPart<Engine::RectTransform>(in, "Race/Groups");
    timerCg = ChildPart<Engine::CanvasGroup>(in, "Race/Timer");
    frontDistTmp = ChildPart<Engine::Text>(in, "Race/Front/Distance");
    leadinDistTmp = ChildPart<Engine::Text>(in, "Race/LeadIn/Distance");
    timerTmp = ChildPart<Engine::Text>(in, "Race/Timer/Time");
}

void UIMetrics::MoveRidersList(float y) {
    if (Engine::RectTransform* list = ridersListUIRect.Get())
        list->anchoredPosition.y = y;
}

void UIMetrics::Update() {
    if (!lookedUp)
        LookUp();
    World* w = world.Get();
    // The local shared pointer keeps the session alive until this frame's work is done, even if
    // the world drops it meanwhile.
    const std::shared_ptr<Kelm::Session> session = w ? w->session : nullptr;
    if (!session) {
        // Testing the alpha first limits the hiding to the frame in which the session goes away.
        if (Engine::CanvasGroup* race = raceCg.Get(); race && race->alpha > 0)
            Show(raceCg, false);
        if (Engine::CanvasGroup* profile = profileCg.Get(); profile && profile->alpha > 0) {
            Show(profileCg, false);
            // Handing over an empty spline and zeroing the bar keeps the last ride's profile from
            // greeting the next one.
            if (ElevationProfileGraph* graph = profileGraph.Get())
                graph->SetSpline({}, false, false);
            if (Engine::RectTransform* bar = profileProg.Get())
                bar->sizeDelta.x = 0;
        }
        return;
    }
    // Until loading is done the panels stay as they are.
    if (!session->loaded)
        return;
    UpdateProfile(*session);
    const Engine::Handle<Player> active = session->ActivePlayer();
    if (const Player* rider = active.Get()) {
        // Easing runs every frame to move smoothly, while the texts wait for TextSeconds, which
        // keeps the digits readable and saves rebuilding strings.
        UpdateValues(*session, *rider, Engine::Time::DeltaTime());
        const double now = Engine::Time::TimeSinceStart();
        if (now - lastMetricsUIUpdate >= TextSeconds) {
            UpdateTexts(*session, *rider);
            lastMetricsUIUpdate = now;
        }
        // The riders list moves only when the metrics appear or vanish, since it shares the space
        // they take up.
        if (Engine::CanvasGroup* metrics = metricsCg.Get(); metrics && metrics->alpha < 1) {
            Show(metricsCg, true);
            MoveRidersList(ListBelowMetricsY);
        }
    } else if (Engine::CanvasGroup* metrics = metricsCg.Get(); metrics && metrics->alpha > 0) {
        Show(metricsCg, false);
        MoveRidersList(ListAtTopY);
    }
    if (session->type == Kelm::SessionType::Racing || session->online) {
        Show(raceCg, true);
        if (Engine::Time::TimeSinceStart() - lastRaceUIUpdate >= RaceSeconds)
            UpdateRaceUI(*session);
        // Outside the RaceSeconds limit, so the clock runs on between two rebuilds of the badges.
        UpdateRaceTimerUI(*session);
    } else {
        Show(raceCg, false);
    }
}

// Follows the active rider, or the front one when nobody is active. Online the spline is the one
// that rider is on; offline it is the session's followSpline, which works without a rider too.
void UIMetrics::UpdateProfile(Kelm::Session& session) {
    Engine::Handle<Player> reference = session.ActivePlayer();
    if (!reference)
        reference = session.FrontPlayer();
    const Player* rider = reference.Get();
    const RiderController* controller = rider ? rider->riderController.Get() : nullptr;
    Engine::Handle<GameSpline> spline;
    bool reverse = false;
    if (rider != nullptr) {
        reverse = MovesBackward(*rider);
        spline = session.online
                     ? (controller ? controller->CurrentSpline() : Engine::Handle<GameSpline>())
                     : session.followSpline;
    } else if (!session.online) {
        spline = session.followSpline;
    }
    ElevationProfileGraph* graph = profileGraph.Get();
    if (!spline || graph == nullptr) {
        if (Engine::CanvasGroup* profile = profileCg.Get(); profile && profile->alpha > 0)
            Show(profileCg, false);
        return;
    }
    if (Engine::CanvasGroup* profile = profileCg.Get(); profile && profile->alpha < 0.5f)
        Show(profileCg, true);
    // A new graph is built only when the road or the direction changes. The progress bar then
    // waits for the next frame.
    if (graph->spline != spline || graph->isReverse != reverse) {
        graph->SetSpline(spline, false, reverse);
        return;
    }
    const Engine::SplineFollower* mouse = controller ? controller->MouseController() : nullptr;
    float p = mouse ? mouse->TF() : 0.0f;
    // The profile is drawn from the rider's starting side, so a position of 0.3 ridden backward
    // fills 0.7 of the width.
    if (reverse)
        p = 1.0f - p;
    const Engine::RectTransform* rect = profileRet.Get();
    if (Engine::RectTransform* bar = profileProg.Get(); bar && rect)
        bar->sizeDelta.x = p * rect->Width();
}

void UIMetrics::UpdateValues(const Kelm::Session& session, const Player& rider, float dt) {
    const RiderController* controller = rider.riderController.Get();
    if (controller == nullptr)
        return;
    // Time is copied as it is, because easing would make the clock lag. The readings below move
    // towards their targets instead.
    timeElapsed = controller->TimeElapsed();
    distance = Ease(distance, controller->distanceRidden * World::WorldMeterFactor, dt);
    elevation = Ease(elevation, controller->elevationClimbed * World::WorldMeterFactor, dt);
    speedKmph = Ease(speedKmph, controller->speedKmph(), dt);
    slope = Ease(slope, controller->gradAngle, dt);
    // Negative watts are cut to 0 before easing, so they can't pull the shown power below zero.
    power = Ease(power, std::max(controller->DisplayWatts(), 0.0f), dt);
    // A rider without a device has no measured cadence, so the modelled one is shown.
    cadence = Ease(
        cadence,
        controller->ReadFromDevice() ? controller->Cadence() : controller->ModelledCadence(), dt);
    bpm = Ease(bpm, static_cast<float>(controller->bpm), dt);

    // The gauge: the power as a share of four times the rider's FTP in watts.
    if (Engine::RectTransform* needle = needleRect.Get()) {
        const float ftpWatts =
            (rider.rider ? rider.rider->stats.ftp : 0.0f) * 4.17f * rider.weightKg;
        // With stats.ftp 4 and 70 kg the scale is 4 * 4.17 * 70 = 1167.6, so 292 watts give about
        // 0.25. A rider with no FTP or weight gets 0 instead of a division by zero.
        const float ratio = ftpWatts > 0 ? power / ftpWatts : 0.0f;
        const Kelm::Curves* curves = Kelm::Curves::Instance();
        // The curve shapes the dial; without it the ratio goes straight to NeedleAngle, which
        // clamps it.
        const float c = curves ? curves->powerometerCurve.Evaluate(ratio) : ratio;
        const Engine::Quaternion target = Engine::Quaternion::Euler(0, 0, NeedleAngle(c));
        // The needle is smoothed a second time here, on top of the eased power.
        needle->transform->SetLocalRotation(
            Engine::Quaternion::Slerp(needle->transform->LocalRotation(), target, NeedleRate * dt));
    }
    // The compass turns against the rider's heading: at 90 degrees it stands at -90.
    if (Engine::RectTransform* compass = compassRect.Get())
        compass->transform->SetLocalRotation(
            Engine::Quaternion::Euler(0, 0, -rider.transform->LocalEulerAngles().y));
    if (Engine::RectTransform* disc = windDiscRect.Get())
        disc->transform->SetLocalRotation(Engine::Quaternion::Euler(0, 0, -session.windAngle));
    if (Engine::Text* wind = windTmp.Get()) {
        // windAngleDelta scales the wind speed and gives it its sign; a negative result is shown
        // in green.
        const float felt = session.windSpeed * controller->windAngleDelta;
        wind->SetText(Vendor::GetSpeedString(felt, Unit::Auto));
        wind->color = felt < 0 ? Engine::Color(0, 1, 0, 1) : defaultWindLabelColor;
    }
}

void UIMetrics::UpdateTexts(const Kelm::Session& session, const Player& rider) {
    const Unit unit = DispUnit();
    Write(timeTmp, Vendor::GetHashedTimeString(timeElapsed));
    Write(distTmp, Vendor::GetDistanceString(distance, unit));
    Write(elevTmp, Vendor::GetDistanceStringGranular(elevation, unit));
    Write(speedTmp, Vendor::GetSpeedString(speedKmph, unit));
    Write(gradTmp, GradientText(slope));
    Write(cadTmp, Whole(cadence));
    Write(hrTmp, Whole(bpm));
    Write(powerTmp, PowerText(power));
    if (Engine::Text* text = powerTmp.Get()) {
        // Only the player's own rider is tinted by effort, and only while selfPowerMult is above
        // 0. Resetting to white matters when the view switches to another rider.
        const bool own = &rider == session.myPlayer.Get();
        const Kelm::Curves* curves = Kelm::Curves::Instance();
        text->color = own && session.selfPowerMult > 0 && curves
                          ? curves->effortGradient.Evaluate(session.selfPowerMult)
                          : Engine::Color(1, 1, 1, 1);
    }
}

void UIMetrics::UpdateRaceUI(Kelm::Session& session) {
    if (Engine::RectTransform* groups = uiGroupsContainer.Get()) {
        // Children() is copied into a list first, so destroying badges can't disturb the
        // iteration.
        const std::vector<Engine::Transform*> badges = groups->transform->Children();
        for (Engine::Transform* badge : badges)
            gameObject->Owner().Destroy(*badge->gameObject);
    }
    if (session.EveryoneFinished() || (session.online && session.onlineFreeRide)) {
        for (const auto* group : {&frontCg, &leadinCg, &groupsCg, &timerCg})
            Show(*group, false);
        return;
    }
    const std::shared_ptr<const Kelm::Session::BunchList> bunches = session.Bunches();
    // A missing snapshot is treated as an empty list, so the code below needs no further null
    // checks on it.
    const Kelm::Session::BunchList list = bunches ? *bunches : Kelm::Session::BunchList{};
    const Kelm::Bunch* front = list.empty() ? nullptr : list.front().get();
    const bool roadRace = IsRoadRace(session);
    Engine::Handle<Player> reference;
    // While a road race is on, distances are measured from the first rider of the front group,
    // whoever is being watched. In other sessions, and once it is finished, they follow the active
    // player.
    if (roadRace && !session.Finished()) {
        if (front != nullptr && !front->players.empty())
            reference = front->players.front();
    } else {
        reference = session.ActivePlayer();
    }
    if (session.type == Kelm::SessionType::Racing && front != nullptr)
        if (Engine::GameObject* frontBadge = frontGroupGob.Get())
            FormatGroup(*frontBadge, *front, session);
    // -1 stands for an unknown finish distance. It stays that way without a reference rider, with
    // a finished AI rider or without a bunch.
    float toFinish = -1, fromStart = 0;
    const Player* r = reference.Get();
    const RiderController* controller = r ? r->riderController.Get() : nullptr;
    if (controller != nullptr) {
        fromStart = controller->distanceFromStartline;
        const RiderAI* ai = r->riderAI.Get();
        if (ai == nullptr || !ai->finished) {
            const std::shared_ptr<const Kelm::Bunch> bunch = controller->CurrentBunch.load();
            toFinish = bunch ? bunch->distanceFromFinish : -1.0f;
        }
    }
    // The limit is in world units, before WorldMeterFactor is applied. An unknown distance of -1
    // also falls below it, so then too the clock replaces the group panels.
    if (roadRace && (session.Finished() || toFinish < 100)) {
        Show(frontCg, false);
        Show(leadinCg, false);
        Show(groupsCg, false);
        Show(timerCg, true);
        return;
    }
    if (r == nullptr) {
        Show(timerCg, session.startTime > 0 && session.discipline == Kelm::Discipline::Road);
        Show(groupsCg, false);
        Show(frontCg, false);
        Show(leadinCg, false);
    } else {
        Show(groupsCg, true);
        Show(timerCg, false);
        // The two distance panels exclude each other: up to 1 unit past the start line the
        // distance to the finish shows, beyond that the distance ridden.
        Show(leadinCg, fromStart > 1);
        Show(frontCg, fromStart <= 1);
    }
    Write(frontDistTmp,
          toFinish > 0 ? Vendor::GetDistanceString(toFinish * World::WorldMeterFactor, Unit::Auto)
                       : "?");
    Write(leadinDistTmp,
          Vendor::GetDistanceString(fromStart * World::WorldMeterFactor, Unit::Auto));

    Engine::RectTransform* groups = uiGroupsContainer.Get();
    Engine::GameObject* badgeTemplate = uiGroupTemplate.Get();
    // Index 0 is the front group with its own fixed badge, so clones are needed only from a second
    // group on.
    if (!session.online && roadRace && list.size() > 1 && groups != nullptr &&
        badgeTemplate != nullptr) {
        const Engine::Handle<Player> active = session.ActivePlayer();
        std::vector<std::size_t> chasing;
        // A group weighs the sum of ftp times fitness over its riders. The extra 100 for the
        // active player's group favours it when only two can be shown.
        for (std::size_t i = 1; i < list.size(); ++i) {
            const Kelm::Bunch& bunch = *list[i];
            float weight = 0;
            for (const Engine::Handle<Player>& handle : bunch.players) {
                if (const Player* p = handle.Get(); p && p->rider)
                    weight += p->rider->stats.ftp * p->rider->stats.fitness;
                if (handle == active)
                    weight += 100;
            }
            bunch.weight = weight;
            chasing.push_back(i);
        }
        // Picks the two heaviest groups and then restores road order. Weights 40, 10 and 30 at
        // indices 1, 2 and 3 leave 1 and 3, in that order. Sorting indices rather than groups
        // keeps the real positions for the number texts.
        std::stable_sort(chasing.begin(), chasing.end(), [&list](std::size_t a, std::size_t b) {
            return list[a]->weight > list[b]->weight;
        });
        if (chasing.size() > 2)
            chasing.resize(2);
        std::sort(chasing.begin(), chasing.end());
        // The larger of the shown groups may be called the peloton; on equal sizes the one further
        // ahead wins.
        std::size_t biggest = chasing.front();
        if (chasing.size() > 1 &&
            list[chasing[1]]->players.size() > list[chasing[0]]->players.size())
            biggest = chasing[1];
        float firstWidth = 0;
        for (std::size_t n = 0; n < chasing.size(); ++n) {
            const std::size_t index = chasing[n];
            const Kelm::Bunch& bunch = *list[index];
            Engine::Handle<Engine::GameObject> badge =
                gameObject->Owner().Scenes().Instantiate(*badgeTemplate, groups->transform);
            if (!badge)
                continue;
            badge->SetActive(true);
            badge->transform.SetLocalPosition(Engine::Vector3::zero);
            Engine::RectTransform& rect = Engine::RectTransform::Ensure(*badge);
            // The second badge is placed from the first one's width: at 200 wide it starts at 290.
            rect.anchoredPosition = {n == 0 ? 0.0f : firstWidth + 90.0f, 0.0f};
            if (n == 0)
                firstWidth = rect.Width();
            // Without a chosen poster rider the first in the group lends the name; a group with
            // neither gets an empty name.
            Engine::Handle<Player> poster = bunch.posterPlayer;
            if (!poster && !bunch.players.empty())
                poster = bunch.players.front();
            const Player* p = poster.Get();
            const std::string lastName = p && p->rider ? p->rider->lastName : std::string();
            std::string name = bunch.players.size() > 1 ? "Gr. " + lastName : lastName;
            // Replaces the rider's name only if the group also has at least PelotonRiders members.
            if (index == biggest && bunch.players.size() >= PelotonRiders)
                name = "Peloton";
            if (Engine::Text* t = ChildPart<Engine::Text>(*badge, "GroupBg/GroupName").Get())
                t->SetPlainText(name);
            if (Engine::Text* t = ChildPart<Engine::Text>(*badge, "Time").Get())
                t->SetText("+ " + Vendor::GetHashedTimeStringSmall(bunch.timeFromFront, false));
            // The position counts the front group as 1, so the badge for index 1 reads 2 and the
            // one for index 3 reads 4.
            if (Engine::Text* t = ChildPart<Engine::Text>(*badge, "GroupBg/Number").Get())
                t->SetText(std::to_string(index + 1));
            FormatGroup(*badge, bunch, session);
        }
    }
    // Stamped after the rebuild, so the RaceSeconds wait starts from here.
    lastRaceUIUpdate = Engine::Time::TimeSinceStart();
}

// Shared by the lasting front badge and the fresh clones, so it must set everything again and not
// rely on a clean badge.
void UIMetrics::FormatGroup(Engine::GameObject& badge, const Kelm::Bunch& bunch,
                            const Kelm::Session& session) {
    if (Engine::Image* background = badge.GetComponent<Engine::Image>().Get()) {
        const CameraManager* cameras = CameraManager::Instance();
        const bool tv = cameras != nullptr && cameras->TVMode;
        // TV mode marks the group the camera looks at. Otherwise it is the active player's group,
        // or in a time trial any badge as long as someone is active.
        const bool followed =
            tv ? bunch.Contains(cameras->LookingAtPlayer)
               : bunch.ContainsActivePlayer() ||
                     (session.discipline == Kelm::Discipline::TimeTrial && session.ActivePlayer());
        // Only the hue changes; the layout's transparency is carried over.
        const float a = background->color.a;
        background->color = followed ? Engine::Color(0, 0, 1, a) : Engine::Color(0, 0, 0, a);
    }
    if (Engine::Button* button = ChildPart<Engine::Button>(badge, "Button").Get()) {
        // The front badge survives refreshes, and without this each one would add another listener
        // to the same button.
        button->onClick.RemoveAllListeners();
        const Engine::Handle<Player> poster = bunch.GetPosterPlayer(session);
        Engine::Handle<GameUI> menus = ui;
        // The poster rider is fixed when the badge is formatted, but the world and session are
        // fetched at the tap, so a badge outliving its session does nothing harmful to a stale
        // one.
        button->onClick.AddListener([poster, menus] {
            if (GameUI* g = menus.Get())
                g->Click();
            World* w = World::Instance();
            if (poster && w != nullptr && w->session)
                w->session->SetActivePlayer(poster);
        });
    }
    // Only a road race's groups wear jerseys; otherwise they all hide.
    const std::vector<std::shared_ptr<Kelm::Rider>> riders =
        session.discipline == Kelm::Discipline::Road ? session.GetRidersFromBunch(bunch)
                                                     : std::vector<std::shared_ptr<Kelm::Rider>>{};
    // A jersey shows when its leader rides in this group, matched by id because the leader and the
    // group's rider may be separate objects. The empty list for other disciplines makes the test
    // fail for every leader.
    LeaderJerseys::Of(&session).Apply(badge, "NumBg/", [&riders](const Kelm::Rider& leader) {
        return std::any_of(riders.begin(), riders.end(),
                           [&leader](const auto& r) { return r && r->id == leader.id; });
    });
}

void UIMetrics::UpdateRaceTimerUI(Kelm::Session& session) {
    const double now = Engine::Time::TimeSinceStart();
    if (session.type == Kelm::SessionType::Racing) {
        // The panels are hidden by then, so the text is left alone.
        if (session.EveryoneFinished())
            return;
        // Online, the finish moment is noted here on the first frame that sees it; the test for 0
        // keeps later frames from moving it.
        if (session.online && session.Finished() && session.finishTime <= 0)
            session.finishTime = now;
        // After the finish the clock shows the gap since then: finished at 600 and now 612 gives
        // 12 seconds. Before it, the time since the start is shown.
        if (session.Finished())
            Write(timerTmp, "+ " + Vendor::GetHashedTimeStringSmall(
                                       static_cast<float>(now - session.finishTime), false));
        else
            Write(timerTmp, Vendor::GetTimeString(static_cast<float>(now - session.startTime)));
    } else if (session.online) {
        Write(timerTmp, Vendor::GetTimeString(static_cast<float>(now - session.startTime)));
    }
}
