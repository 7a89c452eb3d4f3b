/*
 * Boots the game and fills the test map with riders that are already moving when the constructor
 * returns. The scenes are loaded first because the road search looks through the splines that
 * exist by then. Riders are spawned on those roads next, and their list is handed to the session
 * before the first step. Engine power is set after that step, and sixty more steps follow.
 */
#include "support/Peloton.h"

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"

Peloton::Peloton(int riderCount, bool inSession) {
    GameBoot::Boot(runtime);
    runtime.Scenes().LoadScene("RidersParadise");
    for (const auto& tile : Kelm::Terrain::TerrainStreaming::Instance()->streamableTerrains)
        runtime.Scenes().LoadScene(tile.regularSceneName);
    std::vector<Engine::Handle<GameSpline>> roads;
    for (const auto& spline : runtime.FindObjectsOfType<GameSpline>()) {
        // Shorter splines are left out, so a spline of 250 gets no riders and one of 301 does.
        if (spline->GetSpline().Length() > 300.0f)
            roads.push_back(spline);
    }
    // Riders take the world's session when they start, so it comes first.
    if (inSession) {
        session = std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
        World::Instance()->session = session;
    }
    for (int i = 0; i < riderCount; ++i) {
        auto object = runtime.Scenes().Instantiate("RiderNew");
        auto record = std::make_shared<Kelm::Rider>();
        record->id = "Bench" + std::to_string(i);
        record->firstName = "Bench";
        record->lastName = std::to_string(i);
        record->stats.ftp = 3.5f + 0.01f * static_cast<float>(i);
        auto player = object->GetComponent<Player>();
        player->IdentifyAs(record, nullptr, Kelm::Discipline::Road, {});
        auto controller = object->GetComponent<RiderController>();
        controller->raycastVerticalPosition = true;
        // Riders are dealt to the roads in turn: with 4 roads, riders 0, 4 and 8 share the first.
        controller->SetupMouse(roads[static_cast<std::size_t>(i) % roads.size()]);
        // The integer division gives riders 0 and 1 the value 0, riders 2 and 3 the value 0.002,
        // and riders 10 and 11 the value 0.01.
        controller->SetMouseTF(0.002f * static_cast<float>(i / 2));
        object->GetComponent<RiderAI>()->rolledOut = true;
        riders.push_back(player);
    }
    if (session) {
        session->players = riders;
        session->SetPlayersSorted(riders);
    }
    runtime.Step();
    // The engines get one common figure, although the records' ftp rises by 0.01 from rider to
    // rider.
    for (const auto& engine : runtime.FindObjectsOfType<RiderEngine>())
        engine->SetWPKG(3.5f);
    // Past the roll-out, so that every rider is up to speed when timing starts.
    for (int i = 0; i < 60; ++i)
        runtime.Step();
}

int Peloton::FramesPerSecond() const {
    // Rounding matters because the float quotient can fall just below the whole number: 59.99999
    // gives 60, where a plain cast would give 59.
    return static_cast<int>(std::lround(1.0f / runtime.FrameTime()));
}
