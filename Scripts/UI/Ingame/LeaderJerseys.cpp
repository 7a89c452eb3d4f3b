/*
 * Works out who leads a stage race's four competitions and puts their jerseys on a piece of the
 * interface. Of takes a snapshot from the session, and Apply can then be used on many rows or tags
 * with it. Names, leaders and colours share one index order, which must stay the same in all
 * three.
 */
#include "Scripts/UI/Ingame/LeaderJerseys.h"

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/SessionRacing.h"

LeaderJerseys LeaderJerseys::Of(const Kelm::Session* session) {
    LeaderJerseys jerseys;
    // These colours remain when there is no race, or for places its competitions don't reach.
    jerseys.colours[0] = Vendor::Gold;
    jerseys.colours[1] = Engine::Color(0, 1, 0, 1);
    jerseys.colours[2] = Engine::Color(1, 0, 0, 1);
    jerseys.colours[3] = Engine::Color(1, 1, 1, 1);
    // The cast gives null for a null session as well as for one of another class.
    const auto* racing = dynamic_cast<const Kelm::SessionRacing*>(session);
    if (racing == nullptr)
        return jerseys;
    jerseys.racing = true;
    if (std::shared_ptr<Kelm::Race> root = racing->RootRace()) {
        for (std::size_t i = 0; i < 4 && i < root->competitions.size(); ++i)
            jerseys.colours[i] = root->competitions[i].Color();
    }
    if (std::shared_ptr<Kelm::RaceStage> stage = racing->stage()) {
        jerseys.leaders[0] = stage->LeaderGC();
        jerseys.leaders[1] = stage->LeaderSprint();
        jerseys.leaders[2] = stage->LeaderKOM();
        jerseys.leaders[3] = stage->LeaderYouth();
    }
    return jerseys;
}

void LeaderJerseys::Apply(const Engine::GameObject& root, const std::string& prefix,
                          const std::function<bool(const Kelm::Rider&)>& here) const {
    bool kom = false;
    for (int i = 0; i < 4; ++i) {
        // The order matters: the leader is tested before it is dereferenced, and calling an empty
        // std::function would throw.
        const bool shown = racing && leaders[i] && here && here(*leaders[i]);
        if (i == 2)
            kom = shown;
        if (Engine::Image* image = ChildPart<Engine::Image>(root, prefix + Names[i]).Get()) {
            image->SetEnabled(shown);
            // The mountains' jersey keeps its own colour; its polka dots take the race's.
            if (i != 2)
                image->color = colours[i];
        }
    }
    // The dots are an image of their own, so they are switched along with the mountains' jersey.
    if (Engine::Image* polka = ChildPart<Engine::Image>(root, prefix + PolkaName).Get()) {
        polka->SetEnabled(kom);
        polka->color = colours[2];
    }
}
