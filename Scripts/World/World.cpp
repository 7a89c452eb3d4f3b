/*
 * Runs the frame logic of a ride and builds the splines it rides on. Each frame, Update picks up a
 * session marked ready, starts its load routine once, paces time-trial starts, takes the loading
 * screen down when nothing is waited for any more, and updates the name tags. Road splines are
 * published as a whole list first and filed in splineStore by checksum at the end of the frame. A
 * ride's own spline is put together from an optional lead-in and the repeated lap, then filed in
 * the same way by its checksum.
 */
#include "Scripts/World/World.h"

#include "Scripts/World/RideScreens.h"

#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RiderNametag.h"

void World::Start() {
    if (Vendor* store = GetComponent<Vendor>().Get())
        vendor = store->SelfAs<Vendor>();
    HookSessionWorker();
    if (MenuScreens* menus = MenuScreens::Main())
        ui = menus->SelfAs<MenuScreens>();
    // Assets that only an unloaded scene used are let go.
    Engine::Handle<World> self = SelfAs<World>();
    // The callback holds a handle instead of this, because it can still be called after the world
    // is gone; Get then gives null and nothing is touched.
    gameObject->Owner().Scenes().sceneUnloaded.push_back([self](const Engine::SceneInfo&) {
        World* world = self.Get();
        if (world == nullptr || !world->IsActiveAndEnabled())
            return;
        if (Vendor* store = Vendor::Instance())
            store->ClearPoolUnused();
    });
}

void World::SetInGame(bool value) {
    inGame = value;
    if (Vendor* store = Vendor::Instance())
        store->rideInProgress = value;
}

// Empty without a session, and also when the player follows as the team car; otherwise the factor
// is the session's own difficulty multiplier.
std::optional<float> World::PowerCapFactor() const {
    if (!session || session->PlayingAsTeamCar())
        return std::nullopt;
    return session->difficultyPowerMult;
}

void World::Update() {
    // The session fields can still be set while the scenes go, so without this return a frame
    // could start a load or a ramp for a ride being left.
    if (unloading)
        return;
    UpdateSessionWorker();
    const double now = Engine::Time::TimeSinceStart();
    if (trainingSession && trainingSession->ready && !trainingSession->loaded) {
        // Set when the load starts, not when it ends: the next frame then sees it and does not
        // start a second routine for the same session.
        trainingSession->loaded = true;
        trainingSession->loadedTime = now;
        if (RideScreens* screens = RideScreens::Current())
            screens->ResetInRaceDrawer(trainingSession->online);
        sessionLoad = StartRoutine(trainingSession->online ? LoadOnlineFreeRide(trainingSession)
                                                           : LoadTrainingSession(trainingSession));
    }
    // Ramp pacing needs a first start made elsewhere, since lastStartedRamp must be above 0. With
    // a last start at 100 s and a rate of 20 s, NextRamp runs on the first frame past 120 s,
    // provided a rider is still waiting.
    if (racingSession) {
        if (racingSession->ready && !racingSession->loaded) {
            racingSession->loaded = true;
            racingSession->loadedTime = now;
            if (RideScreens* screens = RideScreens::Current())
                screens->ResetInRaceDrawer(racingSession->online);
            sessionLoad =
                StartRoutine(racingSession->online ? LoadOnlineRacingSession(racingSession)
                                                   : LoadRacingSession(racingSession));
        }
        // Time-trial pacing; the clock stands still while paused, so nothing is started then.
        if (now - racingSession->lastStartedRamp > StartRampRate &&
            racingSession->lastStartedRamp > 0 && racingSession->RidersToStartRamp() >= 1 &&
            racingSession->ready && racingSession->loaded)
            NextRamp();
    }
    // Because loaded is set above as the load begins, both updates can run from that same frame,
    // while the session's riders are still coming in.
    if (trainingSession && trainingSession->loaded)
        UpdateWorkoutSession();
    if (racingSession && racingSession->loaded)
        UpdateRacingSession();
    // The loading screen may not wait for ever: a ride whose terrain or riders never arrive
    // is given up.
    if (session && SceneLoading &&
        Engine::Time::UnscaledTime() - sceneLoadingSince > LoadingTimeoutSeconds) {
        // The wait is measured in unscaled time, so a time scale of 0 does not hold the limit off.
        // Returning here keeps the code below from hiding the loading screen and telling the
        // server that this client is ready.
        FailRide("The ride took too long to load");
        return;
    }
    // Clearing SceneLoading makes this run once per load, so an online ride sends its ready
    // message a single time.
    if (SceneLoading && !WaitingForTerrainsReady && !WaitingForPlayerReady) {
        if (MenuScreens* menus = ui.Get())
            menus->HideLoadingDelayed(1.0f);
        SceneLoading = false;
        if (session && session->online && onlineLink)
            onlineLink->SendReady();
    }
    // The tags fade by the camera's distance each drawn frame.
    if (session && Engine::Time::IsDrawnFrame())
        UpdateNametags();
}

