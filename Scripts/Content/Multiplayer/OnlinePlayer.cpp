/*
 * Derives an online profile's rank and category letter and maps the profile to and from JSON. The
 * one field table in Describe serves both directions, and Clone passes through it too, so a field
 * left out of the table is neither exchanged nor cloned. Rank climbs the thresholds of
 * XPRequiredForRank up to MaxRank, while RankForXP inverts the same curve directly.
 */
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"

#include <cmath>

#include "Scripts/Content/Rider.h"
#include "engine/Services/Json.h"

namespace Kelm {

// The threshold grows with the square of the steps above rank 1: rank 1 needs 0, rank 2 needs 100
// and rank 3 needs 2 * 2 * 100 = 400.
int OnlinePlayer::XPRequiredForRank(int rank) {
    const float steps = static_cast<float>(rank - 1);
    return static_cast<int>(steps * steps * RankGrowthRate);
}

// Expects xp of 0 or more, as it takes a square root. 399 gives a root just under 2, so rank 2;
// 400 gives exactly 2, so rank 3.
int OnlinePlayer::RankForXP(int xp) {
    return static_cast<int>(std::floor(std::sqrt(static_cast<float>(xp) / RankGrowthRate))) + 1;
}

int OnlinePlayer::Rank() const {
    int rank = 1;
    while (rank < MaxRank && xp >= XPRequiredForRank(rank + 1)) {
        ++rank;
    }
    return rank;
}

std::string OnlinePlayer::CategoryLetter() const {
    return EnumName(category).value_or("D");
}

OnlinePlayer OnlinePlayer::Clone() const {
    OnlinePlayer copy;
    // Going through JSON gives the copy a Rider of its own, where a plain struct copy would share
    // the pointer.
    Engine::Json::FromJson(Engine::Json::ToJson(*this), copy, "online profile");
    return copy;
}

void OnlinePlayer::Describe(Engine::JsonFields<OnlinePlayer>& f) {
    f.Add("id", &OnlinePlayer::id);
    f.AddCustom(
        "rider",
        [](const OnlinePlayer& p, Engine::JsonNode& node) {
            node = p.rider ? Engine::Json::ToJson(*p.rider) : Engine::JsonNode(nullptr);
        },
        [](const Engine::JsonNode& node, OnlinePlayer& p, Engine::JsonReadContext& context) {
            if (node.is_null()) {
                p.rider = nullptr;
                return true;
            }
            // Reading into a new object leaves the current rider in place when the read fails, and
            // other holders of the old pointer see no change.
            auto rider = std::make_shared<Rider>();
            if (!Engine::JsonFields<Rider>::Get().Read(node, *rider, context)) {
                return false;
            }
            p.rider = std::move(rider);
            return true;
        });
    f.Add("bio", &OnlinePlayer::bio);
    f.Add("clantag", &OnlinePlayer::clantag);
    f.Add("friends", &OnlinePlayer::friends);
    f.Add("medalsGold", &OnlinePlayer::medalsGold);
    f.Add("medalsSilver", &OnlinePlayer::medalsSilver);
    f.Add("medalsBronze", &OnlinePlayer::medalsBronze);
    f.Add("category", &OnlinePlayer::category);
    f.Add("xp", &OnlinePlayer::xp);
    f.Add("kredos", &OnlinePlayer::kredos);
    f.Add("inventory", &OnlinePlayer::inventory);
    f.Add("kit", &OnlinePlayer::kit);
    f.Add("ttKit", &OnlinePlayer::ttKit);
    f.Add("anaerobicThreshold", &OnlinePlayer::anaerobicThreshold);
    f.Add("splineChecksum", &OnlinePlayer::splineChecksum);
    f.Add("discipline", &OnlinePlayer::discipline);
    f.Add("tf", &OnlinePlayer::tf);
    f.Add("speed", &OnlinePlayer::speed);
    f.Add("startSlot", &OnlinePlayer::startSlot);
    f.Add("ping", &OnlinePlayer::ping);
    f.Add("power", &OnlinePlayer::power);
    f.Add("cadence", &OnlinePlayer::cadence);
    f.Add("bpm", &OnlinePlayer::bpm);
    f.Add("roadOffset", &OnlinePlayer::roadOffset);
    f.Add("position", &OnlinePlayer::position);
    f.Add("fwd", &OnlinePlayer::fwd);
    f.Add("rolledOut", &OnlinePlayer::rolledOut);
    // Written for the reader's convenience; the server owns them, so they are never read.
    f.AddCustom("Rank", [](const OnlinePlayer& p, Engine::JsonNode& node) { node = p.Rank(); });
    f.AddCustom("CategoryLetter",
                [](const OnlinePlayer& p, Engine::JsonNode& node) { node = p.CategoryLetter(); });
}

}  // namespace Kelm
