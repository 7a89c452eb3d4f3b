/*
 * Tests the Bluetooth link from scan to reading and from resistance level to control point write.
 * One group runs simulated trainers through the mux and lets the stepped clock carry discovery,
 * connection and answers. The other hands reports straight to the component's Handle methods, so
 * that exact packets can be checked byte by byte; a frame is stepped before the readings are
 * compared. The last test works on the mux alone and destroys it while a back end is still
 * reporting.
 */
#include <gtest/gtest.h>

#include "Scripts/BracBluetooth/CyclingPowerCalculator.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "bluetooth/LinkFixture.h"

using Kelm::Bluetooth::Device;
using Bytes = std::vector<std::uint8_t>;

namespace {

Engine::SimulatedBluetoothPlugin::Options Trainer(std::string id, double connectDelay = 0.2) {
    Engine::SimulatedBluetoothPlugin::Options options;
    options.deviceId = std::move(id);
    // Reads options.deviceId because id has been moved from. "QUICK" gives "Trainer QUICK", the
    // name the log check in the time-out test looks for.
    options.name = "Trainer " + options.deviceId;
    options.connectDelay = connectDelay;
    return options;
}

}  // namespace

TEST_F(LinkFixture, BeforeAnyPairingEverySlotIsEmpty) {
    Make();
    for (ServiceType type : {ServiceType::None, ServiceType::Power, ServiceType::Controllable,
                             ServiceType::Heartrate, ServiceType::Speed, ServiceType::Cadence}) {
        EXPECT_EQ(Manager().GetConnectedDevice(type), nullptr);
        EXPECT_FALSE(Manager().IsDeviceConnected(type));
    }
    EXPECT_TRUE(Manager().Enabled);  // the simulated back end reports Bluetooth on
    EXPECT_TRUE(Manager().RequestPermissions());
    EXPECT_EQ(Vendor::Bluetooth, &Manager());
}

TEST_F(LinkFixture, AnEmptyIdIsNeverSent) {
    Make();
    Engine::LogCapture log;
    Manager().ConnectToDevice("");
    Manager().DisconnectDevice("");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Invalid connect to device ID: "), 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Invalid disconnect from device ID: "), 1);
}

TEST_F(LinkFixture, ScanningFindsTheTrainerForEveryRoleItCanFill) {
    Make();
    // The scan asks for heart rate alone, yet the trainer must be listed under all five roles
    // below, since it offers the services for each of them.
    component->Scan(ServiceType::Heartrate);
    EXPECT_EQ(Manager().ScanningForService, ServiceType::Heartrate);
    Seconds(1.1);
    std::shared_ptr<Device> trainer = Manager().Devices.GetDevice("SIM-TRAINER-1");
    ASSERT_TRUE(trainer);
    EXPECT_EQ(trainer->name, "Simulated Trainer");
    EXPECT_EQ(trainer->rssi, -55);
    for (ServiceType type : {ServiceType::Power, ServiceType::Speed, ServiceType::Cadence,
                             ServiceType::Controllable, ServiceType::Heartrate})
        EXPECT_EQ(component->GetDevicesFor(type).GetDevices().size(), 1u);
    EXPECT_TRUE(component->GetDevicesFor(ServiceType::None).GetDevices().empty());
}

TEST_F(LinkFixture, APairedTrainerFeedsEveryReading) {
    Make();
    std::shared_ptr<Device> trainer = Pair(ServiceType::Power);
    ASSERT_TRUE(trainer);
    for (ServiceType role : {ServiceType::Speed, ServiceType::Cadence, ServiceType::Heartrate,
                             ServiceType::Controllable})
        ASSERT_EQ(Pair(role), trainer);  // already connected: assigned at once
    Seconds(2.0);
    const Engine::SimulatedTrainer& sim = sims[0]->Trainer();
    // The readings come from notifications while the simulated rider keeps changing, so they are
    // compared with the trainer's present state within a tolerance.
    EXPECT_NEAR(component->Readings.Power, sim.PowerWatts(), 15);
    EXPECT_NEAR(component->Readings.Speed, sim.SpeedKmh(), 1.0);
    EXPECT_NEAR(component->Readings.Cadence, sim.CadenceRpm(), 3);
    EXPECT_NEAR(component->Readings.Heartrate, sim.HeartRateBpm(), 3);
    // Two values near zero would also pass the comparison above; more than 100 W shows that the
    // trainer is really being ridden.
    EXPECT_GT(component->Readings.Power, 100);
    EXPECT_TRUE(component->PowerReadingAvailable);
    // The range was read once the trainer's characteristics were known.
    EXPECT_EQ(component->ResistanceRange.Min, 0);
    EXPECT_EQ(component->ResistanceRange.Max, 1000);
    EXPECT_EQ(component->ResistanceRange.Step, 10);
}

