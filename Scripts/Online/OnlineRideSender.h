#pragma once

#include <functional>
#include <string>

namespace Kelm {
struct RemoteMetricsReading;
}

// What the riders of an online ride send the game server: the own rider's trainer readings,
// its junction turns and new route splines, and requests for splines this client lacks. The
// game-server hub implements it and registers itself while it lives; without one nothing is
// sent (each sender logs what it dropped).
class OnlineRideSender {
public:
    virtual ~OnlineRideSender() = default;

    // The game connection is up.
    virtual bool GameClientConnected() const = 0;
    // One set of trainer values, by UDP.
    virtual void SendMetricReading(const Kelm::RemoteMetricsReading& reading) = 0;
    // The rider goes onto the spline of that checksum at `tf`.
    virtual void SendJoinSpline(const std::string& checksum, float tf, bool fwd) = 0;
    // Where the rider goes once the junction spline ends.
    virtual void SendJoinSplineQueue(const std::string& checksum, float tf, bool fwd) = 0;
    // Publishes a spline record (its JSON text and the MD5 checksum of that text); calls
    // `onMatched` once the server holds it. Exchanges run one at a time, in the order asked.
    virtual void SendSplineData(const std::string& json, const std::string& checksum,
                                std::function<void()> onMatched) = 0;
    virtual void SendRequestSpline(const std::string& checksum) = 0;

    // The registered sender, or null.
    static OnlineRideSender* Current() { return current; }
    static void Register(OnlineRideSender* sender) { current = sender; }
    static void Unregister(OnlineRideSender* sender) {
        if (current == sender)
            current = nullptr;
    }

private:
    static inline OnlineRideSender* current = nullptr;
};
