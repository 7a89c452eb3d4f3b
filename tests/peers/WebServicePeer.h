#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// The real local web service (tavrin-webservice from the build tree) on a free loopback
// port, with its data in the given folder. Stopped with SIGTERM when this goes away.
class WebServicePeer {
public:
    // Low PBKDF2 rounds keep the tests fast; the service's own default is far higher.
    explicit WebServicePeer(std::filesystem::path data, std::vector<std::string> extraArgs = {});
    ~WebServicePeer();
    WebServicePeer(const WebServicePeer&) = delete;
    WebServicePeer& operator=(const WebServicePeer&) = delete;

    // Starts the service and waits for its "listening on" line (a new port each time).
    void Start();
    // SIGKILL: no chance to finish anything.
    void Kill();
    // SIGTERM; returns the exit status.
    int Stop();
    bool Running() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    const std::string& BaseUrl() const { return baseUrl; }
    const std::filesystem::path& Data() const { return data; }

    // Runs the service binary with these arguments and the text on standard input; returns
    // the exit status.
    static int RunCommand(const std::vector<std::string>& args, const std::string& input);
    static std::string Binary();

private:
    int Wait();
    std::filesystem::path data;
    std::vector<std::string> extraArgs;
    pid_t pid = -1;
    int output = -1;
    std::string baseUrl;
};
