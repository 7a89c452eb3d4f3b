// Ending a ride: the quit question, the podium, leaving the world and what follows it.
#include <string>

#include "Scripts/Content/RaceResult.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/World.h"

namespace {

// The start menu's screens shown after a ride. The career's dashboard is the start menu's
// "Dashboard".
constexpr const char* CareerDashboardMenu = "Dashboard";
constexpr const char* RaceAchievedMenu = "CampaignRaceAchieved";
constexpr const char* MultiplayerAchievedMenu = "MultiplayerAchieve";
constexpr const char* PodiumObjectName = "PodiumOfficial";
constexpr const char* DisconnectedMenu = "Disconnected";
constexpr int ResultsModeResult = 0;

// A missing start screen, or one that does not take the menu, is only logged. The ride is over by
// the time this runs, so there is nothing left to undo.
void ShowStartScreen(const std::string& menu) {
    RideScreens* screens = RideScreens::Current();
    if (screens == nullptr || !screens->ShowStartMenu(menu))
        Engine::Log::Warning("No start menu to show {} on", menu);
}

// The ride summary first when the ride recorded one, then `next`.
void AfterRideSummary(const std::shared_ptr<Kelm::Session>& left, std::function<void()> next) {
    RideScreens* screens = RideScreens::Current();
    // `next` is either handed to the summary or run below, never both. The summary needs a
    // recorded activity, a current RideScreens and a true answer from ShowRideSummary; when one of
    // these fails, the player still moves on.
    if (left && left->activity && screens != nullptr &&
        screens->ShowRideSummary(left->activity, next, ""))
        return;
    next();
}

// The ride summary first when the ride recorded one, whose button then shows `menu`.
void AfterRideSummary(const std::shared_ptr<Kelm::Session>& left, const std::string& menu) {
    RideScreens* screens = RideScreens::Current();
    // Here the callback is null and the menu's name goes along instead. The overload above passes
    // a callback and an empty name.
    if (left && left->activity && screens != nullptr &&
        screens->ShowRideSummary(left->activity, nullptr, menu))
        return;
    ShowStartScreen(menu);
}

// What follows "Are you sure you want to quit?".
std::string QuitWarning(const Kelm::Session& session) {
    // Each warning starts with a space because QuitToMainMenu appends it directly to its question;
    // an empty string leaves the question as it is.
    if (session.type != Kelm::SessionType::Racing)
        return "";
    // Tested before the results below, so an offline time trial with 3 riders still to start warns
    // about those 3 and not about times taken from gaps. Once the ramp is empty it falls through
    // to the general check.
    if (session.discipline == Kelm::Discipline::TimeTrial && !session.online &&
        session.RidersToStartRamp() > 0)
        return " There are still " + std::to_string(session.RidersToStartRamp()) +
               " rider(s) waiting to start the TT. Quitting will mean you'll have to start again.";
    // With 5 results for 8 riders the warning is given, with 8 for 8 it is not. An online ride
    // gets none in either case.
    if (static_cast<int>(session.results.size()) >= session.playersTotal || session.online)
        return "";
    return " Any unfinished riders will have their time taken from their current gaps on the "
           "road.";
}

}  // namespace

void World::QuitToMainMenuTap() {
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Click();
    QuitToMainMenu();
}

