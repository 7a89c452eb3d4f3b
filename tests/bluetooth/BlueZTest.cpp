#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothData.h"
#include "Scripts/Core/MainThreadDispatcher.h"
#include "Scripts/Core/Vendor.h"
#include "bluetooth/FakeBlueZ.h"
#include "engine/Bluetooth/BlueZPlugin.h"
#include "engine/Engine.h"

using Kelm::Bluetooth::BluetoothMeta;
using Kelm::Bluetooth::Device;
using Kelm::Bluetooth::ServiceType;

namespace {

const std::string TrainerId = "AA:BB:CC:DD:EE:01";

// The Bluetooth component on the BlueZ back end, talking to the stand-in BlueZ on its
// private bus. Reports come from the plug-in's thread, so the frames wait on real time, always
// within a bound.
class BlueZLink : public ::testing::Test {
protected:
    // Returns once Bluetooth reads as enabled, so a test can scan straight away. The options
    // choose how the trainer behaves, for example refuseControl or connectDelay.
    void Start(FakeBlueZ::Options options = {}) {
        peer = std::make_unique<FakeBlueZ>(options);
        ASSERT_EQ(peer->Failure(), "");
        MainThreadDispatcher::Bootstrap();
        auto object = runtime.CreateObject("Bluetooth");
        // The object stays inactive until pluginFactory is set, so the component does not start
        // before it knows which bus to use.
        object->SetActive(false);
        auto added = object->AddComponent<BracBluetoothComponent>();
        const std::string address = peer->Address();
        added->pluginFactory = [address] { return std::make_unique<Engine::BlueZPlugin>(address); };
        object->SetActive(true);
        component = added.Get();
        ASSERT_TRUE(Until([&] { return Vendor::Bluetooth->Enabled; }));
    }
    void TearDown() override {
        // Null when Start stopped at a failed assertion before it stored the component; there is
        // nothing to shut down then.
        if (component != nullptr)
            component->Deinitialize();  // leaves the D-Bus thread before the peer goes
        peer.reset();
    }
    // Steps frames by the real time that passed, so the component's real-time limits (the
    // 30 s connection time-out) mean what they say on a loaded machine too.
    bool Until(const std::function<bool()>& condition) {
        using Clock = std::chrono::steady_clock;
        // Twice the 30 s connection time-out, so the component's own failure can show before this
        // wait gives up.
        const auto until = Clock::now() + std::chrono::seconds(60);
        auto last = Clock::now();
        while (!condition()) {
            // Tests once more at the deadline, so a result that arrived since the loop's test
            // still counts.
            if (Clock::now() > until)
                return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto now = Clock::now();
            runtime.Step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        return true;
    }
    // Returns null when the trainer is not listed in time, when no answer comes or when the
    // connection fails. It can be called again after a disconnect: if the trainer is still listed,
    // the first wait ends without stepping a frame.
    std::shared_ptr<Device> ConnectTrainer() {
        component->Scan(ServiceType::Power);
        if (!Until([&] { return Vendor::Bluetooth->Devices.GetDevice(TrainerId) != nullptr; }))
            return nullptr;
        std::shared_ptr<Device> trainer = Vendor::Bluetooth->Devices.GetDevice(TrainerId);
        // Empty until the callback has run, which keeps "no answer yet" apart from "failed".
        std::optional<bool> outcome;
        component->ConnectToDevice(trainer, [&](bool success) { outcome = success; });
        if (!Until([&] { return outcome.has_value(); }) || !*outcome)
            return nullptr;
        return trainer;
    }
    // The journal lines that start with the text.
    std::vector<std::string> Calls(const std::string& start) const {
        std::vector<std::string> found;
        for (const std::string& line : peer->Journal()) {
            // A search that may match only at position 0 is a prefix test, so a short text also
            // finds longer lines that begin with it.
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        }
        return found;
    }

    std::unique_ptr<FakeBlueZ> peer;
    Engine::Runtime runtime;
    BracBluetoothComponent* component = nullptr;
};

}  // namespace

TEST_F(BlueZLink, ScanConnectSubscribeAndDecodeTheRecordedNotifications) {
    Start();
    std::shared_ptr<Device> trainer = ConnectTrainer();
    ASSERT_TRUE(trainer);
    EXPECT_EQ(trainer->name, "Fake Trainer");
    EXPECT_EQ(trainer->rssi, -48);
    // One scan for power asks for two services, cycling power (1818) and fitness machine (1826),
    // as a trainer can report power through either.
    EXPECT_EQ(Calls("SetDiscoveryFilter"),
              std::vector<std::string>{"SetDiscoveryFilter 00001818-0000-1000-8000-00805f9b34fb,"
                                       "00001826-0000-1000-8000-00805f9b34fb"});
    for (ServiceType role : {ServiceType::Power, ServiceType::Speed, ServiceType::Heartrate,
                             ServiceType::Controllable})
        Vendor::Bluetooth->SetConnectedDevice(role, trainer);
    // The values can come in different notifications, so this waits for a frame that has them
    // together.
    ASSERT_TRUE(Until([&] {
        return component->Readings.Power == 200 && component->Readings.Heartrate == 142 &&
               component->Readings.Speed >= 25.0;
    }));
    EXPECT_EQ(component->ResistanceRange.Min, -100);
    EXPECT_EQ(component->ResistanceRange.Max, 2000);
    EXPECT_EQ(component->ResistanceRange.Step, 5);
    // The resistance range (2ad6) is read once, although the device was given four roles.
    EXPECT_EQ(Calls("ReadValue"), std::vector<std::string>{"ReadValue 2ad6"});
    // Indoor bike data (2ad2), cycling power (2a63) and heart rate (2a37) are looked up one by
    // one, so their order is free and further subscriptions are allowed.
    const std::vector<std::string> notified = Calls("StartNotify");
    for (const char* expected : {"StartNotify 2ad2", "StartNotify 2a63", "StartNotify 2a37"})
        EXPECT_NE(std::find(notified.begin(), notified.end(), expected), notified.end())
            << expected;
    component->Manager()->StopScan();
    EXPECT_TRUE(Until([&] { return !Calls("StopDiscovery").empty(); }));
}

TEST_F(BlueZLink, TheControlPointIsTakenOverAsTheStandardAsks) {
    Start();
    std::shared_ptr<Device> trainer = ConnectTrainer();
    ASSERT_TRUE(trainer);
    Vendor::Bluetooth->SetConnectedDevice(ServiceType::Controllable, trainer);
    // Levels are clamped to this range, so it has to be known before the first command.
    ASSERT_TRUE(Until([&] { return component->ResistanceRange.Max == 2000; }));
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    // Two writes alone do not show that the command was answered. The response must be the one to
    // op code 0x04, the resistance command, and not the earlier one to Request Control (0x00).
    ASSERT_TRUE(Until([&] {
        return Calls("WriteValue").size() == 2 && component->ControlResponse &&
               component->ControlResponse->requestOpCode == 0x04;
    }));
    EXPECT_FALSE(component->ControlRefused());
    // Indications first, then Request Control, then the command once control was granted.
    std::vector<std::string> control;
    // Keeps subscriptions and writes in one list in order of arrival, which separate calls of
    // Calls would lose.
    for (const std::string& line : peer->Journal()) {
        if (line.find("2ad9") != std::string::npos)
            control.push_back(line);
    }
    // 750 is 0x02EE and goes out low byte first after the op code: 04 ee 02.
    EXPECT_EQ(control, (std::vector<std::string>{"StartNotify 2ad9", "WriteValue 2ad9 00",
                                                 "WriteValue 2ad9 04ee02"}));
    // A level below the range is clamped to its minimum before it is sent.
    ASSERT_TRUE(component->WriteResistanceLevel(-5000));
    // One more write, not two: control is still held, so no second Request Control is sent. -5000
    // becomes -100, which is 0xFF9C and goes out as 9c ff.
    ASSERT_TRUE(Until([&] { return Calls("WriteValue").size() == 3; }));
    EXPECT_EQ(Calls("WriteValue").back(), "WriteValue 2ad9 049cff");
}

TEST_F(BlueZLink, ATrainerThatRefusesControlIsReported) {
    Start({.refuseControl = true});
    std::shared_ptr<Device> trainer = ConnectTrainer();
    ASSERT_TRUE(trainer);
    Vendor::Bluetooth->SetConnectedDevice(ServiceType::Controllable, trainer);
    ASSERT_TRUE(Until([&] { return component->ResistanceRange.Max == 2000; }));
    // True means that the command was taken on, not that the trainer obeyed; the refusal comes
    // later.
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    ASSERT_TRUE(Until([&] { return component->ControlRefused(); }));
    // The request for control is the sole write, so the level of 750 was held back.
    EXPECT_EQ(Calls("WriteValue"), std::vector<std::string>{"WriteValue 2ad9 00"});
}

TEST_F(BlueZLink, ATrainerThatNeverAnswersIsAskedABoundedNumberOfTimesAndThePlayerTold) {
    Start({.silentControl = true});
    std::shared_ptr<Device> trainer = ConnectTrainer();
    ASSERT_TRUE(trainer);
    Vendor::Bluetooth->SetConnectedDevice(ServiceType::Controllable, trainer);
    ASSERT_TRUE(Until([&] { return component->ResistanceRange.Max == 2000; }));
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    ASSERT_TRUE(Until([&] { return component->TrainerUnresponsive; }));
    // Three requests for control and no level command: without an answer the component stops
    // asking and raises the flag.
    EXPECT_EQ(Calls("WriteValue"), std::vector<std::string>(3, "WriteValue 2ad9 00"));
}

TEST_F(BlueZLink, ARecordSplitOverTwoNotificationsIsDecodedWhole) {
    Start({.splitBikeData = true});
    std::shared_ptr<Device> trainer = ConnectTrainer();
    ASSERT_TRUE(trainer);
    for (ServiceType role : {ServiceType::Power, ServiceType::Speed, ServiceType::Cadence})
        Vendor::Bluetooth->SetConnectedDevice(role, trainer);
    ASSERT_TRUE(Until([&] {
        return component->Readings.Power == 200 && component->Readings.Cadence == 90 &&
               component->Readings.Speed == 25.0;
    }));
    // Every frame from here on has the whole record, whichever fragment came last.
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::seconds(1);
    int frames = 0;
    // Until would accept a single good frame, while this loop demands that the values hold in each
    // one. A sleep of at least 5 ms per round gives at most 200 frames in the second.
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        runtime.Step(0.005f);
        ++frames;
        ASSERT_TRUE(component->SpeedReadingAvailable && component->PowerReadingAvailable &&
                    component->CadenceReadingAvailable)
            << "frame " << frames;
        ASSERT_EQ(component->Readings.Power, 200);
        ASSERT_EQ(component->Readings.Cadence, 90);
        ASSERT_EQ(component->Readings.Speed, 25.0);
    }
}

