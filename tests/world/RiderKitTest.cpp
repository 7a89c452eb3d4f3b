#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "RiderTemplateFixture.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/PaintPicture.h"
#include "Scripts/World/Player.h"
#include "engine/Engine.h"
#include "engine/Render/Renderer.h"
#include "engine/Render/Texture2D.h"
#include "engine/Services/ContentIndex.h"

using Engine::GameObject;
using Engine::Handle;

namespace {

// Riders made from the rider template dressed in a kit; their first frame copies the kit to
// the other levels of detail, as in a race.
class RiderKit : public RiderTemplateFixture {
protected:
    Handle<Player> MakeRider(const std::shared_ptr<Kelm::Team>& team, Kelm::Discipline discipline) {
        return RiderTemplateFixture::MakeRider(Record("kit-rider-" + std::to_string(riders.size())),
                                               team, discipline);
    }

    static std::shared_ptr<Kelm::Team> TeamWearing(const std::string& jersey,
                                                   const std::string& skinsuit) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = "team-" + jersey;
        team->kit = Kelm::Kit::DefaultKit();
        team->kit.jersey = jersey;
        team->ttKit = Kelm::Kit::DefaultTTKit();
        team->ttKit.skinsuit = skinsuit;
        return team;
    }

    // The four body renderers, nearest level first.
    static std::vector<Engine::Renderer*> Bodies(Player& player) {
        return {player.lodStage1Renderer.Get(), player.lodStage2Renderer.Get(),
                player.lodStage3Renderer.Get(), player.lodStage4Renderer.Get()};
    }

    // The colour of a garment slot's picture at the middle of a picture row (0 = top).
    static Engine::Color32 PictureAt(const Engine::Material& material, float rowFromTop) {
        const Engine::Texture2D& picture = *material.mainTexture;
        const int row = static_cast<int>((1.0f - rowFromTop) * (picture.Height() - 1));
        return picture.GetPixel32(picture.Width() / 2, row);
    }
};

}  // namespace

// Each garment slot on every level of detail shows what the worn kit names: the team's own
// pictures, empty slots for the garments the discipline leaves off, the default kit without
// a team or for a team whose record has no kit.
TEST_F(RiderKit, EveryLevelOfDetailWearsTheKitOfTheTeamAndDiscipline) {
    const auto red = TeamWearing("KitJerseys_ArdenneCycling", "KitSkinsuits_ArdenneCycling");
    auto bare = std::make_shared<Kelm::Team>();
    bare->id = "team-without-kit";
    const struct {
        const char* what;
        std::shared_ptr<Kelm::Team> team;
        Kelm::Discipline discipline;
        int slot;
        const char* shown;
        std::vector<int> empty;
    } cases[] = {
        {"team road",
         red,
         Kelm::Discipline::Road,
         Player::JerseySlot,
         "KitJerseys_ArdenneCycling",
         {Player::SkinsuitSlot}},
        {"team time trial",
         red,
         Kelm::Discipline::TimeTrial,
         Player::SkinsuitSlot,
         "KitSkinsuits_ArdenneCycling",
         {Player::JerseySlot, Player::ShortsSlot}},
        {"team without a kit",
         bare,
         Kelm::Discipline::TimeTrial,
         Player::SkinsuitSlot,
         "KitSkinsuits_Brac",
         {Player::JerseySlot}},
        {"no team road",
         nullptr,
         Kelm::Discipline::Road,
         Player::JerseySlot,
         "KitJerseys_Brac",
         {Player::SkinsuitSlot}},
        {"no team time trial",
         nullptr,
         Kelm::Discipline::TimeTrial,
         Player::SkinsuitSlot,
         "KitSkinsuits_Brac",
         {Player::JerseySlot, Player::ShortsSlot}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Handle<Player> player = MakeRider(c.team, c.discipline);
        ASSERT_TRUE(player);
        const auto bodies = Bodies(*player);
        ASSERT_TRUE(bodies[0]);
        const auto& worn = bodies[0]->materials.at(static_cast<std::size_t>(c.slot));
        ASSERT_TRUE(worn && worn->mainTexture);
        EXPECT_EQ(worn->name, c.shown);
        EXPECT_GT(worn->color.a, 0.0f);
        for (int slot : c.empty)
            EXPECT_EQ(bodies[0]->materials.at(static_cast<std::size_t>(slot))->color.a, 0.0f)
                << "slot " << slot;
        for (std::size_t level = 1; level < bodies.size(); ++level) {
            ASSERT_TRUE(bodies[level]) << level;
            EXPECT_EQ(bodies[level]->materials, bodies[0]->materials) << "level " << level + 1;
        }
    }
}

// The team kits are told apart by their pictures: the chest band of the jersey is the team's.
TEST_F(RiderKit, TwoTeamsShowTheirOwnJerseyColours) {
    Handle<Player> red = MakeRider(TeamWearing("KitJerseys_ArdenneCycling", ""), {});
    Handle<Player> green = MakeRider(TeamWearing("KitJerseys_SierraNorte", ""), {});
    ASSERT_TRUE(red && green);
    const auto& redJersey = *red->lodStage1Renderer->materials[Player::JerseySlot];
    const auto& greenJersey = *green->lodStage1Renderer->materials[Player::JerseySlot];
    const Engine::Color32 redBody = PictureAt(redJersey, 0.6f);
    const Engine::Color32 greenBody = PictureAt(greenJersey, 0.6f);
    EXPECT_GT(redBody.r, 150);
    EXPECT_LT(redBody.g, 80);
    EXPECT_GT(greenBody.g, 100);
    EXPECT_LT(greenBody.r, 80);
}

// A painted garment is worn as painted; an id that names no picture leaves the slot empty; a
// change of kit on a bound rider reaches every level on the next frame.
TEST_F(RiderKit, PaintedGarmentsAndUnknownIdsAndAChangeOfKit) {
    Vendor* store = Vendor::Instance();
    ASSERT_NE(store, nullptr);
    const auto picture = Kelm::Draw::PaintPicture::Encode(
        std::vector<Engine::Color32>(64, Engine::Color32{10, 200, 30, 255}), 8, 8);
    ASSERT_TRUE(picture.Ok());
    auto painted = std::make_shared<Kelm::KitItem>();
    painted->id = "KitJerseys_PaintedForTest";
    painted->type = "Jerseys";
    painted->tailorKit.emplace();
    painted->tailorKit->SetTextureDataB64(picture.Value());
    store->kitItems.Set(painted->id, painted);

    Handle<Player> player = MakeRider(TeamWearing(painted->id, ""), Kelm::Discipline::Road);
    ASSERT_TRUE(player);
    const auto& slot = player->lodStage1Renderer->materials[Player::JerseySlot];
    EXPECT_EQ(slot, painted->tailorKit->Material());
    ASSERT_TRUE(slot && slot->mainTexture);
    EXPECT_EQ(slot->mainTexture->GetPixel32(3, 3).g, 200);
    EXPECT_EQ(player->KitJersey, painted);

    player->team->kit.jersey = "KitJerseys_NoSuchPicture";
    player->myKit.reset();
    runtime->Step(0.02f);
    for (Engine::Renderer* body : Bodies(*player)) {
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->materials[Player::JerseySlot], player->emptyMaterial);
    }
    store->kitItems.Remove(painted->id);
}

