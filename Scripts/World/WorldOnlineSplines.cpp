// The spline store of online rides: splines by checksum, the riders on them, and the splines
// the game server sends, checked before they are stored.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/World.h"
#include "engine/Services/Gzip.h"
#include "engine/Spline/SplineFollower.h"

namespace {

// A checksum is the lower-case hexadecimal MD5 of a record: anything else names no record.
bool IsChecksum(const std::string& text) {
    // The cast matters because isdigit is undefined for negative char values, which received bytes
    // can produce. Upper-case letters are refused, as the later comparison with the computed
    // checksum is exact.
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

// An unknown checksum gives an empty handle. Using find instead of the index operator keeps a mere
// lookup from adding an empty entry to the store.
Engine::Handle<GameSpline> World::GetRemoteSpline(const std::string& checksum) const {
    auto it = splineStore.find(checksum);
    return it == splineStore.end() ? Engine::Handle<GameSpline>() : it->second;
}

// The checksum leaves the received set first, because AddRemoteSpline may destroy a replaced
// spline whose checksum is in that set. Being absent from it also makes ReceiveSplineData refuse a
// server spline that claims this checksum.
void World::AddOwnSpline(const std::string& checksum, Engine::Handle<GameSpline> spline) {
    receivedSplineChecksums.erase(checksum);
    AddRemoteSpline(checksum, std::move(spline));
}

// Turns the spline into JSON, stores it under the MD5 of that text and sends both. The result is
// the checksum, or an empty string when nothing was sent; onMatched may be empty.
std::string World::PublishOwnSpline(Engine::Handle<GameSpline> spline,
                                    std::function<void(const std::string&)> onMatched) {
    OnlineRideSender* sender = OnlineRideSender::Current();
    if (!spline || sender == nullptr) {
        Engine::Log::Error("No game connection: the spline is not sent");
        return {};
    }
    std::string json;
    try {
        json = SplineMaker::SplineToJSON(spline.Get());
    } catch (const std::exception& error) {
        Engine::Log::Error("Spline {} not sent: {}", spline->gameObject->name, error.what());
        return {};
    }
    // The checksum is taken over the very text that is sent, so a receiver can repeat the
    // comparison that ReceiveSplineData makes.
    const std::string checksum = Vendor::GetMD5checksum(json);
    // Storing comes before sending, so the checksum can already be looked up when the callback
    // runs.
    AddOwnSpline(checksum, spline);
    sender->SendSplineData(json, checksum, [checksum, onMatched = std::move(onMatched)] {
        if (onMatched)
            onMatched(checksum);
    });
    return checksum;
}

// Stores the spline and moves the session's riders whose profiles name this checksum onto it. A
// replaced spline is destroyed only after that loop, so that riders have been moved off it first,
// and only when it came from the server.
void World::AddRemoteSpline(const std::string& checksum, Engine::Handle<GameSpline> spline) {
    Engine::Handle<GameSpline>& slot = splineStore[checksum];
    // The old handle is copied because slot refers to the entry in the store and the next
    // assignment overwrites it.
    const Engine::Handle<GameSpline> replaced = slot;
    slot = spline;
    if (!session)
        return;
    for (const Engine::Handle<RemotePlayer>& remote : session->remotePlayers) {
        RemotePlayer* r = remote.Get();
        if (r == nullptr || !r->onlinePlayer || r->onlinePlayer->splineChecksum != checksum)
            continue;
        // A rider with a follower is judged by the spline the follower is on, and one without by
        // its profile.
        const Engine::SplineFollower* follower = r->MouseController.Get();
        const GameSpline* riding = follower != nullptr
                                       ? dynamic_cast<const GameSpline*>(follower->spline.Get())
                                       : r->onlinePlayer->Spline.Get();
        // Already on it: a spline sent again resets nobody.
        if (riding != nullptr && riding == spline.Get())
            continue;
        // On the spline it replaces: the rider keeps its place.
        const bool keepsPlace = riding != nullptr && riding == replaced.Get();
        // A follower at 0.4 on the replaced spline goes on at 0.4 on the new one, while one coming
        // from a different spline starts at 0. The null test on riding keeps a rider without a
        // spline from matching a slot that was empty.
        const float tf =
            keepsPlace ? (follower != nullptr ? follower->TF() : r->onlinePlayer->tf) : 0.0f;
        if (follower == nullptr) {
            // Not set up yet: it starts where its record says.
            r->onlinePlayer->Spline = spline;
            r->onlinePlayer->tf = tf;
            continue;
        }
        r->SetExistingSpline(checksum, spline, tf, r->onlinePlayer->fwd);
    }
    // A received spline replaced by another goes: nothing rides it any more.
    if (GameSpline* old = replaced.Get();
        old != nullptr && old != spline.Get() && receivedSplineChecksums.contains(checksum))
        old->gameObject->Owner().Destroy(*old->gameObject);
}

// Nothing is stored until each check has passed, and the simple ones come first: the session, the
// form of the checksum and the lookup are settled before the data is unpacked, hashed and built.
World::ReceivedSpline World::ReceiveSplineData(const std::vector<std::uint8_t>& gzip,
                                               const std::string& checksum) {
    if (!session)
        return ReceivedSpline::NoSession;
    if (!IsChecksum(checksum)) {
        Engine::Log::Error("A received spline has no valid checksum; it is refused");
        return ReceivedSpline::BadChecksum;
    }
    // A checksum received before means the spline need not be unpacked again. One that belongs to
    // an own route is refused, so a server spline cannot take that route's place.
    if (GetRemoteSpline(checksum)) {
        if (receivedSplineChecksums.contains(checksum))
            return ReceivedSpline::AlreadyStored;
        Engine::Log::Error(
            "A received spline claims the checksum {} of an own route; it is "
            "refused",
            checksum);
        return ReceivedSpline::OwnSpline;
    }
    // The limit is given to the unpacking itself, because a small gzip can unfold into a very
    // large text.
    const Engine::Result<std::string> json =
        Engine::Gzip::DecompressText(gzip, maxReceivedSplineBytes);
    if (!json) {
        Engine::Log::Error("The received spline {} is refused: {}", checksum, json.Error());
        // The two outcomes are told apart by the wording of the error, so changing that phrase in
        // Gzip would report an oversized spline as Unreadable.
        return json.Error().find("larger than the limit") != std::string::npos
                   ? ReceivedSpline::TooLarge
                   : ReceivedSpline::Unreadable;
    }
    // The hash covers the unpacked text and not the gzip bytes, so the way it was compressed does
    // not affect the match.
    if (Vendor::GetMD5checksum(json.Value()) != checksum) {
        Engine::Log::Error("The received spline {} does not match its checksum; it is refused",
                           checksum);
        return ReceivedSpline::BadChecksum;
    }
    if (RouteSplines()->empty())
        LoadRouteSplines();
    Engine::Handle<GameSpline> spline;
    // A failed build returns before the checksum is marked or stored, so the same spline can be
    // sent again later.
    try {
        spline = SplineMaker::JSONToSpline(json.Value());
    } catch (const std::exception& e) {
        Engine::Log::Error("The received spline {} could not be built: {}", checksum, e.what());
        return ReceivedSpline::Unreadable;
    }
    spline->gameObject->name = "Spline_" + checksum;
    spline->checksum = checksum;
    // The mark is set before AddRemoteSpline, which reads it to decide whether a replaced spline
    // may be destroyed.
    receivedSplineChecksums.insert(checksum);
    AddRemoteSpline(checksum, spline);
    return ReceivedSpline::Stored;
}

// A stored spline is applied at once. Otherwise the spline is requested, and a routine applies the
// position and direction given here when it arrives.
void World::PutRemotePlayerOnSpline(int playerId, const std::string& checksum, float position,
                                    bool fwd) {
    Engine::Handle<RemotePlayer> remote = GetRemotePlayerById(playerId);
    if (!remote)
        return;
    if (Engine::Handle<GameSpline> stored = GetRemoteSpline(checksum)) {
        remote->SetExistingSpline(checksum, stored, position, fwd);
        return;
    }
    // While the wait lasts the rider is given no spline, instead of being left on the one the
    // server has moved it from.
    remote->SetExistingSpline("", {}, 0.0f, fwd);
    if (OnlineRideSender* sender = OnlineRideSender::Current())
        sender->SendRequestSpline(checksum);
    // As in AddRemotePlayerWhenReady, the values are parameters and not captures, so they live on
    // in the routine after this method returns.
    auto wait = [](World& world, Engine::Handle<RemotePlayer> rider, std::string wanted, float tf,
                   bool forward) -> Engine::Routine {
        // The loop ends when the spline is stored or the rider is gone, so the rider is tested
        // again before it is used.
        while (rider.Alive() && !world.GetRemoteSpline(wanted))
            co_await Engine::NextFrame{};
        if (rider.Alive())
            rider->SetExistingSpline(wanted, world.GetRemoteSpline(wanted), tf, forward);
    };
    StartRoutine(wait(*this, remote, checksum, position, fwd));
}
