// The web service against slow and silent clients, password guessing, two devices of one
// account at once, other local users and stale keys, each through the real service.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "engine/Net/FormEncoding.h"
#include "engine/Services/Base64.h"
#include "engine/Services/Digest.h"
#include "web/WebFixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int PortOf(const std::string& baseUrl) {
    return std::stoi(baseUrl.substr(baseUrl.rfind(':') + 1));
}

// A loopback connection to the service, closed when this goes away.
class Connection {
public:
    // Plain sockets let the tests choose when each byte leaves, which an HTTP client would not. A
    // failed connect does not throw; it only leaves connected false.
    explicit Connection(int port) {
        // Close-on-exec keeps the descriptor out of processes started later. A child holding a
        // copy would keep the connection open after this object has closed its own.
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { close(fd); }
    // The destructor closes the descriptor, so a copy would close it a second time, perhaps after
    // the number has been given to another file.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // True only when the whole text was taken. Without MSG_NOSIGNAL, writing to a connection the
    // service has closed would end the test process with SIGPIPE; this way it is just a false.
    bool Send(std::string_view text) {
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // Everything until the service closes the connection, or until maxMs pass.
    std::string ReadToEnd(int maxMs, bool* closed = nullptr) {
        std::string all;
        const auto deadline = Clock::now() + std::chrono::milliseconds(maxMs);
        for (;;) {
            // Worked out anew each round against one fixed deadline, so a peer that keeps sending
            // a little cannot stretch the wait.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ready{fd, POLLIN, 0};
            // Running out of time and a failing poll both end the loop here, with closed left as
            // it was.
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[4096];
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative result a reset; both count as closed. It is
            // set nowhere else, which lets a caller tell a close from a time-out even when no text
            // came.
            if (got <= 0) {
                if (closed != nullptr)
                    *closed = true;
                break;
            }
            all.append(buffer, static_cast<std::size_t>(got));
        }
        return all;
    }
    bool connected = false;

private:
    int fd = -1;
};

// Clients that open a request and then send one byte of it every two seconds, for at most
// maxSeconds; they stop when this goes away.
class SlowClients {
public:
    // All connections are opened and have sent their first letter before the thread starts, so the
    // list does not change while the thread walks it.
    SlowClients(int port, int count, int maxSeconds) {
        for (int i = 0; i < count; ++i)
            connections.push_back(std::make_unique<Connection>(port));
        for (auto& connection : connections)
            connection->Send("P");
        pacer = std::thread([this, maxSeconds] {
            // The "P" has already gone out, so this continues with the rest of POST.
            const std::string request = "OST /api/v1/login.php HTTP/1.1\r\nHost: x\r\n";
            // Sleeps in steps of 100 ms and not two seconds, so that the destructor waits only
            // briefly for the thread to see stop.
            for (int tick = 0; tick < maxSeconds * 10 && !stop; ++tick) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // Every twentieth tick sends: ticks 19, 39, 59 and so on, which is after 2, 4 and
                // 6 seconds.
                if (tick % 20 != 19)
                    continue;
                // Tick 19 gives index 0, the "O", and tick 39 index 1, the "S". In 8 seconds just
                // four bytes follow the "P", so no request gets as far as its path. The zero
                // behind the byte ends the text that Send is given.
                const char next[2] = {request[static_cast<std::size_t>(tick / 20) % request.size()],
                                      0};
                for (auto& connection : connections)
                    connection->Send(next);
            }
        });
    }
    // The thread uses the connections, so it has to be joined before the members are destroyed.
    ~SlowClients() {
        stop = true;
        pacer.join();
    }

private:
    std::vector<std::unique_ptr<Connection>> connections;
    // Atomic because the destructor sets it while the thread reads it.
    std::atomic<bool> stop{false};
    std::thread pacer;
};

// Returns status line, headers and body as one text. ReadToEnd knows no content length, so the
// request asks for a close; if the service kept the connection open, the call would last the full
// maxMs.
std::string Get(int port, const std::string& path, int maxMs) {
    Connection connection(port);
    connection.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return connection.ReadToEnd(maxMs);
}

// A transfer takes two steps: SyncPlan sends a manifest of what the device has and gets back the
// files the service wants, then Upload sends their bytes. The service remembers the plan between
// the two, and the tests play with that memory.
class ServiceDefenceTest : public WebTest {
protected:
    WebReply LoginWith(const std::string& email, const std::string& password,
                       const std::string& udid = "device") {
        return Post("/api/v1/login.php",
                    {{"email", email}, {"password", password}, {"udid", udid}, {"version", "0.1"}});
    }
    WebReply SyncPlan(const std::string& auth, const std::string& udid,
                      const std::string& manifest) {
        return Post("/api/v1/sync.php", {{"auth", auth},
                                         {"udid", udid},
                                         {"utc", "now"},
                                         {"manifest", manifest},
                                         {"version", "0.1"}});
    }
    // The reply lists the files refused under "errors", so an empty list means that the upload was
    // taken.
    WebReply Upload(const std::string& auth, const std::string& udid, const std::string& file,
                    const std::string& bytes) {
        return Post("/api/v1/updown.php",
                    {{"auth", auth},
                     {"udid", udid},
                     {"uploads", R"([{"file":")" + file + R"(","dataset":"riders","b64":")" +
                                     Engine::Base64::Encode(bytes) + R"("}])"},
                     {"downloads", "[]"}});
    }
    // For "a" this gives {"riders":{"a":{"mtime":1700000000,"sha1":"..."}}}. The hash has to be of
    // the same bytes that Upload sends later. The name goes in unescaped, so it must hold no
    // quotes.
    static std::string ManifestOf(const std::string& file, const std::string& bytes) {
        return R"({"riders":{")" + file + R"(":{"mtime":1700000000,"sha1":")" +
               Engine::Digest::Sha1Hex(bytes) + R"("}}})";
    }
};

