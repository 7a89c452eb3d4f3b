/*
 * Runs the game server as a child process for tests. The constructor starts it and reads both
 * ports from its first line of output, so they are known as soon as the object exists. Stop, Kill
 * and the destructor end it through End, which leaves the port numbers in place, so a successor
 * can be started on them.
 */
#include "peers/GameServerPeer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/ChildProcess.h"

std::string GameServerPeer::Binary() {
    return TAVRIN_GAMESERVER_BIN;
}

GameServerPeer::GameServerPeer(std::filesystem::path dataFolder, std::string webUrl,
                               int askedLoginPort, int askedGamePort,
                               std::vector<std::string> extraArgs)
    : data(std::move(dataFolder)) {
    std::filesystem::create_directories(data);
    std::vector<std::string> args = {Binary(),
                                     "--login-port",
                                     std::to_string(askedLoginPort),
                                     "--game-port",
                                     std::to_string(askedGamePort),
                                     "--web",
                                     webUrl,
                                     "--data",
                                     data.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const StartedServer started =
        StartServer(args, (data / "gameserver.log").string(), "the game server");
    pid = started.pid;
    output = started.output;
    const std::string& line = started.firstLine;
    // sscanf counts the fields it filled, so both ports must be read; an asked port of 0 gives way
    // to the printed one.
    if (std::sscanf(line.c_str(), "login on 127.0.0.1:%d game on 127.0.0.1:%d", &loginPort,
                    &gamePort) != 2)
        throw std::runtime_error("unexpected first line: " + line);
}

GameServerPeer::~GameServerPeer() {
    if (Running())
        Stop();
}

int GameServerPeer::Stop() {
    return End(SIGTERM);
}

int GameServerPeer::Kill() {
    return End(SIGKILL);
}

int GameServerPeer::End(int signal) {
    if (!Running())
        return -1;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child is reaped by now and its number may be reused; -1 keeps a later call from
    // signalling another process.
    pid = -1;
    close(output);
    output = -1;
    return status;
}
