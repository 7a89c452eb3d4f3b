// Where the world starts, steps and stops the session's worker.
#include "Scripts/World/World.h"

void World::StartSessionWorker() {
    if (!session)
        return;
    if (deterministicWorker) {
        session->StartWorkerOnMainThread();
        // The first step comes at the start of the next frame.
        lastSessionWorkerUpdate = -1;
    } else {
        session->StartWorkerThread();
    }
}

void World::UpdateSessionWorker() {
    if (!session)
        return;
    session->PublishWorkerInputsIfChanged();
    if (!deterministicWorker || !session->WorkerOnMainThread() || session->Completed)
        return;
    // A deterministic run steps here, at the start of World::Update, whenever a whole second
    // has passed on the engine clock since the last step: with a fixed frame time and seeded
    // randomness the same seed then gives the same race to the bit.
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
    session->WorkerStep();
}

void World::OnDestroy() {
    // A world that goes in a ride holds no sync back any longer.
    if (inGame)
        SetInGame(false);
    // No worker thread outlives the world that ran its session.
    if (session)
        session->StopWorkerThread();
    if (snapshotSession)
        snapshotSession->StopWorkerThread();
}
