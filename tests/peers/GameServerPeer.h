#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// The real game server (tavrin-gameserver from the build tree) with free loopback ports, its
// data in the given folder and its logins checked by the web service at the given address.
// Stopped with SIGTERM when this goes away.
class GameServerPeer {
public:
    // Ports 0 pick free ones; a server started again on the ports of a stopped one takes
    // its place. `extraArgs` go on the command line after the required ones.
    GameServerPeer(std::filesystem::path data, std::string webUrl, int loginPort = 0,
                   int gamePort = 0, std::vector<std::string> extraArgs = {});
    ~GameServerPeer();
    GameServerPeer(const GameServerPeer&) = delete;
    GameServerPeer& operator=(const GameServerPeer&) = delete;

    // SIGTERM; returns the wait status.
    int Stop();
    // SIGKILL, as a crash ends it: its clients get no word; returns the wait status.
    int Kill();
    bool Running() const { return pid > 0; }
    int LoginPort() const { return loginPort; }
    int GamePort() const { return gamePort; }
    static std::string Binary();

private:
    int End(int signal);

    std::filesystem::path data;
    pid_t pid = -1;
    int output = -1;
    int loginPort = 0;
    int gamePort = 0;
};