TEST_F(LinkFixture, OneDisconnectEmptiesEverySlotOfTheDevice) {
    Make();
    std::shared_ptr<Device> trainer = Pair(ServiceType::Power);
    ASSERT_TRUE(trainer);
    // The second role is assigned on the manager without another connect, so one connection now
    // fills two slots. The disconnect names the device, not a role, and has to clear both along
    // with the subscriptions.
    Manager().SetConnectedDevice(ServiceType::Controllable, trainer);
    Manager().DisconnectDevice(trainer->id);
    Seconds(0.1);
    EXPECT_FALSE(Manager().IsDeviceConnected(ServiceType::Power));
    EXPECT_FALSE(Manager().IsDeviceConnected(ServiceType::Controllable));
    EXPECT_FALSE(trainer->Connected);
    EXPECT_TRUE(trainer->GetCharacteristicsSubscribed().empty());
}

TEST_F(LinkFixture, ARoleGivenLongAfterDiscoveryStillSubscribes) {
    Make();
    component->Scan(ServiceType::Power);
    Seconds(1.1);
    std::shared_ptr<Device> trainer = Manager().Devices.GetDevice("SIM-TRAINER-1");
    ASSERT_TRUE(trainer);
    // Connects without a callback and without giving the device a role. The role follows five
    // seconds later, when no discovery report is left to trigger the subscription, so assigning
    // the role has to start it.
    component->ConnectToDevice(trainer, {});
    Seconds(5.0);  // discovery reported long ago
    Manager().SetConnectedDevice(ServiceType::Heartrate, trainer);
    Seconds(1.5);
    // An empty queue means that no subscription is still waiting; the heart rate below shows that
    // data really arrives.
    EXPECT_TRUE(trainer->subscribeQueue.empty());
    EXPECT_GT(component->Readings.Heartrate, 0);
}

TEST_F(LinkFixture, ResistanceCommandsTakeControlFirst) {
    Make();
    ASSERT_TRUE(Pair(ServiceType::Controllable));
    // Pairing alone brings no control point answer; the response stays unset until a command has
    // made the component ask for control.
    EXPECT_FALSE(component->ControlResponse);
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    Seconds(0.1);
    // Op code 0x00 requests control and 0x04 sets the resistance level, low byte first: 750 is
    // 0x02EE, sent as EE 02. The level has to come second, as the trainer takes it from a
    // controller it has accepted.
    EXPECT_EQ(sims[0]->ControlPointWrites(), (std::vector<Bytes>{{0x00}, {0x04, 0xEE, 0x02}}));
    EXPECT_EQ(sims[0]->Trainer().Level(), 750);
    ASSERT_TRUE(component->ControlResponse);
    EXPECT_FALSE(component->ControlRefused());
    // Out of range: clamped before it is sent; control is not asked for again.
    ASSERT_TRUE(component->WriteResistanceLevel(-50));
    Seconds(0.1);
    // -50 is clamped to 0, so both level bytes are zero. The count of three below shows that no
    // second 0x00 went out between the two levels.
    EXPECT_EQ(sims[0]->ControlPointWrites().back(), (Bytes{0x04, 0x00, 0x00}));
    EXPECT_EQ(sims[0]->ControlPointWrites().size(), 3u);
    EXPECT_EQ(sims[0]->Trainer().Level(), 0);
}

TEST_F(LinkFixture, ATrainerThatRefusesControlIsReported) {
    Sim::Options refusing;
    refusing.trainer.refuseControl = true;
    Make({refusing});
    ASSERT_TRUE(Pair(ServiceType::Controllable));
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    Seconds(0.1);
    // The level waits for the answer to the request. After a refusal it is not sent at all, and
    // the trainer stays at 500 instead of going to 750.
    EXPECT_EQ(sims[0]->ControlPointWrites(), (std::vector<Bytes>{{0x00}}));
    EXPECT_TRUE(component->ControlRefused());
    EXPECT_EQ(sims[0]->Trainer().Level(), 500);
}

