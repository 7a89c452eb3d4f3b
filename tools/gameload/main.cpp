// tavrin-gameload: starts the local web service and the game server on loopback with
// temporary data, gives --clients players an account each, joins them all to one event's
// room and has each send a reading four times a second for --seconds, through the game's own
// connection. Prints the game server's CPU share, the riders' states each client received per
// second, and the 50th and 99th percentile delay from a reading to the tick that relays it.
// As the anchor in the same run, a single rider is measured first. Where states go missing
// shows beside them: the datagrams the kernel dropped at the clients' sockets and at the
// server's (the drops of /proc/net/udp), and the server's own count of datagrams it sent and
// could not send, from its log when it stops.
//
//   tavrin-gameload [--clients N] [--seconds N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/Online/GameMessages.h"
#include "Scripts/Online/GameServerClient.h"
#include "engine/Services/Json.h"

// posix_spawn hands this environment to each Child, so what main sets or unsets beforehand decides
// what the started program sees.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace M = GameMessages;
using Clock = std::chrono::steady_clock;

constexpr const char* Usage =
    "usage: tavrin-gameload [--clients N] [--seconds N]\n"
    "environment: TAVRIN_CONTENT_DIR (content folder of the server)\n";

// A program started with its first line of output read; stopped with SIGTERM.
struct Child {
    pid_t pid = -1;
    std::string firstLine;
    // Starts args[0] as a path, without a PATH search, and returns only after the first line has
    // come or the output has ended. A program that dies early leaves firstLine empty or cut short;
    // main notices when it looks for the address or the ports in it.
    Child(std::vector<std::string> args, const std::string& errors = "/dev/null") {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start " + args[0]);
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end has to go before the read loop; with it open, a child
        // that exits without a newline would never bring the end of the stream and the loop would
        // hang.
        close(fds[1]);
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            firstLine.push_back(c);
        }
        close(fds[0]);
    }
    // Waits for the process to end, not just for the signal to be sent. main depends on this: it
    // reads the server's log after destroying its Child and removes the data folder after both
    // programs are gone.
    ~Child() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // User and system CPU seconds so far.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The second field is the program's name in parentheses and may hold spaces, so counting
        // starts behind the last ')'. The text from there begins with field 3; skipping 11 fields
        // passes 3 to 13 and leaves utime (14) and stime (15), both in clock ticks.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i) {
            fields >> skip;
        }
        double user = 0, system = 0;
        fields >> user >> system;
        return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
};

// One player: its game connection and what it measured.
struct Rider : GameServerListener {
    int userId = 0;
    std::string email, key;
    // Given this Rider as its listener, so a Rider must keep its address; Measure holds each one
    // by unique_ptr, and a growing vector moves only the pointers.
    GameServerClient game{*this};
    bool ticketed = false;
    std::map<int, Clock::time_point> sent;  // by sequence number (sent as the cadence)
    std::vector<double> delays;             // seconds
    int states = 0;

    void HandleData(GameServerClient& connection, const GameFrame& frame) override {
        if (frame.Message() == GameMessage::UDPTicket) {
            connection.SetUDPTicket(M::UdpTicket::Decode(frame.payload).ticket);
            ticketed = true;
        }
    }
    void HandleUDPData(GameServerClient&, const GameFrame& datagram) override {
        if (datagram.Message() == GameMessage::RiderState) {
            ++states;
        } else if (datagram.Message() == GameMessage::Reading) {
            const auto relayed = M::ReadingRelayed::Decode(datagram.payload);
            // All riders send the same sequence number in one pass, so only the player id tells
            // whose reading was relayed. The entry is erased once timed, so a datagram that
            // arrives twice counts once.
            const auto found = sent.find(relayed.cadence);
            if (relayed.playerId == userId && found != sent.end()) {
                delays.push_back(
                    std::chrono::duration<double>(Clock::now() - found->second).count());
                sent.erase(found);
            }
        }
    }
    void HandleConnectionLost(GameServerClient&) override {}
};

