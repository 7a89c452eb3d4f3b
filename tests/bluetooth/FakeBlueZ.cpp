#include "bluetooth/FakeBlueZ.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

// Waits, a little at a time, until the file exists; false when it did not appear in time.
bool WaitForFile(const std::filesystem::path& file, std::chrono::milliseconds budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

const std::filesystem::path Peer =
    std::filesystem::path(TAVRIN_TEST_FIXTURES).parent_path() / "peers" / "fake_bluez.py";

}  // namespace

FakeBlueZ::FakeBlueZ(Options options) {
    const std::filesystem::path socket = folder / "bus";
    address = "unix:path=" + socket.string();
    bus = Spawn(
        {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
    if (bus < 0 || !WaitForFile(socket, std::chrono::seconds(10))) {
        failure = "the private bus did not start";
        return;
    }
    std::vector<std::string> arguments{"/usr/bin/python3", Peer.string(),
                                       "--address",        address,
                                       "--journal",        (folder / "journal").string()};
    if (options.refuseControl)
        arguments.push_back("--refuse-control");
    if (options.connectDelay > 0.0) {
        arguments.push_back("--connect-delay");
        arguments.push_back(std::to_string(options.connectDelay));
    }
    peer = Spawn(arguments);
    if (peer < 0 || !WaitForFile(folder / "ready", std::chrono::seconds(20)))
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
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return child;
}

void FakeBlueZ::Stop(pid_t& child) {
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    child = -1;
}

std::vector<std::string> FakeBlueZ::Journal() const {
    std::vector<std::string> lines;
    std::ifstream in(folder / "journal");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