void World::QuitToMainMenu() {
    // Runs even when there is no session, so the time scale and the volume are back to normal
    // whatever follows. The ride therefore goes on while the question is up.
    Unpause();
    if (!session)
        return;
    MenuScreens* menus = MenuScreens::Main();
    if (menus == nullptr) {
        Engine::Log::Warning("No menus to ask whether to quit the ride");
        return;
    }
    // The answer comes later, so the ride that was asked about is kept and compared with the
    // current one. A late yes can then not end a different ride. The world is held by handle
    // because it may be gone by then.
    const std::shared_ptr<Kelm::Session> asked = session;
    Engine::Handle<World> self = SelfAs<World>();
    menus->Confirm("Are you sure you want to quit?" + QuitWarning(*asked), [self, asked] {
        World* world = self.Get();
        // The ride may have ended while the question was up.
        if (world == nullptr || world->session != asked || world->unloading)
            return;
        if (MenuScreens* ui = MenuScreens::Main())
            ui->HideMenuImmediate("RemoteRaceResult");
        // A ride with at least one result that is not yet completed is finished here and goes to
        // the podium instead of being left. With no results, or when already completed, it is
        // saved and left below.
        if (!asked->results.empty() && !asked->Completed) {
            std::shared_ptr<Kelm::RaceResult> result = asked->Finish();
            // The result is kept only when the asked ride is the racing session, as RaceReturn
            // later reads it from there to choose between the result screen and the notice.
            if (world->racingSession == asked)
                world->racingSession->raceResult = std::move(result);
            world->SetupPodiumCeremony(Kelm::PodiumMode::Result);
            return;
        }
        // The activity is saved before the worker is stopped and the world is left, because the
        // summary shown after the return depends on the session's activity.
        asked->SaveActivity();
        asked->StopWorkerThread();
        world->QuitSession();
    });
}

void World::QuitSessionTap() {
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Click();
    QuitSession();
}

void World::QuitSession() {
    // Cleared even when the guard below turns the quit away.
    originMenu.clear();
    // quitStatsPending has three states: null when no quit was sent, false while the answer is
    // awaited, true once it was dealt with. Only false blocks, so a second tap during the wait
    // sends no second quit.
    if (!session || unloading || (quitStatsPending && !*quitStatsPending))
        return;
    // Stopping is idempotent: a worker that already ended stays ended.
    session->StopWorkerThread();
    if (!session->online) {
        // A return that QuitGame has already set is kept. Otherwise the kind of ride decides: the
        // training session goes back to its set-up screen, anything else is treated as a race.
        if (!onReturnedToStartMenu) {
            onReturnedToStartMenu =
                trainingSession == session ? TrainingReturn(session) : RaceReturn(racingSession);
        }
        LeaveWorld();
        return;
    }
    if (MenuScreens* menus = MenuScreens::Main())
        menus->LoadingMini("Quitting");
    // Without a game connection no statistics can arrive, so the wait is skipped.
    if (!onlineLink || !onlineLink->GameConnected()) {
        LeaveOnline();
        return;
    }
    // The server answers the quit with the ride's statistics; a server that never does must
    // not keep the player in the ride.
    quitStatsPending = std::make_shared<bool>(false);
    // The answer and the timeout share this flag. Whichever comes first sets it to true and
    // leaves; the other then sees true and does nothing, so the ride is left once.
    std::shared_ptr<bool> left = quitStatsPending;
    Engine::Handle<World> self = SelfAs<World>();
    onlineLink->SendQuitOnlineSession();
    onlineLink->OnQuitStats([self, left] {
        if (*left)
            return;
        *left = true;
        if (World* world = self.Get())
            world->LeaveOnline();
    });
    StartRoutine(QuitStatsTimeout(left));
}

void World::DisconnectedOKTap() {
    if (MenuScreens* menus = MenuScreens::Main()) {
        menus->Click();
        menus->HideMenu(DisconnectedMenu);
    }
    LeaveLostOnlineRide();
}

void World::LeaveLostOnlineRide() {
    if (!session || unloading)
        return;
    // Without the server there are no results to wait for; what was ridden is still the
    // player's.
    session->SaveActivity();
    session->StopWorkerThread();
    // With the connection gone, QuitSession takes its short way through LeaveOnline and waits for
    // no statistics.
    QuitSession();
}