// The leader's jersey goes over the rider's own on every level: the general leader's in the
// competition's colour, the mountains leader's white with dots in its colour; losing the lead
// (a preview rider bound again, the podium's next rider) takes both layers off.
TEST_F(RiderKit, LeadersWearTheirJerseyOverTheirOwn) {
    // A competition keeps its colour as hex digits: within one step of 255.
    const auto Near = [](const Engine::Color& a, const Engine::Color& b) {
        return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f &&
               std::abs(a.b - b.b) < 0.01f && std::abs(a.a - b.a) < 0.01f;
    };
    const Engine::Color gold{0.9f, 0.75f, 0.1f, 1}, red{1, 0, 0, 1};
    const struct {
        const char* what;
        std::optional<Kelm::Competition> jersey;
        std::optional<Engine::Color> jerseyColour, dotsColour;
    } cases[] = {
        {"general leader", Kelm::Competition(Kelm::Race::GeneralClassification, gold, true), gold,
         std::nullopt},
        {"mountains leader", Kelm::Competition(Kelm::Race::MountainsClassification, red, true),
         Engine::Color(1, 1, 1, 1), red},
        {"lead lost", std::nullopt, std::nullopt, std::nullopt},
    };
    Handle<Player> player = MakeRider(TeamWearing("KitJerseys_ArdenneCycling", ""), {});
    ASSERT_TRUE(player);
    for (Engine::Renderer* body : Bodies(*player)) {
        ASSERT_NE(body, nullptr);
        ASSERT_GT(body->materials.size(), static_cast<std::size_t>(Player::CompetitionPatternSlot));
        EXPECT_EQ(body->materials[Player::CompetitionJerseySlot]->color.a, 0.0f)
            << "a rider who leads nothing wears no leader's jersey";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->CompetitionJersey = c.jersey;
        runtime->Step(0.02f);
        runtime->Step(0.02f);
        for (Engine::Renderer* body : Bodies(*player)) {
            const auto& jersey = body->materials[Player::CompetitionJerseySlot];
            const auto& dots = body->materials[Player::CompetitionPatternSlot];
            if (c.jerseyColour) {
                ASSERT_TRUE(jersey->mainTexture);
                EXPECT_TRUE(Near(jersey->color, *c.jerseyColour));
                EXPECT_EQ(jersey->renderQueue, 3001);
            } else {
                EXPECT_EQ(jersey, player->emptyMaterial);
            }
            if (c.dotsColour) {
                ASSERT_TRUE(dots->mainTexture);
                EXPECT_TRUE(Near(dots->color, *c.dotsColour));
                EXPECT_EQ(dots->renderQueue, 3002);
            } else {
                EXPECT_EQ(dots, player->emptyMaterial);
            }
            EXPECT_EQ(body->materials[Player::JerseySlot]->name, "KitJerseys_ArdenneCycling")
                << "the rider's own jersey stays underneath";
        }
    }
}
