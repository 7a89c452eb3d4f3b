/*
 * Turns raw sensor packets into heart rate, power, cadence, speed and resistance limits, and
 * builds the resistance command. Where a format has optional fields, the parser adds up the sizes
 * of those that its flags place before the wanted one. The count-based parsers compare a packet
 * with the RevolutionCounters passed in and then update them, so one sensor's packets must go
 * through the same record in order of arrival. MergeIndoorBikeData joins a split record into a
 * packet that the Indoor Bike parsers can read, and CheckPacket compares a packet's length with
 * what its flags announce.
 */
#include "Scripts/BracBluetooth/BracBluetoothData.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Scripts/BracBluetooth/BluetoothMeta.h"

namespace Kelm::Bluetooth {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Does no bounds check: the caller must have made sure that at + 1 lies inside the packet.
std::uint16_t U16(const Bytes& d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::int16_t S16(const Bytes& d, std::size_t at) {
    return static_cast<std::int16_t>(U16(d, at));
}
std::uint32_t U32(const Bytes& d, std::size_t at) {
    // Each byte is widened before its shift, because a plain byte is promoted to int and a top
    // byte of 0x80 or more would run into the sign bit.
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
bool Bit(unsigned flags, int bit) {
    return ((flags >> bit) & 1u) != 0;
}
// How a cumulative counter moved since the previous packet. Counters wrap, so a forward
// move is the difference modulo the counter's range while it is under half of it; beyond
// that the counter went back.
enum class Move { Forward, Jitter, Restart };

template <typename Counter>
Move MoveOf(Counter now, Counter before, std::uint32_t smallBackStep) {
    // For 16-bit counters the subtraction is done in int and can be negative; the cast brings it
    // back modulo 65536. From 65530 to 5 it is -65525, which becomes 11, a forward move across the
    // wrap.
    const Counter forward = static_cast<Counter>(now - before);
    // An unchanged counter counts as Forward. For event times the limit is 32767 ticks, about 32
    // s, so a gap of 40 s between packets looks like a step back.
    if (forward <= std::numeric_limits<Counter>::max() / 2)
        return Move::Forward;
    const Counter back = static_cast<Counter>(before - now);
    // With a smallBackStep of 2, from 10 to 9 is Jitter and from 500 to 0 is a Restart. With 0, as
    // used for event times, Jitter cannot come out, since equal values have already returned
    // Forward.
    return back <= smallBackStep ? Move::Jitter : Move::Restart;
}

template <typename Counter>
Counter Difference(Counter now, Counter before) {
    return static_cast<Counter>(now - before);
}

// Byte offsets of the Indoor Bike Data fields after the flags, by flag bit.
constexpr std::array<std::size_t, 13> IndoorBikeFieldSizes{2, 2, 2, 2, 3, 2, 2, 2, 5, 1, 1, 2, 2};

// Adds the sizes of the fields present below beforeBit to the two flag bytes. With flags 0x44
// (speed, cadence and power) the power at bit 6 starts at 2 + 2 + 2 = 6.
std::size_t IndoorBikeOffset(unsigned flags, int beforeBit) {
    std::size_t offset = 2;
    for (int bit = 0; bit < beforeBit; ++bit) {
        // Bit 0 ("more data") is inverted: the speed is there when it is clear.
        const bool present = bit == 0 ? !Bit(flags, 0) : Bit(flags, bit);
        if (present)
            offset += IndoorBikeFieldSizes[static_cast<std::size_t>(bit)];
    }
    return offset;
}

}  // namespace

std::optional<int> BracBluetoothData::ToInt(double value) {
    // NaN has to go first: it would slip through both range comparisons below and reach the cast,
    // which is undefined for it.
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < static_cast<double>(std::numeric_limits<int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<int> BracBluetoothData::ParseHeartRateData(const Packet& data) {
    if (!data || data->size() < 2)
        return std::nullopt;
    const Bytes& d = *data;
    if (!Bit(d[0], 0))
        return d[1];
    if (d.size() < 3)
        return std::nullopt;
    return U16(d, 1);
}

std::optional<int> BracBluetoothData::ParsePowerMeterWattsData(const Packet& data) {
    if (!data || data->size() < 4)
        return std::nullopt;
    // The power sits at a fixed place after the two flag bytes, so the flags need not be read. It
    // is signed and can be negative.
    return S16(*data, 2);
}

std::optional<int> BracBluetoothData::ParseCPMCadenceFrom2A63(const Packet& data,
                                                              RevolutionCounters& saved) {
    if (!data || data->size() < 4)
        return std::nullopt;
    const Bytes& d = *data;
    const unsigned flags = d[0];
    std::size_t offset = 4;
    // Skips the optional fields ahead of the crank data. With flags 0x30 the wheel data of bit 4
    // adds 6 bytes, so the crank count starts at 10 and the packet must hold 14 bytes.
    for (const auto& [bit, size] : {std::pair{0, 1}, std::pair{2, 2}, std::pair{4, 6}}) {
        if (Bit(flags, bit))
            offset += static_cast<std::size_t>(size);
        if (offset > d.size())
            return std::nullopt;
    }
    if (!Bit(flags, 5) || d.size() < offset + 4)
        return std::nullopt;
    const std::uint16_t revs = U16(d, offset);
    const std::uint16_t time = U16(d, offset + 2);
    // Makes this packet the baseline for the next one; it returns nullopt so that a branch without
    // a value can return the call itself.
    const auto rebase = [&] {
        saved.cpmCrankRevs = revs;
        saved.cpmCrankTime = time;
        return std::nullopt;
    };
    if (!saved.cpmCrankRevs || !saved.cpmCrankTime)
        return rebase();
    const Move revMove = MoveOf(revs, *saved.cpmCrankRevs, SmallBackStep);
    if (revMove == Move::Restart || MoveOf(time, *saved.cpmCrankTime, 0) == Move::Restart)
        return rebase();
    const int timeDiff = Difference(time, *saved.cpmCrankTime);
    // The baseline stays, so the next packet is measured over a longer span. Over less than 0.1 s
    // a single count weighs too much: one turn in 100 ticks would read as 614 rpm.
    if (revMove == Move::Jitter || timeDiff == 0 || timeDiff / 1024.0 < 0.1)
        return std::nullopt;
    // From 100 to 102 turns over 2048 ticks is 2 turns in 2 s, or 60 rpm.
    const double cadence = Difference(revs, *saved.cpmCrankRevs) / (timeDiff / 1024.0) * 60.0;
    const std::optional<int> value = ToInt(cadence);
    // Comes after the division, which needs the old baseline, and before the plausibility test, so
    // that a rejected value still leaves a fresh baseline.
    rebase();
    if (!value || cadence > MaxCadenceRpm)
        return std::nullopt;
    return value;
}

std::optional<double> BracBluetoothData::ParseIndoorBikeSpeedData(const Packet& data) {
    if (!data || data->size() < 4 || Bit((*data)[0], 0))
        return std::nullopt;
    // The speed comes in steps of 0.01 km/h: 2530 gives 25.3.
    return U16(*data, 2) / 100.0;
}

std::optional<int> BracBluetoothData::ParseIndoorBikeCadenceData(const Packet& data) {
    if (!data || data->size() < 2)
        return std::nullopt;
    const Bytes& d = *data;
    const unsigned flags = U16(d, 0);
    if (!Bit(flags, 2))
        return std::nullopt;
    const std::size_t offset = IndoorBikeOffset(flags, 2);
    if (d.size() < offset + 2)
        return std::nullopt;
    // Steps of half a turn per minute, cut to a whole number: 181 is 90.5 and gives 90.
    return static_cast<int>(U16(d, offset) * 0.5);
}

std::optional<int> BracBluetoothData::ParseIndoorBikeWattsData(const Packet& data) {
    if (!data || data->size() < 4)
        return std::nullopt;
    const Bytes& d = *data;
    const unsigned flags = d[0];
    if (!Bit(flags, 6))
        return std::nullopt;
    const std::size_t offset = IndoorBikeOffset(flags, 6);
    if (d.size() < offset + 2)
        return std::nullopt;
    return S16(d, offset);
}

std::optional<int> BracBluetoothData::ParseCSCCadenceData(const Packet& data,
                                                          RevolutionCounters& saved) {
    if (!data || data->size() < 5 || !Bit((*data)[0], 1))
        return std::nullopt;
    const Bytes& d = *data;
    const bool wheel = Bit(d[0], 0);
    const std::size_t offset = wheel ? 7 : 1;
    // The length must match exactly, so a packet with extra bytes gives no cadence and leaves the
    // saved counters alone.
    if (d.size() != (wheel ? 11u : 5u))
        return std::nullopt;
    const std::uint16_t revs = U16(d, offset);
    const std::uint16_t time = U16(d, offset + 2);
    std::optional<int> cadence;
    if (saved.crankRevs && saved.crankTime) {
        const Move revMove = MoveOf(revs, *saved.crankRevs, SmallBackStep);
        const Move timeMove = MoveOf(time, *saved.crankTime, 0);
        // A small step back while the clock moves on keeps the baseline. Any other packet goes on
        // to the saving lines at the end.
        if (revMove == Move::Jitter && timeMove == Move::Forward)
            return std::nullopt;
        const int timeDiff = Difference(time, *saved.crankTime);
        // A repeated packet has a timeDiff of 0, which would divide by zero; it gives no value,
        // and saving the same numbers again changes nothing.
        if (revMove == Move::Forward && timeMove == Move::Forward && timeDiff >= 1) {
            const double rpm = Difference(revs, *saved.crankRevs) / (timeDiff / 1024.0) * 60.0;
            if (rpm <= MaxCadenceRpm)
                cadence = ToInt(rpm);
        }
    }
    saved.crankRevs = revs;
    saved.crankTime = time;
    return cadence;
}

std::optional<double> BracBluetoothData::ParseCSCSpeedData(const Packet& data,
                                                           double wheelCircumference,
                                                           RevolutionCounters& saved) {
    // Only a minimum length is asked for, since crank data may follow the wheel data.
    if (!data || data->size() < 7 || !Bit((*data)[0], 0))
        return std::nullopt;
    const Bytes& d = *data;
    const std::uint32_t revs = U32(d, 1);
    const std::uint16_t time = U16(d, 5);
    std::optional<double> speed;
    if (saved.wheelRevs && saved.wheelTime) {
        const Move revMove = MoveOf(revs, *saved.wheelRevs, SmallBackStep);
        const Move timeMove = MoveOf(time, *saved.wheelTime, 0);
        if (revMove == Move::Jitter && timeMove == Move::Forward)
            return std::nullopt;
        const int timeDiff = Difference(time, *saved.wheelTime);
        if (revMove == Move::Forward && timeMove == Move::Forward && timeDiff >= 1) {
            // Turns times metres per turn over seconds gives m/s, and 3.6 makes it km/h. Ten turns
            // of 2.07 m in 2048 ticks are 20.7 m in 2 s, or 37.26 km/h.
            const double kmh =
                Difference(revs, *saved.wheelRevs) * wheelCircumference / (timeDiff / 1024.0) * 3.6;
            if (std::isfinite(kmh) && kmh >= 0.0 && kmh <= MaxSpeedKmh)
                speed = kmh;
        }
    }
    // Saved whether or not a speed came out, so after a restart or a speed above MaxSpeedKmh the
    // next packet is measured from here.
    saved.wheelRevs = revs;
    saved.wheelTime = time;
    return speed;
}

std::optional<SupportedResistanceRange> BracBluetoothData::ParseControllableSRR(
    const Packet& data) {
    if (!data || data->size() < 6)
        return std::nullopt;
    const Bytes& d = *data;
    SupportedResistanceRange range;
    // Both limits are taken as sent, with no test of their order; SetTargetResistanceLevel copes
    // with either.
    range.Min = S16(d, 0);
    range.Max = S16(d, 2);
    // The minimum increment is unsigned in the format.
    range.Step = U16(d, 4);
    return range;
}

std::optional<ControlPointResponse> BracBluetoothData::ParseControlPointResponse(
    const Packet& data) {
    if (!data || data->size() < 3 || (*data)[0] != BluetoothMeta::FITNESS_MACHINE_RESPONSE_CODE)
        return std::nullopt;
    return ControlPointResponse{(*data)[1], (*data)[2]};
}

std::array<std::uint8_t, 3> BracBluetoothData::SetTargetResistanceLevel(
    double level, const SupportedResistanceRange& range) {
    // NaN would pass through std::clamp unchanged and reach the integer cast, so a level that is
    // not finite falls back to Min.
    double clamped = std::isfinite(level) ? level : range.Min;
    // std::clamp requires a lower bound that is not above the upper one, hence the sorting of Min
    // and Max.
    clamped = std::clamp(clamped, static_cast<double>(std::min(range.Min, range.Max)),
                         static_cast<double>(std::max(range.Min, range.Max)));
    clamped = std::clamp(std::nearbyint(clamped),
                         static_cast<double>(std::numeric_limits<std::int16_t>::min()),
                         static_cast<double>(std::numeric_limits<std::int16_t>::max()));
    // The unsigned type lets mask and shift cut out the bytes of negative levels too: -10 becomes
    // 0xFFF6 and is sent as 0xF6 0xFF, 300 as 0x2C 0x01.
    const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped));
    return {BluetoothMeta::FITNESS_MACHINE_SET_TARGET_RESISTANCE,
            static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

// A fragment with flags 0x45 holding cadence 180 and power 200, then one with flags 0x00 holding
// speed 2500, give flags 0x44 followed by 2500, 180 and 200. No fragments at all give the bytes 1
// and 0, in which the parsers find no value.
std::vector<std::uint8_t> BracBluetoothData::MergeIndoorBikeData(
    std::span<const std::vector<std::uint8_t>> fragments) {
    constexpr int Fields = static_cast<int>(IndoorBikeFieldSizes.size());
    std::array<std::optional<std::span<const std::uint8_t>>, Fields> fields;
    for (const std::vector<std::uint8_t>& fragment : fragments) {
        if (fragment.size() < 2)
            continue;
        const unsigned flags = U16(fragment, 0);
        std::size_t offset = 2;
        for (int bit = 0; bit < Fields; ++bit) {
            const bool present = bit == 0 ? !Bit(flags, 0) : Bit(flags, bit);
            if (!present)
                continue;
            const std::size_t size = IndoorBikeFieldSizes[static_cast<std::size_t>(bit)];
            // After a field cut short no later offset holds, so the rest of this fragment is
            // dropped; the fields already taken stay.
            if (offset + size > fragment.size())
                break;
            fields[static_cast<std::size_t>(bit)] =
                std::span<const std::uint8_t>(fragment).subspan(offset, size);
            offset += size;
        }
    }
    // Bit 0 stays set when no fragment brought a speed, or the parsers would read the next field
    // as one.
    unsigned flags = fields[0] ? 0u : 1u;
    std::vector<std::uint8_t> merged{0, 0};
    for (int bit = 0; bit < Fields; ++bit) {
        const auto& field = fields[static_cast<std::size_t>(bit)];
        if (!field)
            continue;
        if (bit > 0)
            flags |= 1u << bit;
        merged.insert(merged.end(), field->begin(), field->end());
    }
    merged[0] = static_cast<std::uint8_t>(flags & 0xFF);
    merged[1] = static_cast<std::uint8_t>(flags >> 8);
    return merged;
}

namespace {

// The length the flags of a packet announce, or none when the packet is too short to hold
// its flags.
std::optional<std::size_t> AnnouncedLength(const std::string& uuid,
                                           std::span<const std::uint8_t> d) {
    using M = BluetoothMeta;
    if (uuid == M::CHARACTERISTIC_HEART_RATE_MEASUREMENT) {
        if (d.empty())
            return std::nullopt;
        // An odd remainder of RR bytes makes the length one more than the packet has, so
        // CheckPacket rejects it: flags 0x10 with 5 bytes announce 6.
        std::size_t length = 1 + (Bit(d[0], 0) ? 2 : 1) + (Bit(d[0], 3) ? 2 : 0);
        // RR intervals fill the rest in 16-bit steps.
        if (Bit(d[0], 4) && d.size() > length && (d.size() - length) % 2 != 0)
            length = d.size() + 1;
        return length;
    }
    if (uuid == M::CHARACTERISTIC_POWER_MEASUREMENT) {
        if (d.size() < 2)
            return std::nullopt;
        const unsigned flags = static_cast<unsigned>(d[0] | (d[1] << 8));
        // Pairs of flag bit and field size in bytes. Bits left out, such as 1 and 3, add nothing.
        // Flags 0x30 announce 4 + 6 + 4 = 14.
        static constexpr std::array<std::pair<int, std::size_t>, 10> fields{
            {{0, 1}, {2, 2}, {4, 6}, {5, 4}, {6, 4}, {7, 4}, {8, 3}, {9, 2}, {10, 2}, {11, 2}}};
        std::size_t length = 4;
        for (const auto& [bit, size] : fields)
            length += Bit(flags, bit) ? size : 0;
        return length;
    }
    if (uuid == M::CHARACTERISTIC_INDOOR_BIKE_DATA) {
        if (d.size() < 2)
            return std::nullopt;
        // Bit 13 lies past the last field, so the offset asked for is the length of the whole
        // packet.
        return IndoorBikeOffset(static_cast<unsigned>(d[0] | (d[1] << 8)), 13);
    }
    if (uuid == M::CHARACTERISTIC_CYCLING_SPEED_CADENCE) {
        if (d.empty())
            return std::nullopt;
        return 1 + (Bit(d[0], 0) ? 6 : 0) + (Bit(d[0], 1) ? 4 : 0);
    }
    if (uuid == M::CHARACTERISTIC_SUPPORTED_RESISTANCE_LEVEL_RANGE)
        return 6;
    if (uuid == M::CHARACTERISTIC_FITNESS_MACHINE_CONTROL_POINT)
        return 3;
    // No packet is shorter than 0, so one of an unknown characteristic passes, even when empty.
    return 0;
}

}  // namespace

std::string BracBluetoothData::CheckPacket(std::string_view characteristicUuid,
                                           std::span<const std::uint8_t> packet) {
    const std::string uuid = BluetoothMeta::Upper(characteristicUuid);
    const std::optional<std::size_t> announced = AnnouncedLength(uuid, packet);
    if (!announced)
        return fmt::format("{} bytes hold no flags", packet.size());
    // Only a packet that is too short fails; bytes beyond the announced length pass.
    if (packet.size() < *announced)
        return fmt::format("{} bytes where its flags announce {}", packet.size(), *announced);
    return {};
}

}  // namespace Kelm::Bluetooth
