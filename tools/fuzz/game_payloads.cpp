// A payload from a game server or a client, read as every message layout: each either reads
// within the payload or refuses it, and what it read encodes to a payload of its own layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Scripts/Online/GameMessages.h"

namespace {

template <typename T>
void Check(std::span<const std::uint8_t> payload) {
    try {
        const T message = T::Decode(payload);
        const Bytes again = message.Encode();
        try {
            T::Decode(again);
        } catch (const PayloadTooShort&) {
            std::abort();
        }
    } catch (const PayloadTooShort&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace M = GameMessages;
    const std::span<const std::uint8_t> payload(data, size);
    Check<M::Login>(payload);
    Check<M::Json>(payload);
    Check<M::Text>(payload);
    Check<M::Id>(payload);
    Check<M::ItemId>(payload);
    Check<M::EnterEventAnswer>(payload);
    Check<M::PurchaseAnswer>(payload);
    Check<M::JoinEventAnswer>(payload);
    Check<M::JoinServer>(payload);
    Check<M::FreeRideMeta>(payload);
    Check<M::JoinRoom>(payload);
    Check<M::SplineData>(payload);
    Check<M::SplineMatchAnswer>(payload);
    Check<M::Sortie>(payload);
    Check<M::UdpTicket>(payload);
    Check<M::ReadingSent>(payload);
    Check<M::ReadingRelayed>(payload);
    Check<M::RiderState>(payload);
    Check<M::PlayerSplineUpdate>(payload);
    Check<M::Transform>(payload);
    Check<M::SessionResult>(payload);
    Check<M::ChatSent>(payload);
    Check<M::ChatReceived>(payload);
    Check<M::QuitStats>(payload);
    Check<M::JoinSpline>(payload);
    Check<M::WeatherConditions>(payload);
    return 0;
}