TEST_F(LinkFixture, ATrainerThatTakesControlAwayIsAskedAgainAndGetsTheLevelAgain) {
    Make();
    ASSERT_TRUE(Pair(ServiceType::Controllable));
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    Seconds(0.1);
    ASSERT_EQ(sims[0]->Trainer().Level(), 750);
    // Control is taken away on the trainer's side. The component still sends 600 (0x0258, so 58
    // 02) as if it held control, then asks again with 0x00 and repeats the same level. That makes
    // five writes, and the caller has asked for 600 just once.
    sims[0]->Trainer().DropControl();
    ASSERT_TRUE(component->WriteResistanceLevel(600));
    Seconds(0.1);
    EXPECT_EQ(sims[0]->ControlPointWrites(),
              (std::vector<Bytes>{
                  {0x00}, {0x04, 0xEE, 0x02}, {0x04, 0x58, 0x02}, {0x00}, {0x04, 0x58, 0x02}}));
    EXPECT_EQ(sims[0]->Trainer().Level(), 600);
    EXPECT_FALSE(component->ControlRefused());
}

TEST_F(LinkFixture, ATrainerThatNeverAnswersIsAskedABoundedNumberOfTimesAndThePlayerTold) {
    Sim::Options silent;
    // The trainer receives the writes but sends no answer, so the component has to rely on its own
    // waiting time.
    silent.answersControl = false;
    Make({silent});
    ASSERT_TRUE(Pair(ServiceType::Controllable));
    Engine::LogCapture log;
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    Seconds(1.0);
    // One second is still within the wait for the first answer, so no repeat has been sent.
    EXPECT_EQ(sims[0]->ControlPointWrites(), (std::vector<Bytes>{{0x00}}));
    Seconds(6.0);
    // Asked three times in all, each after the last went unanswered, then given up.
    EXPECT_EQ(sims[0]->ControlPointWrites(), (std::vector<Bytes>(3, Bytes{0x00})));
    // Seven seconds in, the third request is out but its own wait has not ended, so the trainer is
    // not yet given up.
    EXPECT_FALSE(component->TrainerUnresponsive);
    Seconds(9.0);
    EXPECT_TRUE(component->TrainerUnresponsive);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "The trainer does not answer"), 1);
    // Giving up is final for this level: half a minute more brings neither another request nor a
    // second warning.
    Seconds(30.0);
    EXPECT_EQ(sims[0]->ControlPointWrites().size(), 3u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "The trainer does not answer"), 1);
    // A new level starts over with a request for control.
    ASSERT_TRUE(component->WriteResistanceLevel(600));
    Seconds(0.1);
    // The fourth write is again 0x00. The 600 itself stays unsent, because control has not been
    // granted.
    EXPECT_EQ(sims[0]->ControlPointWrites().size(), 4u);
    EXPECT_EQ(sims[0]->ControlPointWrites().back(), Bytes{0x00});
}

TEST_F(LinkFixture, ALostTrainerIsNamedUntilEveryRoleIsPairedAgainAndGetsItsLevelBack) {
    Make();
    for (ServiceType role : {ServiceType::Power, ServiceType::Heartrate, ServiceType::Controllable})
        ASSERT_TRUE(Pair(role));
    ASSERT_TRUE(component->WriteResistanceLevel(750));
    Seconds(0.5);
    EXPECT_EQ(component->LinkNotice, "");
    Engine::LogCapture log;
    sims[0]->DropLink();
    Seconds(0.5);
    // The roles are listed in the notice's own order, not in the order of pairing above, where
    // heart rate came before the trainer role.
    EXPECT_EQ(component->LinkNotice,
              "Connection to Simulated Trainer lost (power, trainer, heart rate). Pair it again "
              "on the equipment screen; the ride goes on.");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Connection to Simulated Trainer lost"), 1);
    // Marks where the writes stood at the loss, so that the comparison further down sees what was
    // sent after it.
    const std::size_t writesBefore = sims[0]->ControlPointWrites().size();
    ASSERT_TRUE(Pair(ServiceType::Power));
    // Pairing one role takes that role out of the notice and leaves the other two named. The
    // notice goes away once the last of them is back.
    EXPECT_NE(component->LinkNotice.find("(trainer, heart rate)"), std::string::npos);
    ASSERT_TRUE(Pair(ServiceType::Controllable));
    ASSERT_TRUE(Pair(ServiceType::Heartrate));
    EXPECT_EQ(component->LinkNotice, "");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Simulated Trainer is paired again."), 1);
    // The trainer forgot everything with its link: control is asked for, the level sent again.
    const std::vector<Bytes>& writes = sims[0]->ControlPointWrites();
    EXPECT_EQ(std::vector<Bytes>(writes.begin() + static_cast<long>(writesBefore), writes.end()),
              (std::vector<Bytes>{{0x00}, {0x04, 0xEE, 0x02}}));
    // Nobody calls WriteResistanceLevel after the loss; the 750 comes from the level the component
    // remembered.
    EXPECT_EQ(sims[0]->Trainer().Level(), 750);
}

