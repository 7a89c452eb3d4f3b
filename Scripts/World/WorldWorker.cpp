// Where the world starts, steps and stops the session's worker: a step is handed over at
// the end of a frame and waited for when the next one starts.
#include "Scripts/World/World.h"

void World::StartSessionWorker() {
    if (!session)
        return;
    if (deterministicWorker)
        session->StartWorkerOnMainThread();
    else
        session->StartWorkerThread();
    // The first step comes at the end of this frame.
    lastSessionWorkerUpdate = -1;
}

void World::UpdateSessionWorker() {
    if (session)
        session->PublishWorkerInputsIfChanged();
}

void World::HandOverSessionWorker() {
    // Not while the world's own update would not run either.
    if (!session || unloading || !IsActiveAndEnabled())
        return;
    session->PublishWorkerInputsIfChanged();
    const bool onMainThread = session->WorkerOnMainThread();
    if (session->Completed || (!onMainThread && !session->WorkerThread))
        return;
    // The worker steps here, once the frame's state is final, whenever a whole second has
    // passed on the engine clock since the last step: with frames of fixed time and seeded
    // randomness the same seed then gives the same race to the bit on either path.
    const double now = Engine::Time::TimeSinceStart();
    if (lastSessionWorkerUpdate >= 0) {
        const double since = now - lastSessionWorkerUpdate;
        // The clock adds frame times, so allow for its rounding at the second mark.
        if (since + 1e-9 < 1.0)
            return;
        // Keeps a one-second cadence when frames do not divide the second evenly; after a
        // long stall it starts again from now rather than catching up.
        lastSessionWorkerUpdate = since < 2.0 ? lastSessionWorkerUpdate + 1.0 : now;
    } else {
        lastSessionWorkerUpdate = now;
    }
    if (onMainThread) {
        session->WorkerStep();
    } else {
        // The thread steps while the frame is drawn; the next frame waits for it.
        session->HandWorkerStepToThread();
        sessionWorkerPending = session;
    }
}

void World::WaitForSessionWorker() {
    if (const std::shared_ptr<Kelm::Session> pending = std::move(sessionWorkerPending))
        pending->WaitForWorkerStep();
}

void World::HookSessionWorker() {
    Engine::Runtime& runtime = gameObject->Owner();
    const Engine::Handle<World> self = SelfAs<World>();
    sessionWorkerHooks[0] = runtime.AddInputHook([self] {
        if (World* world = self.Get())
            world->WaitForSessionWorker();
    });
    sessionWorkerHooks[1] = runtime.AddFrameEndHook([self] {
        if (World* world = self.Get())
            world->HandOverSessionWorker();
    });
}

void World::OnDestroy() {
    WaitForSessionWorker();
    for (int& hook : sessionWorkerHooks) {
        if (hook != 0)
            gameObject->Owner().RemoveHook(hook);
        hook = 0;
    }
    // A world that goes in a ride holds no sync back any longer.
    if (inGame)
        SetInGame(false);
    // No worker thread outlives the world that ran its session.
    if (session)
        session->StopWorkerThread();
    if (snapshotSession)
        snapshotSession->StopWorkerThread();
}
