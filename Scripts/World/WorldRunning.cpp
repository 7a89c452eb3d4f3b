// Running a ride: the workout and gel checks, pausing, and the in-race buttons.
#include <cmath>
#include <string>

#include "Scripts/Content/Team.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/Audio.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/World.h"

namespace {

constexpr float WorkoutListHideSeconds = 10.0f;
// The shortest time between two completed gel checks; UpdateGel itself is called more often.
constexpr double GelCheckSeconds = 1.0;
// The base of the gel interval, which UpdateGel stretches by the staff score.
constexpr double GelBaseSeconds = 600.0;

// The first "{0}" of a text, filled in.
std::string WithArgument(std::string text, const std::string& argument) {
    // The 3 is the length of "{0}". A text without the mark comes back unchanged, and a second
    // mark would stay as it is.
    if (const auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, argument);
    return text;
}

Engine::Routine HideWorkoutListAfter(float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    // The screens are looked up after the wait, since those present at its start may be gone.
    if (RideScreens* screens = RideScreens::Current())
        screens->HideWorkoutList();
}

void Click() {
    if (MenuScreens* ui = MenuScreens::Main())
        ui->Click();
}

void Notice(const std::string& text) {
    if (MenuScreens* ui = MenuScreens::Main())
        ui->Notice(text);
}

// Why route skipping is not offered now; empty when it is.
std::string SkipperRefusal(const Kelm::Session& session) {
    // The checks run from what cannot change during the ride to what can, and the first that fails
    // gives the reason. A time trial is therefore told about road races and not about its length.
    if (session.type != Kelm::SessionType::Racing)
        return "Route skipping is only available for races";
    if (session.discipline != Kelm::Discipline::Road)
        return "Route skipping is only available for road races";
    const GameSpline* spline = session.spline.Get();
    // The spline's length is in world units and is turned into meters here. A missing spline
    // counts as 0 m and is refused as too short.
    const float meters = spline ? spline->GetSpline().Length() * World::WorldMeterFactor : 0.0f;
    if (meters < World::SkipperMinRouteMeters) {
        const int km = static_cast<int>(World::SkipperMinRouteMeters / 1000.0f);
        return WithArgument("Route skipping is only available for races over {0}km in length",
                            std::to_string(km));
    }
    if (!session.AllRidersRolledOut())
        return "All riders must be past the neutral start before route skipping can be used";
    // A winner is enough to refuse, even while others are still riding.
    if (session.Finished() || session.EveryoneFinished())
        return "Route skipping is only available for races that haven't been won yet";
    return "";
}

}  // namespace

void World::Reflect(Engine::TypeBuilder<World>& t) {
    // The strings are the names that senders of messages use. When a method is renamed, its string
    // has to stay the same or the buttons bound to it no longer reach it.
    t.Message("RollOut", &World::RollOut)
        .Message("Pause", &World::Pause)
        .Message("Unpause", &World::Unpause)
        .Message("ShowCommandsMenu", &World::ShowCommandsMenu)
        .Message("ShowSkipperMenu", &World::ShowSkipperMenu)
        .Message("ReverseRouteTap", &World::ReverseRouteTap)
        .Message("PromptChatTap", &World::PromptChatTap)
        .Message("PromptChatDM", &World::PromptChatDM)
        .Message("OpenURL", &World::OpenURL)
        .Message("QuitToMainMenuTap", &World::QuitToMainMenuTap)
        .Message("QuitSessionTap", &World::QuitSessionTap)
        .Message("DisconnectedOKTap", &World::DisconnectedOKTap)
        .Message("ShowFinalPodiumTap", &World::ShowFinalPodiumTap)
        .Message("QuitOutOfGameTap", &World::QuitOutOfGameTap)
        .Message("Logout", &World::Logout);
}