TEST_F(BlueZLink, DisconnectAndReconnect) {
    Start();
    std::shared_ptr<Device> trainer = ConnectTrainer();
    ASSERT_TRUE(trainer);
    Vendor::Bluetooth->SetConnectedDevice(ServiceType::Heartrate, trainer);
    ASSERT_TRUE(Until([&] { return component->Readings.Heartrate == 142; }));
    Vendor::Bluetooth->DisconnectDevice(TrainerId);
    // The disconnect is finished when its report has come back; connecting again before that would
    // race with it.
    ASSERT_TRUE(Until([&] { return !trainer->Connected; }));
    // The role goes with the link, which is why it is given again after the reconnect.
    EXPECT_FALSE(Vendor::Bluetooth->IsDeviceConnected(ServiceType::Heartrate));
    // Compares pointers: the reconnect has to reuse the same Device object, so that holders of the
    // old pointer see the new link.
    ASSERT_EQ(ConnectTrainer(), trainer);
    Vendor::Bluetooth->SetConnectedDevice(ServiceType::Heartrate, trainer);
    ASSERT_TRUE(Until([&] {
        return trainer
            ->GetData(BluetoothMeta::SERVICE_HEART_RATE,
                      BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT)
            .has_value();
    }));
    EXPECT_EQ(Calls("Connect").size(), 2u);
}