TEST_F(LinkFixture, WithoutAControllableTrainerNothingIsWritten) {
    Make();
    // With no device in the controllable slot the call returns false instead of keeping the level
    // for a later trainer: the write list is still empty after the pairing below.
    EXPECT_FALSE(component->WriteResistanceLevel(500));
    ASSERT_TRUE(Pair(ServiceType::Power));
    EXPECT_FALSE(component->WriteResistanceLevel(500));  // paired for power only
    EXPECT_TRUE(sims[0]->ControlPointWrites().empty());
}

TEST_F(LinkFixture, TheResistanceLevelMovesTheTrainer) {
    Make();
    ASSERT_TRUE(Pair(ServiceType::Power));
    // The trainer is already connected for power, so the two further roles are assigned from that
    // slot without a new scan.
    Manager().SetConnectedDevice(ServiceType::Controllable,
                                 Manager().GetConnectedDevice(ServiceType::Power));
    Manager().SetConnectedDevice(ServiceType::Speed,
                                 Manager().GetConnectedDevice(ServiceType::Power));
    // Ten seconds let the simulated speed settle. The values read next are the baseline for both
    // changes of level, and each change gets the same time to take effect.
    Seconds(10);
    const int flatPower = component->Readings.Power;
    const double flatSpeed = component->Readings.Speed;
    component->WriteResistanceLevel(1000);  // the steepest climb
    Seconds(10);
    EXPECT_GT(component->Readings.Power, flatPower);
    // The margin of 5 km/h lies well above small fluctuations, so a pass needs a real change of
    // speed in the expected direction.
    EXPECT_LT(component->Readings.Speed, flatSpeed - 5);
    component->WriteResistanceLevel(0);  // the steepest descent
    Seconds(10);
    EXPECT_GT(component->Readings.Speed, flatSpeed + 5);
}

