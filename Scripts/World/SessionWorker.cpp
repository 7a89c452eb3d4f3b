// The session's worker: once a second it puts the riders on the course in order, cuts the
// order into bunches where the gaps open, copies each bunch's times from its front rider and
// runs every rider's worker step.
//
// Threads: the step runs on the session's own thread, or (World::deterministicWorker) on the
// main thread, from the same point either way: the end of a frame, once its state is final.
// The thread steps while the main thread draws, and the next frame starts by waiting for it,
// so the step sees that frame's state, its results are in place from the next frame on, and
// both paths (which also draw from the session's own random generator) ride the same race.
// On its thread the step reads only the inputs the main thread published (WorkerInputs,
// replaced whole) and the riders' atomics and published copies, and writes only atomics and
// whole new lists; the hand-over's lock orders the two threads.
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderWorkerStep.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SpeedDistanceTime.h"
#include "Scripts/World/World.h"

namespace Kelm {

namespace {

// Handles reaching the same object, compared without touching it (the object may be gone).
template <typename T>
bool SameTarget(const Engine::Handle<T>& a, const Engine::Handle<T>& b) {
    return !a.Weak().owner_before(b.Weak()) && !b.Weak().owner_before(a.Weak());
}

// Rider ids of the general classification before this stage; empty when the session is not a
// later stage of a stage race or that stage has no stored classification.
std::vector<std::string> PreviousStageGC(const Session& session) {
    std::vector<std::string> ids;
    const auto* racing = dynamic_cast<const SessionRacing*>(&session);
    const std::shared_ptr<RaceStage> stage = racing ? racing->stage() : nullptr;
    if (!stage)
        return ids;
    const RaceStage* previous = nullptr;
    try {
        previous = stage->LastStage();
    } catch (const std::exception& e) {
        Engine::Log::Warning("No previous stage for the poster riders: {}", e.what());
    }
    if (previous == nullptr)
        return ids;
    const std::optional<RaceStage::RiderList> riders = previous->ClassificationGCRiders();
    if (!riders)
        return ids;
    for (const std::shared_ptr<Rider>& rider : *riders) {
        if (rider)
            ids.push_back(rider->id);
    }
    return ids;
}

}  // namespace

// One step asked of the thread at a time; the thread tells when it has run it, or ended.
struct Session::WorkerHandoff {
    std::mutex mutex;
    std::condition_variable_any wake;
    bool asked = false;        // a step waits for the thread
    bool done = false;         // the step asked for last has run
    bool ended = false;        // the thread is gone
    bool outstanding = false;  // main thread: a step was asked for and not yet waited for

