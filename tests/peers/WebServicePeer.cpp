/*
 * Runs the web service as a child process that a test can stop, kill and start again. Start spawns
 * it and takes the base address from its first output line; Stop and Kill send their signal and
 * leave the reaping to Wait, which resets the state for another Start. RunCommand stands apart: it
 * runs the same binary once, feeds it text and waits for it to end.
 */
#include "peers/WebServicePeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "support/ChildProcess.h"

std::string WebServicePeer::Binary() {
    return TAVRIN_WEBSERVICE_BIN;
}

WebServicePeer::WebServicePeer(std::filesystem::path data, std::vector<std::string> extraArgs)
    : data(std::move(data)), extraArgs(std::move(extraArgs)) {
    Start();
}

WebServicePeer::~WebServicePeer() {
    if (Running())
        Stop();
}

void WebServicePeer::Start() {
    std::filesystem::create_directories(data);
    std::vector<std::string> args = {Binary(), "--port",      "0",
                                     "--data", data.string(), "--pbkdf2-iterations",
                                     "1000",   "--threads",   "4"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const StartedServer started =
        StartServer(args, (data / "service.log").string(), "the web service");
    pid = started.pid;
    output = started.output;
    // The first line: "listening on http://127.0.0.1:PORT".
    const std::string& line = started.firstLine;
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0)
        throw std::runtime_error("unexpected first line: " + line);
    // Cutting the 13 characters of the prefix leaves the bare address. Each start replaces it, so
    // read BaseUrl again after a restart.
    baseUrl = line.substr(prefix.size());
}

int WebServicePeer::Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    if (output >= 0)
        close(output);
    output = -1;
    return status;
}

void WebServicePeer::Kill() {
    if (!Running())
        return;
    kill(pid, SIGKILL);
    Wait();
}

int WebServicePeer::Stop() {
    if (!Running())
        return -1;
    kill(pid, SIGTERM);
    return Wait();
}

int WebServicePeer::RunCommand(const std::vector<std::string>& args, const std::string& input) {
    int pipeFds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see it end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> all = {Binary()};
    all.insert(all.end(), args.begin(), args.end());
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = SpawnProcess(all, pipeFds[0], quiet, quiet);
    close(pipeFds[0]);
    close(quiet);
    if (write(pipeFds[1], input.data(), input.size()) < 0)
        perror("write");
    // Ends the child's input; without this a child that reads to the end would keep waitpid
    // blocked.
    close(pipeFds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}