TEST_F(LinkFixture, ATimeOutEndsOnlyItsOwnAttemptAndIsNotCalledAgain) {
    // SLOW needs 40 s to connect, longer than the component waits, while QUICK takes the default
    // 0.2 s.
    Make({Trainer("SLOW", 40.0), Trainer("QUICK")});
    component->Scan(ServiceType::Power);
    Seconds(1.1);
    std::shared_ptr<Device> slow = Manager().Devices.GetDevice("SLOW");
    ASSERT_TRUE(slow);
    std::vector<bool> outcomes;
    component->ConnectToDevice(slow, [&](bool success) { outcomes.push_back(success); });
    Engine::LogCapture log;
    // One attempt is already running, so this call is turned down with an error in the log. Its
    // callback must never run, and fails the test if it does.
    component->ConnectToDevice(Manager().Devices.GetDevice("QUICK"), [&](bool) { ADD_FAILURE(); });
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Already connecting to device: Trainer QUICK"), 1);
    // Another device connecting does not end the attempt.
    Manager().ConnectToDevice("QUICK");
    Seconds(1.0);
    EXPECT_TRUE(Manager().Devices.GetDevice("QUICK")->Connected);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(component->connectingToDevice, slow);
    // 30.5 s after the attempt began it has timed out with a single false, still well before the
    // 40 s that SLOW needs.
    Seconds(29.5);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_FALSE(component->connectingToDevice);
    Seconds(10.0);  // the slow trainer does connect in the end
    EXPECT_TRUE(slow->Connected);
    // At 40.5 s SLOW is connected, but its attempt is over, so the late report must not add a true
    // to the outcomes.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

TEST_F(LinkFixture, AConnectReportEndsTheAttemptBeforeTheTimeOut) {
    Make();
    component->Scan(ServiceType::Power);
    Seconds(1.1);
    std::vector<bool> outcomes;
    component->ConnectToDevice(Manager().Devices.GetDevice("SIM-TRAINER-1"),
                               [&](bool success) { outcomes.push_back(success); });
    // Runs well past the time-out. A timer left running after the connect report would add a false
    // behind the true.
    Seconds(40.0);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
}

TEST_F(LinkFixture, AConnectToATrainerAlreadyConnectedIsAnsweredToo) {
    Make();
    ASSERT_TRUE(Pair(ServiceType::Power));
    int connects = 0;
    // Registered after the pairing, so the first connect is not counted. The one report expected
    // below belongs to the repeated request, which a caller waiting for an answer depends on.
    Manager().OnConnectToDevice.push_back(
        [&](const std::string& id) { connects += id == "SIM-TRAINER-1" ? 1 : 0; });
    Manager().ConnectToDevice("SIM-TRAINER-1");
    Seconds(1.0);
    EXPECT_EQ(connects, 1);
}

// Events of a device the simulated back end does not have, as a plug-in would report them.
class InjectedDevice : public LinkFixture {
protected:
    // Brings device X to the state a connected sensor would have. The order matters:
    // characteristics are looked up under a known device and service, so the discovery report has
    // to come first. Connected is set by hand because no back end will ever report a connect for
    // X.
    void SetUp() override {
        Make();
        // The services are the fitness machine (1826) and heart rate (180D). The characteristics
        // added below are the indoor bike data (2AD2) and the heart rate measurement (2A37).
        component->HandleDiscoverDevice("X", "Sensor X", {Meta::SERVICE_FITNESS_MACHINE, "180D"},
                                        -70);
        device = Manager().Devices.GetDevice("X");
        device->Connected = true;
        component->HandleDiscoverCharacteristics("X", "1826", {"2AD2"});
        component->HandleDiscoverCharacteristics("X", "180D", {"2A37"});
    }
    void Send(const std::string& service, const std::string& characteristic, Bytes bytes) {
        // The handler takes the characteristic before the service, the reverse of Send's own
        // order.
        component->HandleReceiveData("X", characteristic, service, bytes);
    }
    std::shared_ptr<Device> device;
};

TEST_F(InjectedDevice, SpeedAloneGivesAnEstimatedPower) {
    Manager().SetConnectedDevice(ServiceType::Speed, device);
    // Two flag bytes come first, then the speed in hundredths of a km/h, low byte first: B8 0B is
    // 0x0BB8 = 3000, so 30.00.
    Send("1826", "2AD2", {0x00, 0x00, 0xB8, 0x0B});  // 30 km/h
    runtime.Step();
    EXPECT_DOUBLE_EQ(component->Readings.Speed, 30.0);
    // X fills no power slot, so the watts are worked out from the speed, here for the default
    // rider of 75 kg.
    EXPECT_EQ(component->Readings.Power, 130);
    Send("1826", "2AD2", {0x00, 0x00, 0x00, 0x00});  // stopped: power 0 at once
    runtime.Step();
    EXPECT_EQ(component->Readings.Power, 0);
}

TEST_F(InjectedDevice, ARecordSplitOverTwoNotificationsKeepsEveryField) {
    for (ServiceType role : {ServiceType::Power, ServiceType::Cadence, ServiceType::Speed})
        Manager().SetConnectedDevice(role, device);
    runtime.Step();
    // Both fragments within one frame: cadence and power ("More Data"), then the speed.
    Send("1826", "2AD2", {0x45, 0x00, 0xB4, 0x00, 0xC8, 0x00});
    // Flags 0x45 in the packet above mean more data to come, cadence and power: B4 is 180 half
    // turns, so 90 rpm, and C8 is 200 W. Flags of zero here mean that the speed is present and the
    // record ends: 0x09C4 = 2500, so 25.00 km/h.
    Send("1826", "2AD2", {0x00, 0x00, 0xC4, 0x09});
    runtime.Step();
    EXPECT_EQ(component->Readings.Power, 200);
    EXPECT_EQ(component->Readings.Cadence, 90);
    EXPECT_DOUBLE_EQ(component->Readings.Speed, 25.0);
    // The first fragment of the next record alone: its new values over the last whole
    // record, so the speed stays available until its fragment comes.
    Send("1826", "2AD2", {0x45, 0x00, 0xB8, 0x00, 0xD2, 0x00});
    // B8 is 184 half turns, so 92 rpm, and D2 is 210 W. The speed is absent from this fragment and
    // must not read as zero.
    runtime.Step();
    EXPECT_EQ(component->Readings.Power, 210);
    EXPECT_EQ(component->Readings.Cadence, 92);
    EXPECT_TRUE(component->SpeedReadingAvailable);
    EXPECT_DOUBLE_EQ(component->Readings.Speed, 25.0);
    Send("1826", "2AD2", {0x00, 0x00, 0xB8, 0x0B});
    runtime.Step();
    EXPECT_DOUBLE_EQ(component->Readings.Speed, 30.0);
    EXPECT_EQ(component->Readings.Power, 210);
}

// The device with a speed and cadence sensor as well.
class InjectedSensor : public InjectedDevice {
protected:
    // The base has to run first, as it creates X. The second discovery report for the same id adds
    // the speed and cadence service (1816) to that device, so the pointer held in device stays the
    // one in use.
    void SetUp() override {
        InjectedDevice::SetUp();
        component->HandleDiscoverDevice("X", "Sensor X", {"1816"}, -70);
        component->HandleDiscoverCharacteristics("X", "1816", {"2A5B"});
    }
};

TEST_F(InjectedSensor, AWheelCounterRestartingFromAStandstillGivesNoAbsurdPower) {
    Manager().SetConnectedDevice(ServiceType::Speed, device);
    runtime.Step();
    // Flag 0x01 announces wheel data: a 32-bit turn count, then a 16-bit time in 1/1024 s, both
    // low byte first. The times 0x0400, 0x0800, 0x0C00 and 0x1000 are one second apart. The count
    // reads 100000 twice, then 1, then 3. Taken as a counter that wrapped, the step from 100000 to
    // 1 would be over four billion turns in a second.
    for (const Bytes& packet : std::vector<Bytes>{{0x01, 0xA0, 0x86, 0x01, 0x00, 0x00, 0x04},
                                                  {0x01, 0xA0, 0x86, 0x01, 0x00, 0x00, 0x08},
                                                  {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0C},
                                                  {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x10}}) {
        Send("1816", "2A5B", packet);
        runtime.Step();
        // The limits are checked after every packet, because a wild value might show for a single
        // frame and be gone by the end.
        EXPECT_GE(component->Readings.Speed, 0.0);
        EXPECT_LT(component->Readings.Speed, 100.0);
        EXPECT_GE(component->Readings.Power, 0);
        EXPECT_LT(component->Readings.Power, 500);
    }
    // Two revolutions in a second after the restart: about 15 km/h.
    EXPECT_NEAR(component->Readings.Speed, 14.904, 1e-9);
}

TEST_F(InjectedSensor, ACrankCounterRestartNeverReadsAsAHugeCadence) {
    Manager().SetConnectedDevice(ServiceType::Cadence, device);
    runtime.Step();
    std::vector<int> seen;
    // Flag 0x02 announces crank data: a 16-bit turn count and a 16-bit time in 1/1024 s, again one
    // second apart. Taken as a wrap, the step from 5002 to 1 would be 60535 turns in one second.
    for (const Bytes& packet : std::vector<Bytes>{{0x02, 0x88, 0x13, 0x00, 0x04},     // 5000
                                                  {0x02, 0x8A, 0x13, 0x00, 0x08},     // 5002
                                                  {0x02, 0x01, 0x00, 0x00, 0x0C},     // 1
                                                  {0x02, 0x03, 0x00, 0x00, 0x10}}) {  // 3
        Send("1816", "2A5B", packet);
        runtime.Step();
        seen.push_back(component->Readings.Cadence);
    }
    // The first packet has nothing to be compared with and gives 0. Two turns in a second give 120
    // rpm, the restart keeps that value, and the step from 1 to 3 gives 120 again.
    EXPECT_EQ(seen, (std::vector<int>{0, 120, 120, 120}));
}

TEST_F(InjectedDevice, AControlPointAnswerCountsOnlyForItsOwnOpCode) {
    // Adds the control point to the fitness machine service that SetUp announced; the controllable
    // role needs it.
    component->HandleDiscoverCharacteristics("X", "1826", {"2AD9"});
    Manager().SetConnectedDevice(ServiceType::Controllable, device);
    runtime.Step();
    Send("1826", "2AD9", {0x80, 0x07, 0x05});  // an answer to Start, never asked for here
    runtime.Step();
    EXPECT_FALSE(component->ControlResponse);
    EXPECT_FALSE(component->ControlRefused());
    // An answer is 0x80, the op code it answers and a result, where 0x05 means control not
    // permitted. The same result was ignored for op code 0x07 but is a refusal for 0x00, the
    // request for control.
    Send("1826", "2AD9", {0x80, 0x00, 0x05});
    runtime.Step();
    EXPECT_TRUE(component->ControlRefused());
}

TEST_F(InjectedDevice, TheEstimateTakesTheOwnRidersMassAndTheSessionsWind) {
    using Kelm::Bluetooth::CyclingPowerCalculator;
    auto worldObject = runtime.CreateObject("World");
    World& world = *worldObject->AddComponent<World>();
    auto riderObject = runtime.CreateObject("Own");
    auto own = riderObject->AddComponent<Player>();
    auto controller = riderObject->AddComponent<RiderController>();
    own->riderController = controller;
    auto session = std::make_shared<Kelm::SessionTraining>(
        nullptr, std::make_shared<Kelm::Map>(), std::make_shared<Kelm::Route>(),
        Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f,
        Kelm::Weather::Clear);
    // Ties the rider built above to the session; the estimate takes the mass from this player and
    // the wind angle from his controller.
    session->myPlayer = own;
    world.session = session;
    Manager().SetConnectedDevice(ServiceType::Speed, device);
    runtime.Step();
    // Repeats the estimate independently: 30 km/h is turned into mph, and the watts per kg are
    // multiplied by the mass and by 0.95. The result is cut to whole watts.
    const auto expected = [](double mass, double headwindMph) {
        return static_cast<int>(CyclingPowerCalculator::CalculateWattsPerKg(
                                    30.0 / 1.609, headwindMph, mass, 0.3, 0.005, 0) *
                                mass * 0.95);
    };
    struct WindCase {
        float kmh, angleDelta;
        double headwindMph;
    };
    // The headwind is the wind speed in mph times the angle factor: 16.09 / 1.609 = 10, so a
    // factor of 1 gives 10 and -0.5 gives a tailwind of 5. The case without wind tests the mass
    // alone.
    for (const WindCase& wind :
         {WindCase{0, 1, 0}, WindCase{16.09f, 1, 10}, WindCase{16.09f, -0.5f, -5}}) {
        SCOPED_TRACE(wind.headwindMph);
        own->weightKgTotal = 95;
        controller->windAngleDelta = wind.angleDelta;
        session->windSpeed = wind.kmh;
        Send("1826", "2AD2", {0x00, 0x00, 0xB8, 0x0B});  // 30 km/h
        runtime.Step();
        EXPECT_NEAR(component->Readings.Power, expected(95, wind.headwindMph), 1);
    }
    EXPECT_NE(expected(95, 0), 130);  // not the 75 kg of a rider nobody knows
    // Lets go of the session here, so that it does not live on in the world until the runtime is
    // torn down.
    world.session.reset();
}

TEST_F(InjectedDevice, AMalformedPacketIsDroppedAndLoggedOncePerMinute) {
    Manager().SetConnectedDevice(ServiceType::Heartrate, device);
    // A flag byte of zero means a one-byte heart rate: 0x48 is 72.
    Send("180D", "2A37", {0x00, 0x48});
    runtime.Step();
    EXPECT_EQ(component->Readings.Heartrate, 72);
    Engine::LogCapture log;
    // With scaled time standing still, a hold or a log limit that ran on it would never end, and
    // the checks below would fail.
    Engine::Time::SetTimeScale(0.0f);  // the hold runs on real time
    for (int i = 0; i < 5; ++i)
        Send("180D", "2A37", {0x01, 0x48});  // 16-bit flag, one byte short
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Dropped a malformed"), 1);
    // The malformed packets must not renew the hold. The last good value is still there after 2.9
    // s and gone after 3.1 s.
    Seconds(2.9);
    EXPECT_EQ(component->Readings.Heartrate, 72);  // held
    Seconds(0.2);
    EXPECT_EQ(component->Readings.Heartrate, 0);
    // Moves past the minute during which repeats stay out of the log, so the next bad packet is
    // logged again and the count goes to two.
    Seconds(60.0);
    Send("180D", "2A37", {0x01});
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Dropped a malformed"), 2);
    // The time scale is global and would otherwise stay at zero for later tests in the same
    // process.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(InjectedDevice, UnknownObjectsInReportsAreWarnedAbout) {
    Engine::LogCapture log;
    // The reports fail one stage further each time: an unknown device, a service X did not
    // announce, and a characteristic missing from a service it has. The log shows short ids padded
    // to eight digits, so 1818 appears as 00001818.
    component->HandleReceiveData("nobody", "2A37", "180D", {0x00, 0x48});
    component->HandleReceiveData("X", "2A37", "1818", {0x00, 0x48});
    component->HandleReceiveData("X", "2A38", "180D", {0x00, 0x48});
    component->HandleConnect("nobody");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Could not find device nobody"), 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Could not find service 00001818"), 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Could not find characteristic 00002A38"), 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Connected to null device"), 1);
}

