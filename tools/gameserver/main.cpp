// tavrin-gameserver: the login server and the game server of online play on loopback, with
// their profiles, calendar and entries in SQLite under --data, every login checked with the
// web service at --web. Prints "login on 127.0.0.1:N game on 127.0.0.1:M" as its first line
// once both accept connections; SIGTERM or SIGINT stop it cleanly.
#include <fmt/format.h>
#include <sys/stat.h>

#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/Services/ContentIndex.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/FileSystem.h"
#include "tools/gameserver/Calendar.h"
#include "tools/gameserver/GameRoomServer.h"
#include "tools/gameserver/LoginServer.h"
#include "tools/gameserver/SqliteOnlineStorage.h"

namespace {

constexpr const char* Usage =
    "usage: tavrin-gameserver --login-port N --game-port M --web URL --data DIR\n"
    "  --login-port N   the login server's TCP port on 127.0.0.1 (0 picks a free one)\n"
    "  --game-port M    the game server's TCP and UDP port (0 picks a free one)\n"
    "  --web URL        the web service that checks every login (http://127.0.0.1:PORT)\n"
    "  --data DIR       the folder of gameserver.sqlite (profiles, calendar, entries)\n"
    "  --content DIR    the game's content (routes, tuning curves); default the built-in one\n"
    "  --start-kredos N the online balance of a new profile (default 0)\n"
    "  --public-game-port P  the game port players are told to connect to, when a relay\n"
    "                   or port forward stands in front of the game server (default M)\n"
    "  --course-length N every event finishes after N world units (default its route's\n"
    "                   length), its sprint and mountain lines shortened with it\n"
    "environment: TAVRIN_CONTENT_DIR (content folder), TAVRIN_LOG_QUIET (no info lines)\n";

// The ports start at -1 because 0 is a valid choice, so Parse can tell a port that was not given
// from one left to the system.
struct Options {
    int loginPort = -1;
    int gamePort = -1;
    int publicGamePort = 0;  // 0: the game port itself
    std::string web;
    std::string data;
    std::string content;
    int startKredos = 0;
    int courseLength = 0;
    bool help = false;
};

std::optional<int> Port(const std::string& text) {
    // At most five digits reach stoi, so it cannot overflow. Signs and spaces are refused too;
    // 70000 passes this test and fails the range check below.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int port = std::stoi(text);
    return port <= 65535 ? std::optional(port) : std::nullopt;
}

// Reads options as pairs of name and value. When it returns nothing, error says why; an option
// given twice keeps its last value.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help takes no value and returns at once, so the required options are not asked for.
        if (arg == "--help") {
            options.help = true;
            return options;
        }
        if (i + 1 >= args.size()) {
            error = "missing value after " + arg;
            return std::nullopt;
        }
        // Moves on to the value, and the loop's own increment then passes it. In "--data d --web
        // u", i goes from 0 to 1 here and reaches --web at 2.
        const std::string& value = args[++i];
        if (arg == "--login-port" || arg == "--game-port") {
            const auto port = Port(value);
            if (!port) {
                error = arg + " needs a port number from 0 to 65535";
                return std::nullopt;
            }
            (arg == "--login-port" ? options.loginPort : options.gamePort) = *port;
        } else if (arg == "--public-game-port") {
            const auto port = Port(value);
            // Port 0 is refused because main reads 0 as no public port given, and nobody can
            // connect to it.
            if (!port || *port == 0) {
                error = "--public-game-port needs a port number from 1 to 65535";
                return std::nullopt;
            }
            options.publicGamePort = *port;
        } else if (arg == "--web") {
            // Searching backwards from position 0 can only match at the start, so this tests the
            // prefix.
            if (value.rfind("http://", 0) != 0) {
                error = "--web needs an http:// URL";
                return std::nullopt;
            }
            options.web = value;
        } else if (arg == "--data") {
            options.data = value;
        } else if (arg == "--content") {
            options.content = value;
        } else if (arg == "--start-kredos") {
            // Nine digits reach at most 999999999, which fits an int.
            if (value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string::npos) {
                error = "--start-kredos needs a whole number from 0 to 999999999";
                return std::nullopt;
            }
            options.startKredos = std::stoi(value);
        } else if (arg == "--course-length") {
            // The order matters: stoi runs only once the text is known to be one to six digits, so
            // it neither throws nor overflows. 0 is refused because it stands for the route's own
            // length.
            if (value.empty() || value.size() > 6 ||
                value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) == 0) {
                error = "--course-length needs a whole number of world units from 1 to 999999";
                return std::nullopt;
            }
            options.courseLength = std::stoi(value);
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // An empty --web or --data counts as missing. Ports are compared with 0 so that a given 0
    // passes.
    if (options.loginPort < 0 || options.gamePort < 0 || options.web.empty() ||
        options.data.empty()) {
        error = "--login-port, --game-port, --web and --data are required";
        return std::nullopt;
    }
    return options;
}

}  // namespace

