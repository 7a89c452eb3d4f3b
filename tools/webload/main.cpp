// tavrin-webload: starts the local web service on loopback with a temporary data folder (or
// on a PostgreSQL database), gives one account 3,000 files, then sends 200 sync requests, at
// most --clients at a time, and, as the anchor in the same run, 200 requests for a static file
// of the same reply size from the same server. Prints requests per second and the
// 99th-percentile latency of both.
//
// Successful logins are measured the same way, with the service's own PBKDF2 rounds.
//
//   tavrin-webload [--files N] [--requests N] [--clients N] [--rounds N]
//                  [--pbkdf2-iterations N] [--threads N] [--database URL]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Net/HttpClient.h"
#include "engine/Services/Base64.h"
#include "engine/Services/Digest.h"
#include "engine/Services/Json.h"
#include "engine/Services/NumberFormat.h"

// posix_spawn takes the child's environment as an argument, so this hands the service the
// variables this program was started with, such as TAVRIN_CONTENT_DIR.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Owns the child process: the destructor asks it to stop and waits until it has ended, also when
// an exception unwinds. Pass it by reference, since a copy would signal and reap the same pid
// again.
struct Service {
    pid_t pid = -1;
    std::string url;
    ~Service() {
        // The pid stays -1 until a child was started. Without this test kill would get -1, which
        // signals every process the user may signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// ParseSettings overwrites just the fields whose options are given and refuses zero, so the zeros
// that stand for a default can come only from leaving the option out.
struct Settings {
    int files = 3000;
    int requests = 200;
    int clients = 0;  // 0: every request at once
    int rounds = 3;
    int iterations = 210000;
    int threads = 0;  // 0: the service's default
    std::string database;
};

// Runs the service with its standard output on a pipe and blocks until it prints its address line.
// The data folder must exist already, because the child's log is created in it. If this throws
// after the spawn, the caller's Service still ends the child.
void StartService(Service& service, const fs::path& data, const fs::path& files,
                  const Settings& settings) {
    int fds[2];
    // Close-on-exec keeps the two original descriptors out of the service. The copy that the dup2
    // action makes on descriptor 1 does not carry the flag, so that one survives.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, (data / "service.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {TAVRIN_WEBSERVICE_BIN,
                                     "--port",
                                     "0",
                                     "--data",
                                     data,
                                     "--static",
                                     files,
                                     "--pbkdf2-iterations",
                                     std::to_string(settings.iterations)};
    if (settings.threads > 0)
        args.insert(args.end(), {"--threads", std::to_string(settings.threads)});
    if (!settings.database.empty())
        args.insert(args.end(), {"--database", settings.database});
    // argv points into the strings of args, so args must be complete by now and must not change or
    // go away before posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&service.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("could not start the web service");
    posix_spawn_file_actions_destroy(&actions);
    // The child must hold the last write end. If this one stayed open, read would not report the
    // end of the pipe when the service dies early, and the loop would wait for the timeout.
    close(fds[1]);
    std::string line;
    while (line.find('\n') == std::string::npos) {
        pollfd ready{fds[0], POLLIN, 0};
        char buffer[256];
        // The 30 seconds apply to each wait for output, not to the start as a whole. Zero is a
        // timeout and a negative result a failure; both give up.
        if (poll(&ready, 1, 30000) <= 0)
            throw std::runtime_error("the web service did not start");
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            throw std::runtime_error("the web service ended");
        line.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    // The 13 characters of the prefix are cut off by length, without comparing them. For
    // "listening on X" with the newline at index 14, the text kept starts at 13 and is 14 - 13 = 1
    // character long.
    service.url = line.substr(std::string("listening on ").size(),
                              line.find('\n') - std::string("listening on ").size());
}

// Sends the requests, at most `clients` in flight (all at once for 0), and waits for all;
// each one's seconds from its send to its reply.
std::vector<double> RunAll(Engine::HttpClient& client,
                           const std::vector<std::shared_ptr<Engine::HttpRequest>>& requests,
                           int clients, double& wallSeconds) {
    std::vector<double> latency(requests.size(), 0.0);
    std::vector<bool> seen(requests.size(), false);
    std::vector<Clock::time_point> sent(requests.size());
    // With no limit the first sendMore sends the whole list, and later calls find next at its end.
    const std::size_t limit = clients > 0 ? static_cast<std::size_t>(clients) : requests.size();
    const auto start = Clock::now();
    std::size_t next = 0;
    auto sendMore = [&](std::size_t inFlight) {
        for (; inFlight < limit && next < requests.size(); ++inFlight, ++next) {
            // The clock is read before Send, so time spent inside the client counts towards the
            // latency.
            sent[next] = Clock::now();
            client.Send(requests[next]);
        }
    };
    sendMore(0);
    std::size_t left = requests.size();
    while (left > 0) {
        client.WaitAndPoll(1);
        // One time serves all requests found finished in this pass, so a latency can include the
        // wait until the next pass noticed the reply.
        const auto now = Clock::now();
        for (std::size_t i = 0; i < next; ++i) {
            if (!seen[i] && requests[i]->IsDone()) {
                seen[i] = true;
                --left;
                latency[i] = std::chrono::duration<double>(now - sent[i]).count();
                // One failed request ends the whole run, since a quick error reply would otherwise
                // count as a fast success.
                if (!requests[i]->Succeeded())
                    throw std::runtime_error(fmt::format(
                        "a request failed: {} {}", requests[i]->Status(), requests[i]->Error()));
            }
        }
        // Sent minus finished is the number still in flight. With a limit of 10, next at 10 and
        // left down from 200 to 197, that is 10 - 3 = 7, so three more go out.
        sendMore(next - (requests.size() - left));
    }
    wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return latency;
}

// Blocks until this one request has finished, for the untimed steps of the setup and the probes.
// Returns the same request so that the caller can read its body.
std::shared_ptr<Engine::HttpRequest> Send(Engine::HttpClient& client,
                                          std::shared_ptr<Engine::HttpRequest> request) {
    client.Send(request);
    while (!request->IsDone())
        client.WaitAndPoll(50);
    if (!request->Succeeded())
        throw std::runtime_error(
            fmt::format("{} failed: {} {}", request->Url(), request->Status(), request->Body()));
    return request;
}

struct Figures {
    double requestsPerSecond = 0;
    double p99Ms = 0;
};

// Runs rounds + 1 batches through RunAll. Both count and rounds must be at least 1, which
// ParseSettings ensures; otherwise the lookups below would index an empty vector.
Figures Measure(Engine::HttpClient& client, int count, int clients, int rounds,
                const std::function<std::shared_ptr<Engine::HttpRequest>()>& make) {
    std::vector<Figures> all;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms up
        // The batch is built before RunAll starts its clock, so making the requests is not timed.
        // Each round needs new objects, because RunAll goes by their finished state.
        std::vector<std::shared_ptr<Engine::HttpRequest>> requests;
        for (int i = 0; i < count; ++i)
            requests.push_back(make());
        double wall = 0;
        std::vector<double> latency = RunAll(client, requests, clients, wall);
        if (round < 0)
            continue;
        std::sort(latency.begin(), latency.end());
        // The nearest rank, counted from zero: for 200 requests 0.99 * 200 = 198, so index 197,
        // with two slower ones above it. A single request gives ceil(0.99) - 1 = 0.
        const std::size_t index =
            static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(latency.size()))) - 1;
        all.push_back(Figures{static_cast<double>(count) / wall, latency[index] * 1000.0});
    }
    // Rounds are ordered by throughput alone, and the p99 printed is that of the chosen round.
    // Three rounds give index 1; four give index 2, the faster of the middle two.
    std::sort(all.begin(), all.end(), [](const Figures& a, const Figures& b) {
        return a.requestsPerSecond < b.requestsPerSecond;
    });
    return all[all.size() / 2];  // the median round
}