// Takes the value at index p * size of the sorted copy, held to the last index; no values give 0.
// With 4 values, p 0.5 picks index 2 and p 0.99 index 3 (3.96 cut down).
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// Drives every rider from this one thread in passes about 2 ms apart. UpdateReadByFrame is called
// nowhere else in this program, so each wait in Measure goes through here instead of sleeping.
void PumpFor(std::vector<std::unique_ptr<Rider>>& riders, double seconds, bool sendReadings) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto nextSend = Clock::now();
    int sequence = 1;
    while (Clock::now() < end) {
        if (sendReadings && Clock::now() >= nextSend) {
            for (auto& rider : riders) {
                rider->sent[sequence] = Clock::now();
                rider->game.SendUDPGameMessage(GameMessage::Reading,
                                               M::ReadingSent{250, sequence, 140, 0}.Encode());
            }
            // Runs from 1 to 60000 and starts again: 60000 % 60000 + 1 is 1. An entry left in sent
            // by a lost reading is overwritten when its number returns, 15000 seconds later.
            sequence = sequence % 60000 + 1;
            // Steps from the planned time, not from now, so a slow pass does not lower the rate;
            // after a longer stall the missed sends follow in successive passes.
            nextSend += std::chrono::milliseconds(250);
        }
        for (auto& rider : riders) {
            rider->game.UpdateReadByFrame();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// cpuShare is a fraction of one core and the percentiles are seconds; main turns them into percent
// and milliseconds.
struct Figures {
    double cpuShare = 0, statesPerSecond = 0, p50 = 0, p99 = 0;
    long long clientDrops = 0, serverDrops = 0;
};

// Datagrams the kernel dropped on the UDP sockets of the game port: those connected to it
// (the clients') and the one bound to it (the server's), from the drops column of
// /proc/net/udp.
void CountDrops(int gamePort, Figures& figures) {
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, skip;
        fields >> slot >> local >> remote;
        // Nine columns, from the state to the socket pointer, lie between the remote address and
        // the drops.
        for (int i = 0; i < 9; ++i) {
            fields >> skip;
        }
        long long drops = 0;
        fields >> drops;
        // The table writes address and port in hexadecimal, so 0100007F:1F90 gives port 8080.
        const auto portOf = [](const std::string& address) {
            return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
        };
        // A client's connected socket shows the game port as its remote end. The server's socket
        // is not connected and is found by its local end.
        if (portOf(remote) == gamePort) {
            figures.clientDrops += drops;
        } else if (portOf(local) == gamePort) {
            figures.serverDrops += drops;
        }
    }
}

// One round: makes and logs in the accounts, joins them, measures and quits. The round number goes
// into the e-mail addresses, because the web service still has the first round's accounts when the
// second begins.
Figures Measure(int clients, double seconds, const std::string& web, int gamePort,
                const Child& server, int round) {
    httplib::Client http(web);
    std::vector<std::unique_ptr<Rider>> riders;
    for (int i = 0; i < clients; ++i) {
        auto rider = std::make_unique<Rider>();
        rider->email = fmt::format("load{}-{}@example.com", round, i);
        const httplib::Params join{{"email", rider->email}, {"password", "secret1"},
                                   {"firstName", "Load"},   {"lastName", "Rider"},
                                   {"gender", "Male"},      {"country", "United Kingdom"},
                                   {"dob", "1990/01/01"},   {"weight", "70"},
                                   {"height", "180"},       {"ftp", "3.0"}};
        http.Post("/api/v1/join.php", join);
        const auto reply = http.Post("/api/v1/login.php", httplib::Params{{"email", rider->email},
                                                                          {"password", "secret1"},
                                                                          {"udid", "load"},
                                                                          {"version", "0.1"}});
        const auto body = Engine::Json::Parse(reply ? reply->body : "");
        if (!body || !body.Value().contains("auth")) {
            throw std::runtime_error("the web service gave no key for " + rider->email);
        }
        rider->userId = body.Value()["userId"].get<int>();
        rider->key = body.Value()["auth"].get<std::string>();
        riders.push_back(std::move(rider));
    }
    for (auto& rider : riders) {
        rider->game.Connect("127.0.0.1", gamePort, [](bool) {});
    }
    PumpFor(riders, 0.5, false);
    for (auto& rider : riders) {
        rider->game.SendGameMessage(GameMessage::Login,
                                    M::Login{0.1, rider->email, rider->key, "load"}.Encode());
        // Sent without waiting for the login's answer: the server holds frames that come while it
        // checks the key and handles them afterwards.
        rider->game.SendGameMessage(GameMessage::JoinServer,
                                    M::JoinServer{1, std::nullopt, 0}.Encode());
    }
    // The wait ends as soon as every rider has its ticket, or after 60 seconds with those that
    // have one.
    const auto joinDeadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < joinDeadline &&
           !std::all_of(riders.begin(), riders.end(), [](const auto& r) { return r->ticketed; })) {
        PumpFor(riders, 0.05, false);
    }
    for (auto& rider : riders) {
        // States received while others were still joining would raise the rate, so counting starts
        // from zero here. Delays need no reset, as no reading has been sent yet.
        rider->states = 0;
    }
    const double cpuBefore = server.CpuSeconds();
    const auto start = Clock::now();
    PumpFor(riders, seconds, true);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    Figures figures;
    // CPU seconds over wall seconds: 15 in a run of 60 gives 0.25. Several busy threads can bring
    // it above 1.
    figures.cpuShare = (server.CpuSeconds() - cpuBefore) / wall;
    std::vector<double> delays;
    double states = 0;
    for (const auto& rider : riders) {
        delays.insert(delays.end(), rider->delays.begin(), rider->delays.end());
        states += rider->states;
    }
    figures.statesPerSecond = states / static_cast<double>(clients) / wall;
    figures.p50 = Percentile(delays, 0.5);
    figures.p99 = Percentile(delays, 0.99);
    // Read while the riders still exist; a closed socket leaves the table and takes its drop count
    // with it.
    CountDrops(gamePort, figures);
    for (auto& rider : riders) {
        rider->game.SendGameMessage(GameMessage::Quit, {});
    }
    // Gives the Quit messages time to go out before the riders and their connections are destroyed
    // on return.
    PumpFor(riders, 0.3, false);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 100;
    double seconds = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            fmt::print("{}", Usage);
            return 0;
        }
        if (i + 1 >= argc || (arg != "--clients" && arg != "--seconds")) {
            fmt::print(stderr, "unknown or incomplete option {}\n{}", arg, Usage);
            return 2;
        }
        // atoi gives 0 for text that does not start with a number, so the check below turns that
        // away too.
        const int value = std::atoi(argv[++i]);
        if (value <= 0) {
            fmt::print(stderr, "{} needs a positive whole number\n{}", arg, Usage);
            return 2;
        }
        if (arg == "--clients") {
            clients = value;
        } else {
            seconds = value;
        }
    }
    const fs::path data = fs::temp_directory_path() / fmt::format("tavrin-gameload-{}", getpid());
    fs::create_directories(data);
    const fs::path serverLog = data / "gameserver.log";
    try {
        Child web({TAVRIN_WEBSERVICE_BIN, "--port", "0", "--data", (data / "web").string(),
                   "--pbkdf2-iterations", "1000"});
        // Port 0 lets the system choose, so the address comes from the line the service prints.
        // Without one in it, find gives npos, substr throws out_of_range and the run ends in the
        // catch below.
        const std::string url = web.firstLine.substr(web.firstLine.find("http://"));
        // The server logs its datagram counts as it stops; this program's own log stays quiet.
        unsetenv("TAVRIN_LOG_QUIET");
        auto server = std::make_unique<Child>(
            std::vector<std::string>{TAVRIN_GAMESERVER_BIN, "--login-port", "0", "--game-port", "0",
                                     "--web", url, "--data", (data / "game").string()},
            serverLog.string());
        setenv("TAVRIN_LOG_QUIET", "1", 1);
        int loginPort = 0, gamePort = 0;
        if (std::sscanf(server->firstLine.c_str(), "login on 127.0.0.1:%d game on 127.0.0.1:%d",
                        &loginPort, &gamePort) != 2) {
            throw std::runtime_error("the game server did not start: " + server->firstLine);
        }
        fmt::print("{:>8} {:>10} {:>16} {:>10} {:>10} {:>13} {:>13}\n", "clients", "server CPU",
                   "states/s/client", "p50 ms", "p99 ms", "client drops", "server drops");
        int round = 0;
        for (const int count : {1, clients}) {
            const Figures f = Measure(count, seconds, url, gamePort, *server, round++);
            // count * 4 is the rate to compare with: four states a second for each rider in the
            // room, so 4 for one rider and 400 for a hundred.
            fmt::print("{:>8} {:>9.1f}% {:>9.1f} of {:>3} {:>10.1f} {:>10.1f} {:>13} {:>13}\n",
                       count, f.cpuShare * 100, f.statesPerSecond, count * 4, f.p50 * 1000,
                       f.p99 * 1000, f.clientDrops, f.serverDrops);
            std::fflush(stdout);
        }
        // The counts are logged as the server stops, so the log is complete only once reset has
        // waited for the process. The loop below finds the lines by the word "datagrams", which
        // GameRoomServer::Stop writes.
        server.reset();
        std::ifstream log(serverLog);
        for (std::string line; std::getline(log, line);) {
            if (line.find("datagrams") != std::string::npos) {
                fmt::print("server: {}\n", line);
            }
        }
    } catch (const std::exception& error) {
        fmt::print(stderr, "tavrin-gameload: {}\n", error.what());
        fs::remove_all(data);
        return 1;
    }
    fs::remove_all(data);
    return 0;
}
