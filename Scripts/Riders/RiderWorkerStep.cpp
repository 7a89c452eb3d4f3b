#include "Scripts/Riders/RiderWorkerStep.h"

#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"

int RiderWorkerStep::Run(const Kelm::Session& session, const Kelm::Session::PlayerList& riders) {
    int stepped = 0;
    for (const Engine::Handle<Player>& handle : riders) {
        // Held for the step: a rider the main thread destroys meanwhile is read as gone next
        // time, never freed under the worker.
        const std::shared_ptr<Player> player = handle.Lock();
        const std::shared_ptr<RiderController> controller =
            player ? player->riderController.Lock() : nullptr;
        if (!controller)
            continue;
        controller->UpdateWorker(session);
        ++stepped;
    }
    return stepped;
}

int RiderWorkerStep::Run(const Kelm::Session& session) {
    const std::shared_ptr<const Kelm::Session::PlayerList> riders = session.PlayersSorted();
    return riders ? Run(session, *riders) : 0;
}