    void Tell(bool last) {
        {
            std::lock_guard lock(mutex);
            done = true;
            ended = ended || last;
        }
        wake.notify_all();
    }
};

const Session::WorkerRider* Session::WorkerInputs::Find(
    const Engine::Handle<Player>& player) const {
    const auto found = index.find(player.Get());
    return found == index.end() || player.Get() == nullptr ? nullptr : &riders[found->second];
}

// --- Published inputs (main thread) ---

void Session::PublishWorkerInputs() {
    auto inputs = std::make_shared<WorkerInputs>();
    inputs->players = players;
    inputs->spline = spline;
    inputs->previousStageGC = previousStageGC;
    for (const Engine::Handle<Player>& handle : players) {
        WorkerRider entry;
        entry.player = handle;
        if (const Player* player = handle.Get()) {
            entry.riderAI = player->riderAI;
            entry.controller = player->riderController;
            if (player->rider) {
                entry.riderId = player->rider->id;
                entry.salaryValue = player->rider->_threadSafeSalaryValue;
            }
            inputs->index.emplace(player, inputs->riders.size());
        }
        inputs->riders.push_back(std::move(entry));
    }
    workerInputs.store(std::move(inputs));
}

void Session::PublishWorkerInputsIfChanged() {
    const std::shared_ptr<const WorkerInputs> published = workerInputs.load();
    const bool same = published && SameTarget(published->spline, spline) &&
                      std::equal(players.begin(), players.end(), published->players.begin(),
                                 published->players.end(),
                                 [](const auto& a, const auto& b) { return SameTarget(a, b); });
    if (!same)
        PublishWorkerInputs();
}

// --- Starting and stopping (main thread) ---

void Session::PrepareWorker() {
    if (!workerPrepared) {
        previousStageGC = PreviousStageGC(*this);
        // From the main thread's numbers, so a seeded run seeds the step the same way.
        workerRandom = std::make_unique<ThreadSafeRandom::Generator>(
            static_cast<std::uint32_t>(ThreadSafeRandom::Next(0.0f, 16777216.0f)));
    }
    workerPrepared = true;
    PublishWorkerInputs();
}

void Session::StartWorkerThread() {
    if (WorkerThread || workerOnMainThread) {
        Engine::Log::Warning("The session worker has already been started");
        return;
    }
    std::weak_ptr<Session> self = weak_from_this();
    if (self.expired()) {
        Engine::Log::Error("The session worker needs a session held by a shared pointer");
        return;
    }
    Engine::Log::Info("Start worker thread");
    PrepareWorker();
    auto handoff = std::make_shared<WorkerHandoff>();
    workerHandoff = handoff;
    WorkerThread = std::make_unique<std::jthread>([self, handoff](std::stop_token stop) {
        for (;;) {
            {
                // The wait holds no session: the session may go while the thread waits.
                std::unique_lock lock(handoff->mutex);
                const bool asked = handoff->wake.wait(lock, stop, [&] { return handoff->asked; });
                handoff->asked = false;
                if (!asked) {
                    lock.unlock();
                    handoff->Tell(true);
                    return;
                }
            }
            bool last = false;
            {
                // Held for the step only, so the session is never freed under it. Should this
                // be the last reference (a session dropped without being stopped), the
                // session goes here and the loop ends without touching it again.
                const std::shared_ptr<Session> session = self.lock();
                last = !session || session->Completed;
                if (!last)
                    session->WorkerStep();
            }
            handoff->Tell(last);
            if (last)
                return;
        }
    });
}

void Session::HandWorkerStepToThread() {
    const std::shared_ptr<WorkerHandoff> handoff = workerHandoff;
    if (!WorkerThread || !handoff || Completed)
        return;
    {
        std::unique_lock lock(handoff->mutex);
        // One step at a time: one still outstanding is waited for first.
        handoff->wake.wait(
            lock, [&] { return !handoff->outstanding || handoff->done || handoff->ended; });
        if (handoff->ended)
            return;
        handoff->asked = true;
        handoff->done = false;
        handoff->outstanding = true;
    }
    handoff->wake.notify_all();
}

void Session::WaitForWorkerStep() {
    const std::shared_ptr<WorkerHandoff> handoff = workerHandoff;
    if (!handoff)
        return;
    std::unique_lock lock(handoff->mutex);
    handoff->wake.wait(lock,
                       [&] { return !handoff->outstanding || handoff->done || handoff->ended; });
    handoff->outstanding = false;
}

void Session::StartWorkerOnMainThread() {
    if (WorkerThread) {
        Engine::Log::Warning("The session worker already runs on its thread");
        return;
    }
    PrepareWorker();
    workerOnMainThread = true;
}

void Session::StopWorkerThread() {
    Completed = true;
    if (!WorkerThread)
        return;
    WorkerThread->request_stop();
    if (!WorkerThread->joinable())
        return;
    if (WorkerThread->get_id() == std::this_thread::get_id()) {
        // The worker let go of the last reference to its session: it ends right after this
        // without reaching the session again, so it is let go rather than waited for.
        WorkerThread->detach();
        return;
    }
    WorkerThread->join();
}

// --- The step (worker thread, or main thread in a deterministic run) ---

void Session::WorkerStep() {
    if (Completed)
        return;
    std::optional<ThreadSafeRandom::Use> draws;
    if (workerRandom)
        draws.emplace(*workerRandom);
    try {
        const std::shared_ptr<const WorkerInputs> inputs = workerInputs.load();
        if (!inputs)
            return;
        const std::vector<CoursePlace> sorted = UpdatePlayersSorted(*inputs);
        if (Completed)
            return;
        const auto fresh = UpdateBunches(*inputs, sorted);
        if (Completed)
            return;
        if (fresh) {
            // Filled before anyone can see them: a published bunch never changes. The times
            // are the ones the front riders had after the previous second either way.
            UpdateBunchTimes(*fresh);
            BunchList published;
            for (const std::shared_ptr<Bunch>& bunch : *fresh) {
                const std::shared_ptr<const Bunch> shown = bunch;
                int place = 0;
                for (const Engine::Handle<Player>& handle : bunch->players) {
                    ++place;
                    const std::shared_ptr<Player> player = handle.Lock();
                    const auto controller = player ? player->riderController.Lock() : nullptr;
                    if (!controller)
                        continue;
                    controller->CurrentBunch.store(shown);
                    controller->PositionInBunch = place;
                }
                published.push_back(shown);
            }
            SetBunches(std::move(published));
        }
        if (Completed)
            return;
        UpdateRiderWorkers(*inputs);
    } catch (const std::exception& e) {
        Engine::Log::Error("Session Worker FATAL: {}", e.what());
    } catch (...) {
        Engine::Log::Error("Session Worker FATAL: unknown error");
    }
}

std::vector<Session::CoursePlace> Session::UpdatePlayersSorted(const WorkerInputs& inputs) {
    std::vector<CoursePlace> sorted;
    for (const WorkerRider& entry : inputs.riders) {
        if (!entry.player)
            continue;
        if (const std::shared_ptr<RiderAI> ai = entry.riderAI.Lock(); ai && ai->finished)
            continue;
        std::shared_ptr<RiderController> controller = entry.controller.Lock();
        if (!controller || !inputs.spline || !(controller->WorkerSpline() == inputs.spline))
            continue;
        const float tf = controller->WorkerTF();
        sorted.push_back({entry.player, std::move(controller), tf});
    }
    // Stable: riders at exactly the same place keep the order of the rider list.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CoursePlace& a, const CoursePlace& b) { return a.tf > b.tf; });
    PlayerList order;
    order.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        sorted[i].controller->positionOnRoad = static_cast<int>(i) + 1;
        order.push_back(sorted[i].player);
    }
    SetPlayersSorted(std::move(order));
    return sorted;
}