// Exits with 2 for a wrong command line, 1 when setting up or running fails, and 0 after help or a
// normal stop.
int main(int argc, char** argv) {
    std::string error;
    const auto options = Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        fmt::print(stderr, "{}\n{}", error, Usage);
        return 2;
    }
    if (options->help) {
        fmt::print("{}", Usage);
        return 0;
    }
    // Set before the folder and the database are created, so that new files are open to their
    // owner only. It does not change files that already exist.
    umask(077);
    if (auto made = Engine::FileSystem::CreateDirectories(options->data); !made) {
        fmt::print(stderr, "{}\n", made.Error());
        return 1;
    }
    try {
        GameServer::SqliteOnlineStorage storage(std::filesystem::path(options->data) /
                                                "gameserver.sqlite");
        const auto now =
            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
        // This runs at every start. Events already stored under the same id stay as they are.
        for (const auto& event : GameServer::SeedCalendar(now)) {
            storage.AddEventIfMissing(event);
        }
        // Locals are destroyed in reverse order, so the servers go before the setup, key checks,
        // pool, context and storage they were built on.
        asio::io_context io;
        asio::thread_pool checks(2);
        const GameServer::KeyCheck keys(options->web);
        const std::string content = options->content.empty()
                                        ? Engine::ContentIndex::DefaultRoot().string()
                                        : options->content;
        const auto loopback = asio::ip::make_address("127.0.0.1");
        // The setup holds references to the objects above, so they must outlive it. The game port
        // stays 0 until the game server has one.
        GameServer::ServerSetup setup{io, checks, storage, keys, "127.0.0.1", 0, content};
        setup.startKredos = options->startKredos;
        setup.courseLength = static_cast<float>(options->courseLength);
        GameServer::GameRoomServer game(
            setup, {loopback, static_cast<asio::ip::port_type>(options->gamePort)});
        // With --game-port 0 the real port is known only now, so the game server is built first
        // and the port filled in before the login server gets the setup. With --public-game-port
        // 7000, 7000 goes in instead, whatever port was bound.
        setup.gamePort = options->publicGamePort != 0 ? options->publicGamePort : game.Port();
        GameServer::LoginServer login(
            setup, {loopback, static_cast<asio::ip::port_type>(options->loginPort)});
        asio::signal_set stop(io, SIGTERM, SIGINT);
        // The handler runs inside io.run() on this thread, not in the signal's own context, so it
        // may call the servers directly. The locals it refers to live until run has returned.
        stop.async_wait([&](const asio::error_code&, int) {
            login.Stop();
            game.Stop();
            io.stop();
        });
        // Printed after both servers are built, with the ports they report, so a caller that
        // passed 0 learns the real numbers here.
        fmt::print("login on 127.0.0.1:{} game on 127.0.0.1:{}\n", login.Port(), game.Port());
        // Output to a pipe is buffered, so without the flush a program waiting for this line could
        // wait until the server exits.
        std::fflush(stdout);
        // Blocks until the signal handler stops the context.
        io.run();
        // Waits for the pool's outstanding work before the objects that work may use are
        // destroyed.
        checks.join();
    } catch (const std::exception& failure) {
        fmt::print(stderr, "tavrin-gameserver: {}\n", failure.what());
        return 1;
    }
    return 0;
}