// Watches the player's own time against the workout. Up to the end it tracks the current block and
// restarts the riders' averages at each change; past the end it asks once whether to leave.
void World::UpdateWorkoutSession() {
    Kelm::SessionTraining* training = trainingSession.get();
    if (training == nullptr || !training->workout)
        return;
    const Player* own = training->myPlayer.Get();
    const RiderController* controller = own ? own->riderController.Get() : nullptr;
    if (controller == nullptr)
        return;
    // A workout without blocks has nothing to complete.
    const float duration = training->workout->Duration();
    // Also keeps the division below from dividing by zero.
    if (duration <= 0.0f)
        return;
    const float elapsed = controller->TimeElapsed();
    const RiderAI* ai = own->riderAI.Get();
    // At 3600 s of a 3600 s workout the ratio is 1 and the workout counts as complete, but only
    // once the rider has really started riding.
    if (elapsed / duration >= 1.0f && ai != nullptr && ai->StartedRiding()) {
        // The flag is set below on the first pass, so the question and the timer that hides the
        // list come once, although this method keeps being called.
        if (!training->workoutComplete) {
            const RideScreens* screens = RideScreens::Current();
            const float compliance = screens ? screens->WorkoutCompliance() : 0.0f;
            // Rounded down, so a compliance of 0.956 is shown as 95 and 100 is shown only when it
            // is fully reached.
            const int percent = static_cast<int>(std::floor(compliance * 100.0f));
            if (MenuScreens* ui = MenuScreens::Main()) {
                Engine::Handle<World> self = SelfAs<World>();
                // A yes leads to QuitToMainMenuTap, which asks its own question before the ride is
                // left.
                ui->Confirm(WithArgument(WorkoutCompleteQuestion, std::to_string(percent)), [self] {
                    if (World* world = self.Get())
                        world->QuitToMainMenuTap();
                });
            }
            StartRoutine(HideWorkoutListAfter(WorkoutListHideSeconds));
        }
        training->workoutComplete = true;
        // Leaves before the block tracking, so the averages of the last block are no longer reset.
        return;
    }
    const Kelm::WorkoutBlock* block = training->workout->GetBlockAtTime(elapsed);
    // Going from block 1 to block 2, from no block to a block, or from a block to none is a
    // change. The same index again, or none after none, is not.
    const bool changed = block == nullptr ? training->currentWorkoutBlock.has_value()
                                          : (!training->currentWorkoutBlock ||
                                             training->currentWorkoutBlock->Index != block->Index);
    if (changed) {
        // The averages restart for every rider in the session, not just the player, so they all
        // cover the same block.
        for (const Engine::Handle<Player>& handle : training->players) {
            const Player* player = handle.Get();
            if (RiderController* rider = player ? player->riderController.Get() : nullptr) {
                rider->ResetAvgWattsBlock();
                rider->ResetAvgCadBlock();
            }
        }
    }
    // The block is stored by value, so the comparison on the next call does not rely on a pointer
    // into the workout.
    if (block != nullptr)
        training->currentWorkoutBlock = *block;
    else
        training->currentWorkoutBlock.reset();
}

void World::UpdateRacingSession() {
    if (racingSession && racingSession->type == Kelm::SessionType::Racing)
        UpdateGel();
}

void World::UpdateGel() {
    const double now = Engine::Time::TimeSinceStart();
    // lastGelUpdate moves on only at the end of a full check. The early returns below leave it
    // alone, so they are tried again without the one-second pause.
    if (now - lastGelUpdate < GelCheckSeconds)
        return;
    Kelm::SessionRacing* racing = racingSession.get();
    if (racing == nullptr)
        return;
    const Vendor* store = Vendor::Instance();
    const std::string careerTeamId = Kelm::Session::CareerTeamId();
    std::shared_ptr<Kelm::Team> team =
        (store != nullptr && !careerTeamId.empty()) ? store->GetTeam(careerTeamId) : nullptr;
    // Checked again next frame, until a rider of the team rides.
    if (!team || racing->GetPlayersOfTeamActive(team).empty())
        return;
    const double factor = Kelm::Math::Rcoeff(racing->myStaffScore);
    // The first full check only starts the clock. The first gel is thus a whole interval away from
    // the moment a rider of the team is active, not from the start of the session.
    if (racing->lastGelAvailable <= 0)
        racing->lastGelAvailable = now;
    // A factor of 0 gives an interval of 600 s, a factor of 1 gives (0.5 + 1) * 600 = 900 s. Time
    // trials get no gel from this.
    if (racing->discipline != Kelm::Discipline::TimeTrial &&
        now - racing->lastGelAvailable > (factor * 0.5 + 1.0) * GelBaseSeconds) {
        racing->gelAvailable = true;
        // The next interval counts from this moment, whether or not the gel has been used.
        racing->lastGelAvailable = now;
    }
    lastGelUpdate = now;
}