TEST_F(InjectedDevice, TheTestOverrideIsOffUntilTurnedOn) {
    auto worldObject = runtime.CreateObject("World");
    World& world = *worldObject->AddComponent<World>();
    Manager().SetConnectedDevice(ServiceType::Heartrate, device);
    Send("180D", "2A37", {0x00, 0x48});
    // The override values are filled in while it is still disabled, so the live 72 must remain and
    // the power must stay 0.
    world.TestReading.Power = 200;
    world.TestReading.SpeedMph = 20;
    runtime.Step();
    EXPECT_EQ(component->Readings.Heartrate, 72);
    EXPECT_EQ(component->Readings.Power, 0);
    world.TestReading.enabled = true;
    runtime.Step();
    EXPECT_EQ(component->Readings.Power, 200);
    // 20 mph times 1.609 is 32.18 km/h.
    EXPECT_NEAR(component->Readings.Speed, 32.18, 1e-4);
    // The override replaces the whole set of readings, so the live heart rate gives way as well,
    // although no test value was set for it.
    EXPECT_EQ(component->Readings.Heartrate, 0);
}

namespace {

// A back end whose thread still reports while it is being torn down, as a D-Bus thread
// does until it has been joined.
class ReportsWhileStopping : public Engine::SimulatedBluetoothPlugin {
public:
    // This body runs before the members and the base class are destroyed, so last can still be
    // called. The calls go into the mux that is just destroying this back end.
    ~ReportsWhileStopping() override {
        if (last.OnBluetoothStatusUpdate)
            last.OnBluetoothStatusUpdate(false);
        if (last.OnDiscoverDevice)
            last.OnDiscoverDevice("LATE", "Late", {}, -60.0);
    }
    void SetDelegates(Engine::BluetoothCallbacks callbacks) override {
        // The copy has to be made before callbacks is moved on to the base class.
        last = callbacks;
        Engine::SimulatedBluetoothPlugin::SetDelegates(std::move(callbacks));
    }

private:
    Engine::BluetoothCallbacks last;
};

}  // namespace