void World::UpdateNametags() {
    // Reset ahead of the early return, so the count is also 0 when there is no session.
    NametagsShowing = 0;
    if (!session)
        return;
    // The worker may publish a new list meanwhile; this pointer keeps the list that order refers
    // to alive until the loop ends.
    const std::shared_ptr<const Kelm::Session::PlayerList> sorted = session->PlayersSorted();
    const Kelm::Session::PlayerList& order =
        session->online || !sorted ? session->players : *sorted;
    for (const Engine::Handle<Player>& handle : order) {
        const Player* player = handle.Get();
        if (RiderNametag* tag = player ? player->Nametag.Get() : nullptr)
            tag->UpdateGraphics();
    }
}

void World::TakeSessionSnapshot() {
    if (!session)
        Engine::Log::Error("Session was null when taking snapshot");
    // The snapshot shares the live session and is no frozen copy. A null session is stored too,
    // which drops the earlier snapshot.
    snapshotSession = session;
}

void World::OnReturnedToStartMenu() {
    // Moved out and cleared before the call, so a callback that sets a new one does not have it
    // wiped afterwards. The explicit null is needed because a moved-from std::function has no
    // specified content.
    std::function<void()> callback = std::move(onReturnedToStartMenu);
    onReturnedToStartMenu = nullptr;
    if (callback)
        callback();
}

Engine::Handle<Player> World::GetActivePlayer() {
    Engine::Handle<Engine::GameObject> own = Engine::Runtime::Current().Find(Player::MyPlayerName);
    return own ? own->GetComponent<Player>() : Engine::Handle<Player>();
}

Engine::Handle<GameSpline> World::GetRouteSpline(const std::string& name) const {
    for (const Engine::Handle<GameSpline>& spline : *RouteSplines()) {
        if (const GameSpline* found = spline.Get(); found && found->gameObject->name == name)
            return spline;
    }
    return {};
}

void World::SetRouteSplines(SplineList splines) {
    // The new list is complete before the swap, and a reader holding the old one keeps it alive
    // through its own pointer. Replace the list whole; editing it in place would race with those
    // readers.
    std::atomic_store(&routeSplines, std::shared_ptr<const SplineList>(
                                         std::make_shared<SplineList>(std::move(splines))));
}

World::SplineList World::GetRouteSplines() {
    SplineList found;
    Engine::Handle<Engine::GameObject> roads = Engine::Runtime::Current().Find("RouteSplines");
    if (!roads)
        return found;
    for (const auto& spline : roads->GetComponentsInChildren<GameSpline>())
        found.push_back(spline);
    return found;
}

void World::LoadRouteSplines() {
    // The list can be read straight away, but splineStore gains its entries only when the routine
    // resumes at the end of the frame.
    SetRouteSplines(GetRouteSplines());
    if (!RouteSplines()->empty())
        StartRoutine(FileRouteSplines());
}