Engine::Routine World::QuitStatsTimeout(std::shared_ptr<bool> left) {
    // Waits in real time, so the game's time scale has no say in how long the player is held.
    co_await Engine::WaitForSecondsRealtime{QuitStatsTimeoutSeconds};
    if (*left)
        co_return;
    Engine::Log::Warning("No quit statistics from the game server after {} s; leaving anyway",
                         QuitStatsTimeoutSeconds);
    *left = true;
    // Kept as the last step, because LeaveOnline goes on to LeaveWorld, which stops the world's
    // routines, this one among them.
    LeaveOnline();
}

void World::LeaveOnline() {
    // Reset before the guard, so a finished wait cannot block a later quit. The callback and the
    // timeout hold their own copies of the flag and can still read it.
    quitStatsPending.reset();
    if (!session || unloading)
        return;
    if (MenuScreens* menus = MenuScreens::Main())
        menus->HideLoadingMini();
    if (onlineLink)
        onlineLink->DisconnectGame();
    // A server-ordered quit brought its own return.
    if (!onReturnedToStartMenu)
        onReturnedToStartMenu = OnlineReturn(session);
    LeaveWorld();
}

void World::LeaveWorld() {
    // Stopping comes first: the other way round, the unload just started would be stopped along
    // with the rest. A podium ceremony or a scene load under way ends here too.
    StopAllRoutines();
    gameUnload = StartRoutine(UnloadGame());
}

void World::QuitGame(std::function<void()> onReturned) {
    if (unloading) {
        Engine::Log::Warning("The ride is already being left");
        return;
    }
    // Replaces the default return, since QuitSession and LeaveOnline fill in their own only when
    // none is set. If a quit is already waiting for its statistics, QuitSession does nothing, yet
    // LeaveOnline still uses the return given here.
    if (onReturned)
        onReturnedToStartMenu = std::move(onReturned);
    // Without a ride the start menu is already there.
    if (!session) {
        OnReturnedToStartMenu();
        return;
    }
    QuitSession();
}

std::function<void()> World::OnlineReturn(std::shared_ptr<Kelm::Session> left) {
    // The lambda owns the session, so its activity can still be shown once the world has let the
    // ride go.
    return [left] { AfterRideSummary(left, [] { ShowStartScreen(MultiplayerAchievedMenu); }); };
}

std::function<void()> World::RaceReturn(std::shared_ptr<Kelm::SessionRacing> left) {
    // Whether there is a result is looked up when the return runs, not when it is built, so a
    // result stored in between still counts.
    return [left] {
        std::function<void()> next;
        if (left && left->raceResult) {
            // The result and the career flag are copied because this runs after the summary is
            // closed. A start snapshot of the team marks a career ride; TakeTeamSnapshot leaves it
            // null when there is no career team.
            next = [result = left->raceResult, career = left->teamStartSnapshot != nullptr] {
                if (RideScreens* screens = RideScreens::Current())
                    screens->ShowRaceResult(result, ResultsModeResult, RaceAchievedMenu);
                // A race of the career's team then shows what it earned, over the result.
                const World* world = World::Instance();
                if (career && world != nullptr && world->gameMode == GameMode::Campaign)
                    ShowStartScreen(RaceAchievedMenu);
            };
        } else {
            // The notice is raised at once, before the summary; only the dashboard waits for the
            // summary to be closed.
            if (MenuScreens* menus = MenuScreens::Main())
                menus->Notice(RaceNotFinishedNotice);
            next = [] { ShowStartScreen(CareerDashboardMenu); };
        }
        AfterRideSummary(left, std::move(next));
    };
}

std::function<void()> World::TrainingReturn(std::shared_ptr<Kelm::Session> left) {
    // Back to the screen the ride was set up on, which shows the same set-up again.
    const std::string menu = left && !left->fromMenu.empty() ? left->fromMenu : CareerDashboardMenu;
    // The menu is settled now and carried as text. StartTraining sets "Training", so such a ride
    // returns there; a missing session or an empty name gives the dashboard.
    return [left, menu] { AfterRideSummary(left, menu); };
}