TEST_F(BlueZLink, ASubscriptionAskedForBeforeDiscoveryIsSentOnceItIsKnown) {
    Start();
    component->Scan(ServiceType::Heartrate);
    ASSERT_TRUE(Until([&] { return Vendor::Bluetooth->Devices.GetDevice(TrainerId) != nullptr; }));
    Vendor::Bluetooth->ConnectToDevice(TrainerId);
    // No frame is stepped between the two requests, so the subscription is made before the test
    // has waited for the connection.
    Vendor::Bluetooth->SubscribeToCharacteristic(
        TrainerId, BluetoothMeta::SERVICE_HEART_RATE,
        BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT, true);
    std::shared_ptr<Device> trainer = Vendor::Bluetooth->Devices.GetDevice(TrainerId);
    ASSERT_TRUE(Until([&] {
        return trainer
            ->GetData(BluetoothMeta::SERVICE_HEART_RATE,
                      BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT)
            .has_value();
    }));
    // The early request is kept and sent once, not repeated until it succeeds.
    EXPECT_EQ(Calls("StartNotify"), std::vector<std::string>{"StartNotify 2a37"});
}

TEST_F(BlueZLink, ALinkThatTakesSecondsToComeUpStillConnects) {
    // 3 s is well below the connection limit of 30 s, so a failure here would mean that the
    // component gave up too early.
    Start({.connectDelay = 3.0});
    EXPECT_TRUE(ConnectTrainer());
}