TEST_F(ServiceDefenceTest, SlowClientsNeverHoldUpANormalRequest) {
    const int port = PortOf(service.BaseUrl());
    // Eight seconds is the longest the slow clients go on; the three requests below with their
    // pauses need about two and a half, so all of them run beside the slow ones.
    SlowClients slow(port, 64, 8);
    // Gives the service time to take in the 64 connections before the first measurement.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        // The read may take far longer than the one second allowed, so a slow service shows up as
        // a measured time and not as a cut-off reply.
        const std::string reply = Get(port, "/login", 10000);
        const auto took = Clock::now() - start;
        // rfind with position 0 looks only at the start, so this asks whether the reply begins
        // with that status.
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 80);
        EXPECT_LT(took, std::chrono::seconds(1)) << "with 64 slow clients connected";
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
}

TEST(ServiceDeadline, ASilentOrTricklingClientIsCutOffAtItsDeadline) {
    TempDir data{"tavrin-service"};
    // A deadline of two seconds keeps the test short and lies well below the limits checked
    // further down.
    WebServicePeer peer(data.Path(), {"--request-timeout", "2"});
    const int port = PortOf(peer.BaseUrl());
    Connection silent(port);
    Connection trickling(port);
    ASSERT_TRUE(silent.connected && trickling.connected);
    const auto start = Clock::now();
    bool trickleClosed = false;
    // Needs a thread of its own because the main one is blocked reading from the silent
    // connection. The head has 30 bytes, so at 250 ms each it would take 7.5 seconds, past the
    // deadline and past the limit of 7 checked below. It also lacks the empty line that ends a
    // request.
    std::thread trickle([&] {
        const std::string head = "GET /login HTTP/1.1\r\nHost: x\r\n";
        for (std::size_t i = 0; i < head.size() && !trickleClosed; ++i) {
            // Sending fails once the service has closed the connection, and there is no point in
            // going on.
            if (!trickling.Send(head.substr(i, 1)))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    bool silentClosed = false;
    // Reading may go on for 8 seconds and the limit is 6, so a close is told from a read that ran
    // out both by the flag and by the time.
    silent.ReadToEnd(8000, &silentClosed);
    EXPECT_TRUE(silentClosed);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
    trickling.ReadToEnd(8000, &trickleClosed);
    trickleClosed = true;
    trickle.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(7)) << "a byte now and then buys nothing";
    // A well-behaved client is still answered after both were cut off.
    EXPECT_EQ(Get(port, "/login", 5000).rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(ServiceDefenceTest, ConcurrentLoginsAllSucceedWithKeysOfTheirOwn) {
    TempDir data{"tavrin-service"};
    // The high iteration count makes each login costly, so that the 16 below overlap on the 8
    // threads instead of finishing one by one.
    std::vector<std::string> args = {"--pbkdf2-iterations", "50000", "--threads", "8"};
    args.insert(args.end(), databaseArgs.begin(), databaseArgs.end());
    WebServicePeer slowHash(data.Path(), args);
    // Points the fixture's own calls, Join here and SyncPlan at the end, at this peer and not at
    // the fixture's service.
    setenv("TAVRIN_WEB_URL", slowHash.BaseUrl().c_str(), 1);
    const auto [id, firstKey] = Join("many@example.org");
    const int port = PortOf(slowHash.BaseUrl());
    const std::string body = "email=many%40example.org&password=secret1&udid=d&version=0.1";
    // Sized before the threads start: each writes to its own element, so the vector must not grow
    // and needs no lock.
    std::vector<std::string> replies(16);
    std::vector<std::thread> clients;
    for (auto& reply : replies) {
        clients.emplace_back([&reply, port, &body] {
            Connection connection(port);
            connection.Send(
                "POST /api/v1/login.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
            reply = connection.ReadToEnd(30000);
        });
    }
    // The replies may be read only after all threads have ended.
    for (auto& client : clients)
        client.join();
    std::set<std::string> keys{firstKey};
    for (const std::string& reply : replies) {
        // The body starts after the empty line, whose four characters are skipped.
        auto json = Engine::Json::Parse(reply.substr(reply.find("\r\n\r\n") + 4));
        ASSERT_TRUE(json) << reply;
        EXPECT_EQ(json.Value().value("userId", 0), id);
        keys.insert(json.Value().value("auth", std::string()));
    }
    // One key from joining and 16 from the logins: a set drops duplicates, so 17 means that no two
    // were the same.
    EXPECT_EQ(keys.size(), 17u);
    // One of the keys is put to use, to show that it is valid and not just different from the
    // others.
    const WebReply plan = SyncPlan(*keys.rbegin(), "d", "{}");
    EXPECT_EQ(plan.status, 200) << plan.data;
}

TEST_F(ServiceDefenceTest, TwoDevicesOfOneAccountSyncAtTheSameTime) {
    const auto [id, auth] = Join("both@example.org");
    const std::string onA = "rider made on A", onB = "rider made on B";
    // Both plans are made before either upload, which is the order in which a shared list of
    // wanted files would lose the first device's entry.
    const WebReply planA = SyncPlan(auth, "device-a", ManifestOf("a", onA));
    ASSERT_NE(planA.data.find(R"("file":"a")"), std::string::npos) << planA.data;
    const WebReply planB = SyncPlan(auth, "device-b", ManifestOf("b", onB));
    ASSERT_NE(planB.data.find(R"("file":"b")"), std::string::npos) << planB.data;

    // Both transfers run after both plans: neither plan took the other's uploads away.
    const WebReply upA = Upload(auth, "device-a", "a", onA);
    const WebReply upB = Upload(auth, "device-b", "b", onB);
    EXPECT_TRUE(upA.Json()["errors"].empty()) << upA.data;
    EXPECT_TRUE(upB.Json()["errors"].empty()) << upB.data;

    // A device's own next sync does replace what it was asked for before.
    SyncPlan(auth, "device-a", ManifestOf("c", "c"));
    // An empty manifest offers nothing, so the service now wants nothing from this device and the
    // earlier wish for "c" is gone. The upload below is therefore refused with one error.
    SyncPlan(auth, "device-a", "{}");
    EXPECT_EQ(Upload(auth, "device-a", "c", "c").Json()["errors"].size(), 1u);
    // Another device cannot send what only this one was asked for.
    SyncPlan(auth, "device-a", ManifestOf("d", "d"));
    EXPECT_EQ(Upload(auth, "device-b", "d", "d").Json()["errors"].size(), 1u);

    // A third device with an empty folder has to receive both files, which shows that they were
    // stored for the account and not just accepted.
    TempDir deviceC{"tavrin-device"};
    UseDevice(deviceC);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    EXPECT_TRUE(fs::exists(FileOf(id, "riders", "a")));
    EXPECT_TRUE(fs::exists(FileOf(id, "riders", "b")));
}

TEST_F(ServiceDefenceTest, RepeatedWrongPasswordsShutTheAccountOutForAGrowingDelay) {
    // The first delay is about a second and the second about two, so the pauses below are set just
    // above or below those. Changing the service's delays means changing them here.
    const auto [id, auth] = Join("guess@example.org");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(LoginWith("guess@example.org", "guess" + std::to_string(i)).Json()["error"],
                  "Incorrect email or password");
    // Shut out: even the right password is refused, with the game's own text.
    const WebReply during = LoginWith("GUESS@example.org", "secret1");
    // The text is the same as for a wrong password, so the reply does not give away that the
    // account is shut out.
    EXPECT_EQ(during.Json()["error"], "Incorrect email or password");
    EXPECT_FALSE(during.Json().contains("auth"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // The pause of 1.2 seconds outlasts the first delay, and the right password works again.
    EXPECT_EQ(LoginWith("guess@example.org", "secret1").Json()["userId"], id);

    // After the success the count starts again. Each failure past the free ones doubles the
    // delay; refusals while shut out are not counted, so guessing then cannot prolong it.
    for (int i = 0; i < 6; ++i)
        LoginWith("guess@example.org", "wrong");
    // Lets the first delay run out, so that the next wrong password is judged and counted instead
    // of being turned away.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    LoginWith("guess@example.org", "wrong again");
    // 1.2 seconds would have been enough for the first delay but not for the doubled one, so the
    // right password is still refused.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_TRUE(LoginWith("guess@example.org", "secret1").Json().contains("error"))
        << "the second delay is two seconds";
    // Together with the pause before, 2.2 seconds have passed since the last counted failure, just
    // over the two. The refused attempt in between has not started the delay again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(LoginWith("guess@example.org", "secret1").Json()["userId"], id);
}

TEST_F(ServiceDefenceTest, ManyFailuresFromOneAddressShutItOut) {
    // This account has no failed login of its own. The 21 failures below go to 21 different names,
    // one each, so a count per account could not shut anyone out; the refusal has to come from the
    // address they share.
    const auto [id, auth] = Join("victim@example.org");
    for (int i = 0; i < 21; ++i)
        LoginWith("nobody" + std::to_string(i) + "@example.org", "x");
    EXPECT_TRUE(LoginWith("victim@example.org", "secret1").Json().contains("error"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(LoginWith("victim@example.org", "secret1").Json()["userId"], id);
}

TEST_F(ServiceDefenceTest, DeletingTheAccountIsLimitedTheSameWay) {
    const auto [id, auth] = Join("keepme@example.org");
    // The key is captured by a copy under its own name because a structured binding cannot be
    // captured directly in C++17.
    auto remove = [&, auth = auth](const std::string& password) {
        return Post("/api/v1/delete-account.php",
                    {{"auth", auth}, {"udid", "d"}, {"password", password}});
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(remove("wrong").status, 403);
    EXPECT_EQ(remove("secret1").status, 403) << "shut out: the right password waits too";
    // The key goes on working during the delay: what is shut out is the checking of passwords, not
    // the account's sync.
    EXPECT_EQ(SyncPlan(auth, "d", "{}").status, 200) << "the account is still there";
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(remove("secret1").status, 200);
}

// The service's peak resident memory so far, from /proc (kB).
long PeakResidentKb(pid_t pid) {
    // The line looks like "VmHWM:   51200 kB". Six characters are cut off, and stol skips the
    // blanks and stops before the unit, giving 51200.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    // Reached when the process is gone or has no such line; the caller checks for a value above
    // zero.
    return -1;
}

TEST(ServiceMemory, ALargeUploadIsStoredWithoutHoldingTheWholeBody) {
    // Freed memory is reused at once, so the peak shows what is live, not what was freed.
    const char* previous = getenv("ASAN_OPTIONS");
    // Copied at once, since the setenv below may invalidate the pointer getenv returned.
    const std::string kept = previous != nullptr ? previous : "";
    // The option is added behind those already set, with a colon between: "a=1" becomes
    // "a=1:quarantine_size_mb=0". It has to be in place before the peer starts, as a process gets
    // its environment at its start.
    setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
    TempDir data{"tavrin-service"};
    WebServicePeer peer(data.Path());
    // The service has its copy by now, so the test's own environment is put back, or cleared if
    // there was none.
    if (previous != nullptr)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    const int port = PortOf(peer.BaseUrl());
    auto post = [port](const std::string& path, const std::string& body) {
        Connection connection(port);
        connection.Send("POST " + path +
                        " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
        return connection.ReadToEnd(120000);
    };
    ASSERT_NE(post("/api/v1/join.php",
                   "email=big%40example.org&password=secret1&firstName=A&lastName=B&gender=Male&"
                   "country=United+Kingdom&dob=1990%2F01%2F01&weight=70&height=180&ftp=3")
                  .find("\"success\":true"),
              std::string::npos);
    const std::string login =
        post("/api/v1/login.php", "email=big%40example.org&password=secret1&udid=d&version=1");
    const auto keyAt = login.find("\"auth\":\"");
    ASSERT_NE(keyAt, std::string::npos) << login;
    // The text searched for is 8 characters long and the key behind it 64.
    const std::string key = login.substr(keyAt + 8, 64);

    // 24 files of 1 MiB each: a body of about 34 MB.
    constexpr int Files = 24;
    constexpr std::size_t FileBytes = 1024 * 1024;
    Engine::JsonNode manifest = Engine::JsonNode::object();
    std::string uploads = "[";
    // A fixed seed gives the same bytes on every run. It is not reset between files, so each file
    // has other contents and another hash.
    std::uint32_t seed = 12345;
    for (int i = 0; i < Files; ++i) {
        std::string bytes(FileBytes, '\0');
        for (char& c : bytes) {
            // The product wraps at 32 bits, which is well defined for unsigned numbers. The top
            // byte is used because the low bits of such a generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        const std::string name = "big" + std::to_string(i);
        manifest["riders"][name] = {{"mtime", 1700000000},
                                    {"sha1", Engine::Digest::Sha1Hex(bytes)}};
        uploads += std::string(i > 0 ? "," : "") + R"({"file":")" + name +
                   R"(","dataset":"riders","b64":")" + Engine::Base64::Encode(bytes) + R"("})";
    }
    uploads += "]";
    // The plan comes first because the service accepts only files it has asked for. Finding the
    // last one, big23, shows that the list reaches to the end.
    const std::string plan =
        post("/api/v1/sync.php", "auth=" + key + "&udid=d&utc=now&version=1&manifest=" +
                                     Engine::FormEncoding::EncodeComponent(manifest.dump()));
    ASSERT_NE(plan.find("\"file\":\"big23\""), std::string::npos) << plan.substr(0, 300);

    const std::string body = "auth=" + key +
                             "&udid=d&uploads=" + Engine::FormEncoding::EncodeComponent(uploads) +
                             "&downloads=%5B%5D";
    uploads = std::string();
    // The peak never falls, so it is read before and after: the difference is what the upload
    // added on top of the start and the plan.
    const long before = PeakResidentKb(peer.Pid());
    const std::string reply = post("/api/v1/updown.php", body);
    const long after = PeakResidentKb(peer.Pid());
    ASSERT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 300);
    EXPECT_NE(reply.find("\"errors\":[]"), std::string::npos) << reply.substr(0, 300);
    // Rules out the -1 of a failed reading, which would falsify the difference.
    ASSERT_GT(before, 0);
    const long grewKb = after - before;
    std::printf("body %zu MB, peak grew by %ld MB\n", body.size() >> 20, grewKb >> 10);
    // 16 times 1048576 bytes over 1024 is 16384 kB, or 16 MiB. The body is more than twice that,
    // so a service holding all of it at once could not stay below.
    EXPECT_LT(grewKb, static_cast<long>(16 * FileBytes / 1024))
        << "a few files at a time, not the " << (body.size() >> 20) << " MB body";
}

// A database from before pending uploads were kept per device: the old table holds only what
// a sync in flight had asked for, so the service starts over with it and keeps every file.
TEST(ServiceUpgrade, ADatabaseWithTheOldPendingUploadsIsTakenOver) {
    TempDir data{"tavrin-service"};
    // The folder and the database have to be there before the service starts, so that it finds an
    // old one instead of making its own.
    fs::create_directories(data.Path());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data.Path() / "webservice.sqlite").c_str(), &db), SQLITE_OK);
        // The old pending_uploads has no udid column, which is how it differs from the table
        // looked for at the end. The row in files has to come through.
        const char* old =
            "CREATE TABLE pending_uploads (account_id INTEGER NOT NULL, dataset TEXT NOT NULL, "
            "name TEXT NOT NULL, mtime INTEGER NOT NULL, sha1 TEXT NOT NULL, PRIMARY KEY "
            "(account_id, dataset, name));"
            "INSERT INTO pending_uploads VALUES (1, 'riders', 'r', 1, 'x');"
            "CREATE TABLE files (account_id INTEGER NOT NULL, dataset TEXT NOT NULL, name TEXT "
            "NOT NULL, mtime INTEGER NOT NULL, sha1 TEXT NOT NULL, deleted INTEGER NOT NULL "
            "DEFAULT 0, data BLOB, UNIQUE (account_id, dataset, name));"
            "INSERT INTO files VALUES (7, 'riders', 'kept', 5, 'y', 0, x'01');";
        ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    {
        // The block ends the service again before the database is opened below, so the test looks
        // at what it left on disk.
        WebServicePeer peer(data.Path());
        EXPECT_TRUE(peer.Running());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data.Path() / "webservice.sqlite").c_str(), &db), SQLITE_OK);
    // Gives -1 when the query yields no row. A statement that fails to compile stays null, which
    // step answers with an error and finalize ignores, so bad SQL also ends as -1 and fails the
    // comparison.
    auto count = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        const int rows =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return rows;
    };
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM pragma_table_info('pending_uploads') WHERE name = 'udid'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM files WHERE name = 'kept'"), 1) << "files are kept";
    sqlite3_close(db);
}

TEST(ServiceFiles, TheFolderAndTheDatabaseArePrivateWhateverTheUmask) {
    TempDir data{"tavrin-service"};
    // With 022 new folders would usually get 0755 and files 0644. The service inherits the mask,
    // so the stricter modes below must be its own doing.
    const mode_t previous = umask(022);
    // An optional lets the peer start between the two umask calls and still live to the end of the
    // test.
    std::optional<WebServicePeer> peer;
    peer.emplace(data.Path());
    // The mask belongs to the whole process, so it is put back before anything else here creates
    // files.
    umask(previous);
    Engine::Runtime runtime;
    auto joined =
        Engine::HttpRequest::PostForm(peer->BaseUrl() + "/api/v1/join.php", {{"email", "x"}});
    // The reply is not looked at: the request is there so that the service has been at work before
    // the modes are read.
    runtime.Http().Send(joined);
    for (int i = 0; i < 20000 && !joined->IsDone(); ++i) {
        runtime.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Keeps the nine permission bits only; a missing path gives -1, which matches no mode.
    auto mode = [](const fs::path& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(data.Path()), 0700);
    EXPECT_EQ(mode(data.Path() / "webservice.sqlite"), 0600);
    // SQLite keeps these beside the database in write-ahead mode and they can hold the same data.
    // They need not exist at this moment, so a missing one is passed over.
    for (const char* side : {"webservice.sqlite-wal", "webservice.sqlite-shm"}) {
        if (fs::exists(data.Path() / side))
            EXPECT_EQ(mode(data.Path() / side), 0600) << side;
    }
}

TEST(ServiceLifetimes, KeysAndWebSessionsExpire) {
    TempDir data{"tavrin-service"};
    // Two seconds for both, and the pauses of 3.2 seconds below leave more than a second to spare.
    WebServicePeer peer(data.Path(), {"--key-lifetime", "2", "--session-lifetime", "2"});
    const int port = PortOf(peer.BaseUrl());
    auto post = [port](const std::string& path, const std::string& body) {
        Connection connection(port);
        connection.Send("POST " + path +
                        " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
        return connection.ReadToEnd(10000);
    };
    const std::string join =
        "email=old%40example.org&password=secret1&firstName=A&lastName=B&gender=Male&"
        "country=United+Kingdom&dob=1990%2F01%2F01&weight=70&height=180&ftp=3";
    ASSERT_NE(post("/api/v1/join.php", join).find("\"success\":true"), std::string::npos);
    const std::string login =
        post("/api/v1/login.php", "email=old%40example.org&password=secret1&udid=d&version=1");
    const auto keyAt = login.find("\"auth\":\"");
    ASSERT_NE(keyAt, std::string::npos) << login;
    const std::string key = login.substr(keyAt + 8, 64);
    const std::string sync = "auth=" + key + "&udid=d&utc=now&manifest=%7B%7D&version=1";
    // The same request is sent before and after the pause, so the changed status can only come
    // from the age of the key.
    EXPECT_EQ(post("/api/v1/sync.php", sync).rfind("HTTP/1.1 200", 0), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    EXPECT_EQ(post("/api/v1/sync.php", sync).rfind("HTTP/1.1 401", 0), 0u) << "the key expired";
    // The game can log in with its saved key in place of the password, marked by isAuth. With an
    // expired one the reply asks for the password again.
    const std::string saved = post("/api/v1/login.php", "email=old%40example.org&password=" + key +
                                                            "&udid=d&version=1&isAuth=true");
    EXPECT_NE(saved.find("\"reauthenticate\":true"), std::string::npos);

    const std::string page = post("/login", "email=old%40example.org&password=secret1");
    const auto cookieAt = page.find("Set-Cookie: ");
    ASSERT_NE(cookieAt, std::string::npos) << page;
    // The prefix "Set-Cookie: " has 12 characters. What lies between it and the first semicolon is
    // the name and value, which is all a client sends back.
    const std::string cookie = page.substr(cookieAt + 12, page.find(';', cookieAt) - cookieAt - 12);
    // Each call opens a new connection, so the cookie alone ties it to the session.
    auto account = [&] {
        Connection connection(port);
        connection.Send("GET /account HTTP/1.1\r\nHost: x\r\nConnection: close\r\nCookie: " +
                        cookie + "\r\n\r\n");
        return connection.ReadToEnd(10000);
    };
    EXPECT_EQ(account().rfind("HTTP/1.1 200", 0), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    // An expired session is sent to the login page and not answered with an error.
    EXPECT_NE(account().find("Location: /login"), std::string::npos) << "the session expired";
}

}  // namespace
