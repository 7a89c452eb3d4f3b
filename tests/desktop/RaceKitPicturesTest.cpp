// Riders in a race wear their teams' kits: a race start of two teams in a real window (SDL's
// offscreen driver), where each team's riders show their own jersey colour and not the other's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenRace.h"
#include "Pictures.h"
#include "Scripts/Content/Competition.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Team.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Renderer.h"

using namespace Engine;
using Pictures::Rgb;

namespace {

constexpr float Frame = OffscreenRace::Frame;

// The jersey pictures' main colours, told apart by hue whatever the light.
bool Reddish(Rgb p) {
    return p.r > 50 && p.r > 2 * p.g && p.r > 2 * p.b;
}
bool Greenish(Rgb p) {
    return p.g > 40 && p.g > 1.5 * p.r && p.g > 1.3 * p.b;
}
bool Yellowish(Rgb p) {
    return p.r > 60 && p.g > 0.6 * p.r && p.b < 0.5 * p.g;
}
// White in light or shade (the start sheet's panel darkens what lies behind it): grey.
bool Whitish(Rgb p) {
    return p.r > 50 && p.g > 0.85 * p.r && p.b > 0.85 * p.r && p.g < 1.15 * p.r && p.b < 1.15 * p.r;
}

void Keep(const Png::Image& picture, const char* name) {
    // For a look by eye: TAVRIN_PICTURES_OUT=folder keeps the picture there.
    if (const char* folder = std::getenv("TAVRIN_PICTURES_OUT")) {
        if (auto png = Png::Encode(picture); png.Ok())
            std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.Value().data()),
                       static_cast<std::streamsize>(png.Value().size()));
    }
}

TEST(RaceKitPictures, EachTeamsRidersShowTheirOwnJerseyAtTheStart) {
    OffscreenRace race;
    if (!race.Open(640, 360))
        GTEST_SKIP() << "no OpenGL can be had here: " << race.error;
    const char* jerseys[] = {"KitJerseys_ArdenneCycling", "KitJerseys_SierraNorte"};
    ASSERT_TRUE(race.Load(2, 2, [&](Kelm::Team& team, int t) {
        team.kit = Kelm::Kit::DefaultKit();
        team.kit.jersey = jerseys[t];
    })) << race.error;
    Runtime* runtime = race.runtime.get();
    DesktopBackEnd* backEnd = race.backEnd.get();
    runtime->Step(Frame * 10);
    // Held still, so that two pictures differ only where something was left out.
    World::Instance()->Pause();
    runtime->Step(Frame * 2);
    const auto take = [&] {
        backEnd->CaptureNextFrame();
        runtime->Step(Frame);
        return backEnd->TakeCapture();
    };
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);

    std::optional<Png::Image> start = take();
    ASSERT_TRUE(start);
    Keep(*start, "race-start-kits.png");
    // Each team's riders' bodies in turn are left out of a second picture: where it differs,
    // inside their projected bounds, are that team's riders.
    const struct {
        const char* team;
        bool (*own)(Rgb);
        bool (*other)(Rgb);
    } teams[] = {{"career", Reddish, Greenish}, {"rival", Greenish, Reddish}};
    for (const auto& t : teams) {
        SCOPED_TRACE(t.team);
        std::vector<Handle<Renderer>> shown;
        for (auto& player : runtime->FindObjectsOfType<Player>()) {
            if (!player->team || player->team->id != t.team)
                continue;
            EXPECT_EQ(player->kit().jersey, player->team->kit.jersey);
            // The bodies alone: bikes, race numbers and the interface are not the kit.
            for (Handle<Renderer> renderer :
                 {player->lodStage1Renderer, player->lodStage2Renderer, player->lodStage3Renderer,
                  player->lodStage4Renderer}) {
                if (renderer && renderer->Enabled() && renderer->DrawnMesh())
                    shown.push_back(renderer);
            }
        }
        ASSERT_FALSE(shown.empty());
        const Rect view = Pictures::ScreenBounds(*camera, shown, *start);
        ASSERT_GT(view.width, 4.0f) << "no rider in view";
        ASSERT_GT(view.height, 4.0f) << "no rider in view";
        for (auto& renderer : shown)
            renderer->SetEnabled(false);
        std::optional<Png::Image> without = take();
        for (auto& renderer : shown)
            renderer->SetEnabled(true);
        ASSERT_TRUE(without);
        Keep(*without, (std::string("race-start-without-") + t.team + ".png").c_str());
        int riders = 0, own = 0, other = 0;
        for (int y = static_cast<int>(view.y); y < static_cast<int>(view.y + view.height); ++y) {
            for (int x = static_cast<int>(view.x); x < static_cast<int>(view.x + view.width); ++x) {
                const Rgb p = Pictures::At(*start, x, y);
                if (p == Pictures::At(*without, x, y))
                    continue;
                ++riders;
                own += t.own(p) ? 1 : 0;
                other += t.other(p) ? 1 : 0;
            }
        }
        ASSERT_GT(riders, 20) << "the riders are not drawn";
        EXPECT_GT(own, riders / 10) << "the team's jersey colour is missing";
        EXPECT_LT(other, own / 10) << "the other team's colour on these riders";
    }

    // Leaders: the career team's riders in the general leader's yellow, the rival's in the
    // mountains leader's white with red dots, over their own jerseys.
    const struct {
        const char* team;
        Kelm::Competition jersey;
        bool (*shows)(Rgb);
        bool (*gone)(Rgb);
    } leaders[] = {
        {"career", Kelm::Competition(Kelm::Race::GeneralClassification, {1, 0.85f, 0, 1}, true),
         Yellowish, Reddish},
        {"rival", Kelm::Competition(Kelm::Race::MountainsClassification, {1, 0, 0, 1}, true),
         Whitish, Greenish},
    };
    std::vector<Rect> bounds;  // per team, in `leaders` order
    for (const auto& leader : leaders) {
        std::vector<Handle<Renderer>> shown;
        for (auto& player : runtime->FindObjectsOfType<Player>()) {
            if (!player->team || player->team->id != leader.team)
                continue;
            player->CompetitionJersey = leader.jersey;
            if (player->lodStage1Renderer && player->lodStage1Renderer->Enabled())
                shown.push_back(player->lodStage1Renderer);
        }
        bounds.push_back(Pictures::ScreenBounds(*camera, shown, *start));
    }
    runtime->Step(Frame);
    std::optional<Png::Image> worn = take();
    ASSERT_TRUE(worn);
    Keep(*worn, "race-start-leaders.png");
    for (std::size_t t = 0; t < std::size(leaders); ++t) {
        SCOPED_TRACE(leaders[t].team);
        const Rect view = bounds[t];
        int changed = 0, shows = 0, gone = 0, reddish = 0;
        for (int y = static_cast<int>(view.y); y < static_cast<int>(view.y + view.height); ++y) {
            for (int x = static_cast<int>(view.x); x < static_cast<int>(view.x + view.width); ++x) {
                const Rgb p = Pictures::At(*worn, x, y);
                if (p == Pictures::At(*start, x, y))
                    continue;
                ++changed;
                shows += leaders[t].shows(p) ? 1 : 0;
                gone += leaders[t].gone(p) ? 1 : 0;
                reddish += Reddish(p) ? 1 : 0;
            }
        }
        ASSERT_GT(changed, 20) << "the leader's jersey is not drawn";
        EXPECT_GT(shows, changed / 5) << "the leader's colour is missing";
        EXPECT_LT(gone, shows / 10) << "the team's own jersey shows through";
        if (t == 1)
            EXPECT_GT(reddish, 5) << "the mountains leader's dots";
    }
}

}  // namespace