// The ceiling of successful logins on this machine now: password checks per second of
// `threads` threads hashing as the service does (PBKDF2-HMAC-SHA256, 32 bytes), nothing else.
double HashesPerSecond(int threads, int iterations) {
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    const auto start = Clock::now();
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            const unsigned char salt[16] = {};
            unsigned char out[32];
            while (!stop) {
                PKCS5_PBKDF2_HMAC("loadtest", 8, salt, sizeof salt, iterations, EVP_sha256(),
                                  sizeof out, out);
                ++done;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    for (auto& worker : workers)
        worker.join();
    // Each thread finishes and counts the hash it is on when stop is set, so the time is read
    // after the joins to cover those too. For example, 246 hashes in 3.075 s give 80 per second.
    return done / std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr const char* Usage =
    "usage: tavrin-webload [--files N] [--requests N] [--clients N] [--rounds N]\n"
    "                      [--pbkdf2-iterations N] [--threads N] [--database URL]\n"
    "  --files N            the account's files (default 3000)\n"
    "  --requests N         requests of each measurement (default 200)\n"
    "  --clients N          requests in flight at a time (default all of them at once)\n"
    "  --threads N          the service's request threads (default its own)\n"
    "  --database URL       the service's accounts and files in this empty PostgreSQL\n"
    "                       database (default SQLite in a temporary folder)\n"
    "  --rounds N           rounds measured; the median is printed (default 3)\n"
    "  --pbkdf2-iterations N  PBKDF2 rounds of the service's passwords (default 210000)\n"
    "  --help               print this and exit\n"
    "environment: none read; the web service it starts on a temporary data folder reads\n"
    "  TAVRIN_CONTENT_DIR   the built-in content folder (default the repository's content/)\n"
    "  TAVRIN_LOG_QUIET=1   no log output\n";

// The command line; false, with the reason printed, for a bad one.
bool ParseSettings(int argc, char** argv, Settings& settings) {
    // Options come as a name and a value, hence the step of two. When an option is repeated, the
    // last value wins.
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc) {
            settings.database = argv[i + 1];
            continue;
        }
        int* count = arg == "--files"               ? &settings.files
                     : arg == "--requests"          ? &settings.requests
                     : arg == "--clients"           ? &settings.clients
                     : arg == "--rounds"            ? &settings.rounds
                     : arg == "--pbkdf2-iterations" ? &settings.iterations
                     : arg == "--threads"           ? &settings.threads
                                                    : nullptr;
        if (count == nullptr || i + 1 >= argc) {
            fmt::print(stderr, "tavrin-webload: {} {}\n{}",
                       count == nullptr ? "unknown option" : "missing value after", arg, Usage);
            return false;
        }
        *count = 0;
        if (!Engine::NumberFormat::TryParseInt(argv[i + 1], *count) || *count <= 0) {
            fmt::print(stderr, "tavrin-webload: {} needs a positive whole number\n{}", arg, Usage);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // --help is looked for in every position before anything is parsed, so it works next to a bad
    // option too.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            fmt::print("{}", Usage);
            return 0;
        }
    }
    Settings settings;
    if (!ParseSettings(argc, argv, settings))
        return 2;
    const int fileCount = settings.files, requestCount = settings.requests;
    const int clients = settings.clients, rounds = settings.rounds;
    try {
        const fs::path root =
            fs::temp_directory_path() / fmt::format("tavrin-webload-{}", getpid());
        fs::create_directories(root / "data");
        fs::create_directories(root / "static");
        // Declared before service, and so destroyed after it: the service has ended by the time
        // its folder is removed and cannot write into it any more.
        struct Cleanup {
            fs::path root;
            ~Cleanup() { fs::remove_all(root); }
        } cleanup{root};
        Service service;
        StartService(service, root / "data", root / "static", settings);
        Engine::HttpClient client;
        const std::string api = service.url + "/api/v1/";

        // The login below and the login scenario at the end use the same address and password, so
        // the three must change together.
        Send(client, Engine::HttpRequest::PostForm(api + "join.php", {{"email", "load@example.org"},
                                                                      {"password", "loadtest"},
                                                                      {"firstName", "Load"},
                                                                      {"lastName", "Test"},
                                                                      {"gender", "Male"},
                                                                      {"country", "United Kingdom"},
                                                                      {"dob", "1990/01/01"},
                                                                      {"weight", "70"},
                                                                      {"height", "180"},
                                                                      {"ftp", "3"}}));
        // The reply gives the key for the sync and upload requests, and its length later sets the
        // size of the static file for the login anchor.
        auto login = Send(
            client, Engine::HttpRequest::PostForm(api + "login.php", {{"email", "load@example.org"},
                                                                      {"password", "loadtest"},
                                                                      {"udid", "load"},
                                                                      {"version", "0.1"}}));
        const std::string auth = Engine::Json::Parse(login->Body()).Value()["auth"];

        // The account's files: records of about a kilobyte each, as the game stores them.
        std::mt19937 random(7);
        // Both lists describe the same files: riders goes into the manifest, uploads carries the
        // contents. They must agree, or the device would not be in step.
        Engine::JsonNode riders = Engine::JsonNode::object();
        Engine::JsonNode uploads = Engine::JsonNode::array();
        const std::int64_t mtime = 1700000000;
        for (int i = 0; i < fileCount; ++i) {
            // The generator starts from a fixed number, so each run stores the same bytes.
            std::vector<std::uint8_t> bytes(1024);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            const std::string name = fmt::format("rider{:05d}", i);
            riders[name] = {{"mtime", mtime}, {"sha1", Engine::Digest::Sha1Hex(bytes)}};
            uploads.push_back(
                {{"file", name}, {"dataset", "riders"}, {"b64", Engine::Base64::Encode(bytes)}});
        }
        const std::string manifest = Engine::Json::Dump(Engine::JsonNode{{"riders", riders}});
        auto syncForm = [&](const std::string& listing) {
            return Engine::FormFields{{"auth", auth},
                                      {"udid", "load"},
                                      {"utc", "2026-01-01T00:00:00.0000000Z"},
                                      {"manifest", listing},
                                      {"version", "0.1"}};
        };
        // By the notes in AccountSeed.h a new account receives its built-in files at its first
        // sync, so this one gets that out of the way before anything is timed.
        Send(client, Engine::HttpRequest::PostForm(api + "sync.php", syncForm(manifest)));
        auto stored =
            Send(client, Engine::HttpRequest::PostForm(api + "updown.php",
                                                       {{"auth", auth},
                                                        {"udid", "load"},
                                                        {"uploads", Engine::Json::Dump(uploads)},
                                                        {"downloads", "[]"}}));
        // The request can succeed as a whole while its reply still lists errors. With files
        // missing, the figures would be for a smaller account than the one printed.
        if (!Engine::Json::Parse(stored->Body()).Value()["errors"].empty())
            throw std::runtime_error("the files were not all stored");

        fmt::print(
            "{} requests, {} at a time, {} files, PBKDF2 {} rounds, median of {} rounds, "
            "{}\n",
            requestCount, clients > 0 ? std::to_string(clients) : std::string("all"), fileCount,
            settings.iterations, rounds, settings.database.empty() ? "SQLite" : "PostgreSQL");
        fmt::print("{:<44} {:>10} {:>12} {:>10}\n", "request", "reply B", "requests/s", "p99 ms");
        const std::pair<const char*, std::string> scenarios[] = {
            {"sync, device in step (3,000-file manifest)", manifest},
            {"sync, new device (empty manifest)", "{}"},
        };
        for (const auto& scenario : scenarios) {
            const char* label = scenario.first;
            const std::string& listing = scenario.second;
            // An untimed request finds the size of the reply, which the static file has to match.
            auto probe =
                Send(client, Engine::HttpRequest::PostForm(api + "sync.php", syncForm(listing)));
            const std::size_t size = probe->Body().size();
            const std::string staticName = fmt::format("reply-{}.json", size);
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before the first request for it.
            std::ofstream(root / "static" / staticName) << std::string(size, 'x');
            const Figures sync = Measure(client, requestCount, clients, rounds, [&] {
                return Engine::HttpRequest::PostForm(api + "sync.php", syncForm(listing));
            });
            const Figures anchor = Measure(client, requestCount, clients, rounds, [&] {
                return Engine::HttpRequest::Get(service.url + "/static/" + staticName);
            });
            fmt::print("{:<44} {:>10} {:>12.0f} {:>10.1f}\n", label, size, sync.requestsPerSecond,
                       sync.p99Ms);
            fmt::print("{:<44} {:>10} {:>12.0f} {:>10.1f}\n", "  anchor: static file, same size",
                       size, anchor.requestsPerSecond, anchor.p99Ms);
        }
        // Successful password logins, each making a key (last: they prune the oldest keys).
        {
            const std::size_t size = login->Body().size();
            const std::string staticName = fmt::format("login-{}.json", size);
            std::ofstream(root / "static" / staticName) << std::string(size, 'x');
            const Figures logins = Measure(client, requestCount, clients, rounds, [&] {
                return Engine::HttpRequest::PostForm(api + "login.php",
                                                     {{"email", "load@example.org"},
                                                      {"password", "loadtest"},
                                                      {"udid", "load"},
                                                      {"version", "0.1"}});
            });
            const Figures anchor = Measure(client, requestCount, clients, rounds, [&] {
                return Engine::HttpRequest::Get(service.url + "/static/" + staticName);
            });
            // Without --threads this program does not learn how many threads the service chose, so
            // the ceiling is worked out for 8; the printed label names the number.
            const int threads = settings.threads > 0 ? settings.threads : 8;
            const double ceiling = HashesPerSecond(threads, settings.iterations);
            fmt::print("{:<44} {:>10} {:>12.0f} {:>10.1f}\n", "login, right password", size,
                       logins.requestsPerSecond, logins.p99Ms);
            fmt::print("{:<44} {:>10} {:>12.0f} {:>10.1f}\n", "  anchor: static file, same size",
                       size, anchor.requestsPerSecond, anchor.p99Ms);
            fmt::print("{:<44} {:>10} {:>12.0f} {:>10}\n",
                       fmt::format("  ceiling: PBKDF2 alone, {} threads", threads), "", ceiling,
                       "");
        }
        return 0;
    } catch (const std::exception& e) {
        // By now the locals of the try block are gone: the service has been stopped and the
        // temporary folder, service.log included, removed.
        fmt::print(stderr, "tavrin-webload: {}\n", e.what());
        return 1;
    }
}