TEST(PluginMux, ReportsDuringABackEndsShutdownFindTheMuxAlive) {
    std::vector<std::unique_ptr<Engine::BluetoothPlugin>> backEnds;
    backEnds.push_back(std::make_unique<ReportsWhileStopping>());
    backEnds.push_back(std::make_unique<Engine::SimulatedBluetoothPlugin>());
    auto mux = std::make_unique<Engine::BluetoothPluginMux>(std::move(backEnds));
    // Declared after mux and so destroyed before it at the end of the scope. The explicit reset at
    // the end makes the late reports arrive while this counter still exists.
    int reports = 0;
    Engine::BluetoothCallbacks callbacks;
    callbacks.OnDiscoverDevice = [&](const std::string&, const std::string&,
                                     const std::vector<std::string>&, double) { ++reports; };
    callbacks.OnBluetoothStatusUpdate = [&](bool) { ++reports; };
    mux->SetDelegates(callbacks);
    mux->Initialize();
    mux->ScanForDevices();
    mux->Poll(0.0);
    mux->Poll(1.0);
    // Shows that reports do travel through the mux to these callbacks; without that, the shutdown
    // below would prove nothing.
    ASSERT_GT(reports, 0);
    // The late reports must find the mux's own state still alive (the sanitizer checks).
    mux.reset();
}