TEST_F(BlueZLink, AnUnknownDeviceFailsToConnect) {
    Start();
    bool failed = false;
    // Registered before the request, so the failure cannot be missed. The flag becomes true just
    // for a report that names the id asked for.
    Vendor::Bluetooth->OnFailConnectToDevice.push_back(
        [&](const std::string& id) { failed = id == "00:00:00:00:00:00"; });
    Vendor::Bluetooth->ConnectToDevice("00:00:00:00:00:00");
    EXPECT_TRUE(Until([&] { return failed; }));
}

namespace {

// Whether the process is gone (or a zombie nobody has reaped yet).
bool Gone(pid_t process) {
    // Signal 0 delivers nothing and merely tests whether the process can be signalled. A zombie
    // still passes, so its state is read from /proc below.
    if (kill(process, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    // The line begins with the id, the name and a state letter. If the process vanishes before the
    // read, the state stays empty and the answer is false; a later poll then finds it gone.
    stat >> pid >> name >> state;
    return state == "Z" || state == "X";
}

}  // namespace

// A forked child plays the dying test and sends its process ids and folder through a pipe. The
// parent then watches whether those processes end by themselves.
TEST(BlueZ, ATestThatDiesLeavesNoBusOrPeerBehind) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // The dying test: starts the peer, tells its processes and ends without cleaning up.
        close(pipeEnds[0]);
        // The destructor of this object does not run, because _exit ends the process without
        // unwinding.
        FakeBlueZ peer;
        const pid_t children[2] = {peer.BusProcess(), peer.PeerProcess()};
        const std::string folder = peer.Folder().string();
        const bool up = peer.Failure().empty();
        // The ids go first as a block of fixed size, then the folder without a length, so the
        // reader takes what follows the ids as the path. Exit code 2 is a failed write, 1 a peer
        // that did not start.
        if (write(pipeEnds[1], children, sizeof children) != sizeof children ||
            write(pipeEnds[1], folder.c_str(), folder.size()) !=
                static_cast<ssize_t>(folder.size()))
            _exit(2);
        _exit(up ? 0 : 1);
    }
    // While the parent holds its own write end, the reads below cannot see the end of the pipe if
    // the child dies before writing.
    close(pipeEnds[1]);
    pid_t children[2] = {-1, -1};
    ASSERT_EQ(read(pipeEnds[0], children, sizeof children), static_cast<ssize_t>(sizeof children));
    std::string folder(4096, '\0');
    const ssize_t length = read(pipeEnds[0], folder.data(), folder.size());
    close(pipeEnds[0]);
    // A failed read (-1) or an ended pipe (0) gives an empty name, which the clean-up at the end
    // skips.
    folder.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((!Gone(children[0]) || !Gone(children[1])) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Gone(children[0])) << "the bus daemon outlived its test";
    EXPECT_TRUE(Gone(children[1])) << "the stand-in BlueZ outlived its test";
    // A failed run should not leave processes behind either. The test for a positive id matters,
    // because kill takes 0 and negative ids as groups of processes.
    for (pid_t child : children) {
        if (child > 0 && !Gone(child))
            kill(child, SIGKILL);
    }
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

// Holds the first discovery report open while the main thread asks for a ping. The ping's report
// has to wait until the first one has returned.
TEST(BlueZ, ReportsComeOneAtATimeAndInOrderWhateverThreadAsks) {
    FakeBlueZ peer;
    ASSERT_EQ(peer.Failure(), "");
    Engine::BlueZPlugin plugin(peer.Address());
    std::mutex mutex;
    std::condition_variable changed;
    // The mutex guards these flags, since the callbacks write them while the main thread waits on
    // them.
    bool enabled = false, inDiscovery = false, released = false, pinged = false, overlapped = false;
    bool onCaller = false;
    int discoveries = 0;
    const std::thread::id caller = std::this_thread::get_id();
    Engine::BluetoothCallbacks callbacks;
    callbacks.OnDiscoverDevice = [&](const std::string&, const std::string&,
                                     const std::vector<std::string>&, double) {
        std::unique_lock lock(mutex);
        if (++discoveries > 1)
            return;
        // A report run inside the caller's own request would wait here for that caller.
        if (std::this_thread::get_id() == caller) {
            onCaller = true;
            changed.notify_all();
            return;
        }
        // Holds the first report until the main thread has asked for something.
        inDiscovery = true;
        changed.notify_all();
        // Waiting gives up the mutex, so another report could get in and find inDiscovery still
        // set, which is what OnPing looks for. The limit frees the thread even if no release
        // comes.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        inDiscovery = false;
    };
    callbacks.OnPing = [&](const std::string&) {
        std::lock_guard lock(mutex);
        overlapped = overlapped || inDiscovery;
        pinged = true;
        changed.notify_all();
    };
    callbacks.OnBluetoothStatusUpdate = [&](bool on) {
        std::lock_guard lock(mutex);
        enabled = on;
        changed.notify_all();
    };
    // The callbacks go in before Initialize, so the first status report has somewhere to go.
    plugin.SetDelegates(callbacks);
    plugin.Initialize();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return enabled; }));
    }
    plugin.ScanForDevicesByService({BluetoothMeta::SERVICE_FITNESS_MACHINE});
    {
        std::unique_lock lock(mutex);
        // Either outcome ends the wait, so a report on the wrong thread fails at the next line and
        // not after 60 s.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60),
                                     [&] { return inDiscovery || onCaller; }));
        ASSERT_FALSE(onCaller) << "a report ran on the thread of the request";
    }
    // Called without the mutex and with the discovery report still held. If the plug-in answered
    // inside this call, OnPing would take the mutex, find inDiscovery set and record the overlap.
    plugin.PingMe();
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::unique_lock lock(mutex);
    // The ping must still arrive after the hold: it is delayed, not dropped.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return pinged; }));
    EXPECT_FALSE(overlapped) << "a report ran while another was still running";
    // A report still under way may need the mutex to finish, so it is released before the
    // shut-down.
    lock.unlock();
    plugin.Deinitialize();
}

TEST(BlueZ, WithoutABusBluetoothIsReportedOff) {
    TempDir folder;
    // The path lies in a test folder where no socket was made, so there is no bus to connect to.
    Engine::BlueZPlugin plugin("unix:path=" + (folder / "none").string());
    // Empty stands for "no report came", which must not pass for "reported off".
    std::optional<bool> enabled;
    Engine::BluetoothCallbacks callbacks;
    callbacks.OnBluetoothStatusUpdate = [&](bool on) { enabled = on; };
    plugin.SetDelegates(callbacks);
    Engine::LogCapture log;
    plugin.Initialize();
    // No wait comes before this check, so the report has to be made before Initialize returns.
    EXPECT_EQ(enabled, std::optional<bool>(false));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Bluetooth (BlueZ) is not available"), 1);
}
