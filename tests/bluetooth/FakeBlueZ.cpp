#include "bluetooth/FakeBlueZ.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include "support/TestPaths.h"

namespace {

// Waits, a little at a time, until the file exists; false when it did not appear in time or
// the child that should make it has ended (it is then reaped and forgotten).
bool WaitForFile(const std::filesystem::path& file, pid_t& child,
                 std::chrono::milliseconds budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    while (!std::filesystem::exists(file)) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) != 0) {
            child = -1;
            return false;
        }
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Start-up on a machine busy with other builds can take many seconds.
constexpr std::chrono::seconds StartBudget(60);

const std::filesystem::path Peer = TestFixturesDir().parent_path() / "peers" / "fake_bluez.py";

}  // namespace

FakeBlueZ::FakeBlueZ(Options options) {
    const std::filesystem::path socket = folder / "bus";
    address = "unix:path=" + socket.string();
    bus = Spawn(
        {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
    if (bus < 0 || !WaitForFile(socket, bus, StartBudget)) {
        failure = "the private bus did not start";
        return;
    }
    std::vector<std::string> arguments{"/usr/bin/python3", Peer.string(),
                                       "--address",        address,
                                       "--journal",        (folder / "journal").string()};
    if (options.refuseControl)
        arguments.push_back("--refuse-control");
    if (options.silentControl)
        arguments.push_back("--silent-control");
    if (options.splitBikeData)
        arguments.push_back("--split-bike-data");
    if (options.connectDelay > 0.0) {
        arguments.push_back("--connect-delay");
        arguments.push_back(std::to_string(options.connectDelay));
    }
    peer = Spawn(arguments);
    if (peer < 0 || !WaitForFile(folder / "ready", peer, StartBudget))
        failure = "the stand-in BlueZ did not start (python3-dbus and python3-gi installed?)";
}

FakeBlueZ::~FakeBlueZ() {
    Stop(peer);
    Stop(bus);
}

pid_t FakeBlueZ::Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Dies with the test, however the test ends; only async-signal-safe calls here.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

void FakeBlueZ::Stop(pid_t& child) {
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    // A bounded wait for a clean end, then no more asking.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    child = -1;
}

std::vector<std::string> FakeBlueZ::Journal() const {
    std::vector<std::string> lines;
    std::ifstream in(folder / "journal");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
