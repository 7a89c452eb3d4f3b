#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

// A private D-Bus bus with the stand-in BlueZ of tests/peers on it: both are child
// processes of the test, started on a temporary address and stopped when this goes away.
class FakeBlueZ {
public:
    struct Options {
        bool refuseControl = false;
        // Seconds the trainer takes to answer a connect.
        double connectDelay = 0.0;
        // The control point takes writes and never answers them.
        bool silentControl = false;
        // Indoor Bike Data comes in two notifications per record.
        bool splitBikeData = false;
    };

    explicit FakeBlueZ(Options options);
    FakeBlueZ() : FakeBlueZ(Options{}) {}
    ~FakeBlueZ();
    FakeBlueZ(const FakeBlueZ&) = delete;
    FakeBlueZ& operator=(const FakeBlueZ&) = delete;

    // Empty while the peer is up; else why it is not.
    const std::string& Failure() const { return failure; }
    const std::string& Address() const { return address; }
    // The peer's journal of calls, one per line, in order.
    std::vector<std::string> Journal() const;
    // The child processes: the bus daemon and the stand-in BlueZ.
    pid_t BusProcess() const { return bus; }
    pid_t PeerProcess() const { return peer; }
    const std::filesystem::path& Folder() const { return folder.Path(); }

private:
    pid_t Spawn(const std::vector<std::string>& arguments);
    static void Stop(pid_t& child);

    TempDir folder{"tavrin-bluez"};
    std::string address;
    std::string failure;
    pid_t bus = -1;
    pid_t peer = -1;
};