std::optional<std::vector<std::shared_ptr<Bunch>>> Session::UpdateBunches(
    const WorkerInputs& inputs, const std::vector<CoursePlace>& sorted) {
    const std::shared_ptr<GameSpline> route = inputs.spline.Lock();
    if (!route)
        return std::nullopt;
    const Engine::Spline& curve = route->GetSpline();
    std::vector<std::shared_ptr<Bunch>> fresh;
    PlayerList current;
    float aheadDistance = 0;
    for (const CoursePlace& place : sorted) {
        const float distance = curve.TFToDistance(place.tf);
        if (!current.empty()) {
            // The gap in world units taken as metres, at the trailing rider's average speed.
            const float gap = aheadDistance - distance;
            const float seconds =
                SpeedDistanceTime::CalculateTimeSeconds(gap, place.controller->avgSpeedKmph);
            if (gap > 2.0f && seconds > World::BunchSecsThreshold) {
                fresh.push_back(std::make_shared<Bunch>(std::move(current)));
                current.clear();
            }
        }
        current.push_back(place.player);
        aheadDistance = distance;
    }
    if (!current.empty())
        fresh.push_back(std::make_shared<Bunch>(std::move(current)));
    for (const std::shared_ptr<Bunch>& bunch : fresh)
        bunch->posterPlayer = bunch->GetPosterPlayer(*this);
    return fresh;
}

void Session::UpdateBunchTimes(const std::vector<std::shared_ptr<Bunch>>& fresh) {
    for (const std::shared_ptr<Bunch>& bunch : fresh)
        bunch->UpdateTimes(*this);
}

void Session::UpdateRiderWorkers(const WorkerInputs& inputs) {
    RiderWorkerStep::Run(*this, inputs.players);
}

}  // namespace Kelm