void World::ShowFinalPodiumTap() {
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Click();
    SetupPodiumCeremony(Kelm::PodiumMode::GC);
}

Engine::RoutineHandle World::SetupPodiumCeremony(Kelm::PodiumMode mode) {
    // An earlier ceremony is stopped first, so two never set up the podium at the same time.
    StopRoutine(podiumRoutine);
    podiumRoutine = StartRoutine(PodiumCeremony(mode));
    return podiumRoutine;
}

Engine::Routine World::PodiumCeremony(Kelm::PodiumMode mode) {
    // The ceremony belongs to this ride. After each wait it is compared with the current session,
    // and the routine gives up if the ride has changed or is being unloaded.
    const std::shared_ptr<Kelm::Session> ceremony = session;
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Loading("Loading Podium");
    co_await Engine::WaitForSeconds{PodiumLoadingSeconds};
    if (!ceremony || session != ceremony || unloading)
        co_return;
    // A copy, because RemovePlayer may change the session's own list while the loop walks it.
    const Kelm::Session::PlayerList riders = ceremony->players;
    for (const Engine::Handle<Player>& rider : riders)
        ceremony->RemovePlayer(rider);
    Engine::Runtime& runtime = gameObject->Owner();
    if (Engine::Handle<Engine::GameObject> clouds = runtime.Find(CloudLayerName))
        runtime.Destroy(*clouds);
    // Stays false when the podium is missing or its setup fails. The routine carries on in both
    // cases and acts on it at the very end.
    bool ready = false;
    Engine::Handle<Engine::GameObject> official = runtime.Find(PodiumObjectName);
    if (Podium* podium = official ? official->GetComponent<Podium>().Get() : nullptr) {
        podium->mode = mode;
        ready = podium->Setup();
    } else {
        Engine::Log::Error("The world has no podium ({})", PodiumObjectName);
    }
    co_await Engine::WaitForSeconds{PodiumSetupSeconds};
    if (session != ceremony || unloading)
        co_return;
    if (MenuScreens* menus = MenuScreens::Main()) {
        // The loading screen goes last, so the menus are swapped while it is still up.
        menus->HideAllMenus(true);
        menus->ShowMenu("Podium");
        menus->HideLoading();
    }
    // The component is fetched again through the handle, as the object may have gone during the
    // wait.
    if (official) {
        if (Podium* podium = official->GetComponent<Podium>().Get())
            podium->StartCameraPan();
    }
    PodiumActive = true;
    // Without a working podium there is nothing to watch, so the ride is left straight away. This
    // must stay last, since leaving stops this routine.
    if (!ready)
        QuitSession();
}

void World::QuitOutOfGameTap() {
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Click();
    QuitOutOfGame(true);
}

void World::QuitOutOfGame(bool confirm) {
    Engine::Handle<World> self = SelfAs<World>();
    // One closure serves both ways of quitting, directly and after the question. The store's data
    // files are flushed before the engine is told to quit.
    auto quit = [self] {
        World* world = self.Get();
        if (world == nullptr)
            return;
        if (Vendor* store = Vendor::Instance())
            store->FlushDataFiles();
        world->gameObject->Owner().Quit();
    };
    if (!confirm) {
        quit();
        return;
    }
    MenuScreens* menus = MenuScreens::Main();
    if (menus == nullptr) {
        Engine::Log::Warning("No menus to ask whether to quit");
        return;
    }
    menus->Confirm("Are you sure you want to quit Tavrin?", quit);
}

void World::Logout() {
    RideScreens* screens = RideScreens::Current();
    // Logging out needs the start screen, because the last step restarts from its splash. Without
    // one nothing is changed, the store's login included.
    if (screens == nullptr || !screens->HasStartScreen())
        return;
    if (Vendor* store = Vendor::Instance())
        store->Logout();
    screens->StartFromSplash();
}