void World::Pause() {
    Paused = true;
    Engine::Time::SetTimeScale(0.0f);
    Audio::Mute();
}

void World::Unpause() {
    Paused = false;
    // Always back to 1, whatever the scale was before Pause. Calling this without a pause is fine,
    // and QuitToMainMenu does so.
    Engine::Time::SetTimeScale(1.0f);
    Audio::ResetVolume();
}

void World::ShowCommandsMenu() {
    Click();
    if (!session)
        return;
    if (!session->CanCommandRiders()) {
        const std::string role =
            session->rider ? Vendor::GetTeamRoleName(session->rider->role) : std::string();
        Notice("Only road captains / sports directors can give commands. You are riding as a " +
               role + ".");
        return;
    }
    // The list includes the player, so one entry means riding alone.
    if (session->players.size() < 2) {
        Notice("There is nobody to command");
        return;
    }
    if (MenuScreens* ui = MenuScreens::Main())
        ui->ShowMenu("Commands");
}

void World::ShowSkipperMenu() {
    Click();
    if (!session)
        return;
    // An empty refusal means that skipping is allowed; otherwise the text is shown to the player
    // as it is.
    if (const std::string refusal = SkipperRefusal(*session); !refusal.empty()) {
        Notice(refusal);
        return;
    }
    if (MenuScreens* ui = MenuScreens::Main())
        ui->ShowMenu("Skipper");
}

void World::ReverseRouteTap() {
    Click();
    if (!session)
        return;
    // Online the turn is asked for through the chat, and the rider is not turned here. Without a
    // link nothing happens. Offline the player's own controller is turned directly.
    if (session->online) {
        if (onlineLink)
            onlineLink->SendChatMessage("/r", 0);
        return;
    }
    const Player* own = session->myPlayer.Get();
    if (RiderController* controller = own ? own->riderController.Get() : nullptr)
        controller->ReverseDirection();
}

void World::PromptChatTap() {
    Click();
    PromptChatDM(0);
}

// User 0 stands for the general chat, any other number for a private message to that user.
void World::PromptChatDM(std::int32_t toUser) {
    MenuScreens* ui = MenuScreens::Main();
    if (ui == nullptr)
        return;
    Engine::Handle<World> self = SelfAs<World>();
    ui->Input(toUser == 0 ? "Enter chat message" : "Enter private chat message", "Message...",
              [self, toUser](const std::string& text) {
                  World* world = self.Get();
                  // Checked when the text is sent and not when the prompt opens, because the link
                  // may be lost while the player is typing.
                  if (world == nullptr || !world->onlineLink) {
                      Engine::Log::Warning("Chat message not sent: not online");
                      return;
                  }
                  world->onlineLink->SendChatMessage(text, toUser);
              });
}

void World::OpenURL(const std::string& url) {
    // The address comes from race content: only a web address reaches the browser, and it
    // is started without a shell.
    const Engine::Device opener(urlLauncher);
    // At most 200 characters are logged, quoted and escaped, so a long or odd address cannot flood
    // or garble the log.
    if (!opener.OpenUrl(url))
        Engine::Log::Warning("Could not open {:?} in the browser", url.substr(0, 200));
}