Engine::Routine World::FileRouteSplines() {
    co_await Engine::WaitForEndOfFrame{};
    // Read after the wait, so a list replaced during the frame is the one filed; splines destroyed
    // by then are skipped below.
    std::shared_ptr<const SplineList> splines = RouteSplines();
    Engine::Log::Info("Route splines: {}", splines->size());
    for (const Engine::Handle<GameSpline>& handle : *splines) {
        GameSpline* spline = handle.Get();
        if (spline == nullptr)
            continue;
        if (spline->checksum.empty())
            spline->checksum = SplineMaker::GetChecksum(spline);
        // The first spline filed under a checksum stays. A later one with the same checksum is
        // neither stored nor has its references updated.
        if (splineStore.contains(spline->checksum))
            continue;
        splineStore[spline->checksum] = handle;
        Engine::Log::Info("Added route spline {} to spline store with checksum {}",
                          spline->gameObject->name, spline->checksum);
        SplineMaker::UpdateSplineReferences(*spline);
    }
}

Engine::Handle<GameSpline> World::CreateSpline(const Kelm::Route& route, float runinLength,
                                               int loops) {
    std::vector<Engine::Vector3> points;
    if (runinLength > 0.0f) {
        try {
            points = SplineMaker::GetLeadInVectorPath(route.vectorPath, runinLength);
        } catch (const std::exception& e) {
            // A failed lead-in is not fatal: the points are emptied and the spline starts at the
            // route itself.
            Engine::Log::Warning("Lead in path generation exception: {}", e.what());
            points.clear();
        }
    }
    // When the lead-in ends within 0.1 units of the route's first point, its last point is dropped
    // so that the joint does not hold the same place twice.
    if (!points.empty() && !route.vectorPath.empty() &&
        (points.back() - route.vectorPath.front()).Magnitude() < 0.1f) {
        points.pop_back();
    }
    // The lap count comes from a race record: a ride longer than any real one is refused
    // rather than filling memory.
    const std::size_t laps = static_cast<std::size_t>(std::max(loops, 1));
    // Dividing the room left avoids a product that could overflow, the min keeps the subtraction
    // from wrapping below zero, and the empty check prevents a division by zero. With 1,000
    // lead-in points and 3,000 per lap, 1,999,000 / 3,000 gives 666, so 667 laps are refused.
    if (!route.vectorPath.empty() &&
        laps >
            (MaxRoutePoints - std::min(points.size(), MaxRoutePoints)) / route.vectorPath.size()) {
        Engine::Log::Error("The route {} of {} laps has too many points for a spline", route.id,
                           loops);
        return {};
    }
    for (std::size_t lap = 0; lap < laps; ++lap) {
        points.insert(points.end(), route.vectorPath.begin(), route.vectorPath.end());
    }
    // An empty route without a lead-in ends up here, as does a single-point route ridden for one
    // lap.
    if (points.size() < 2) {
        Engine::Log::Error("The route {} has too few points for a spline", route.id);
        return {};
    }
    Engine::Handle<GameSpline> spline = SplineMaker::CollateIntoSpline(points);
    spline->gameObject->name = "RouteSpline";
    spline->gameObject->layer = 20;
    AddOwnSpline(spline->checksum, spline);
    return spline;
}

std::vector<Engine::Handle<Kelm::JunctionOption>> World::GetJunctionOptions() {
    std::vector<Engine::Handle<Kelm::JunctionOption>> options;
    for (const auto& object : Engine::Runtime::Current().FindObjectsWithTag("JunctionArrow")) {
        auto option = object->GetComponent<Kelm::JunctionOption>();
        // A tagged object without the component gives an empty handle, so that is tested before
        // Enabled is asked.
        if (option && option->Enabled())
            options.push_back(option);
    }
    return options;
}

TAVRIN_REGISTER_COMPONENT(World);
