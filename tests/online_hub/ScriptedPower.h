#pragma once

#include <functional>
#include <string>

#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/World/GameServerClientUtility.h"

// The hub's sending with the trainer's power replaced by a fixed one: a scripted rider.
struct ScriptedPower : OnlineRideSender {
    GameServerClientUtility& hub;
    int power;
    ScriptedPower(GameServerClientUtility& hub, int power) : hub(hub), power(power) {}
    bool GameClientConnected() const override { return hub.GameClientConnected(); }
    void SendMetricReading(const Kelm::RemoteMetricsReading& reading) override {
        Kelm::RemoteMetricsReading scripted = reading;
        scripted.Power = power;
        scripted.Cadence = 90;
        hub.SendMetricReading(scripted);
    }
    void SendJoinSpline(const std::string& checksum, float tf, bool fwd) override {
        hub.SendJoinSpline(checksum, tf, fwd);
    }
    void SendJoinSplineQueue(const std::string& checksum, float tf, bool fwd) override {
        hub.SendJoinSplineQueue(checksum, tf, fwd);
    }
    void SendSplineData(const std::string& json, const std::string& checksum,
                        std::function<void()> onMatched) override {
        hub.SendSplineData(json, checksum, std::move(onMatched));
    }
    void SendRequestSpline(const std::string& checksum) override {
        hub.SendRequestSpline(checksum);
    }
};
