// Two service processes on one database, the way the service grows past one process: every
// request may reach either, so an account's keys, pending uploads and files live in the
// database alone. On SQLite both share the data folder; on PostgreSQL (with-postgresql.sh)
// both take the same URL.
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Services/Base64.h"
#include "engine/Services/Digest.h"
#include "web/WebFixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SharedDatabaseTest : public WebTest {
protected:
    void PointAt(const WebServicePeer& peer) {
        setenv("TAVRIN_WEB_URL", peer.BaseUrl().c_str(), 1);
    }
    WebReply Plan(const std::string& auth, const std::string& udid, const std::string& file,
                  const std::string& bytes) {
        const std::string manifest = R"({"riders":{")" + file +
                                     R"(":{"mtime":1700000000,"sha1":")" +
                                     Engine::Digest::Sha1Hex(bytes) + R"("}}})";
        return Post("/api/v1/sync.php", {{"auth", auth},
                                         {"udid", udid},
                                         {"utc", "now"},
                                         {"manifest", manifest},
                                         {"version", "0.1"}});
    }
    WebReply Upload(const std::string& auth, const std::string& udid, const std::string& file,
                    const std::string& bytes) {
        return Post("/api/v1/updown.php",
                    {{"auth", auth},
                     {"udid", udid},
                     {"uploads", R"([{"file":")" + file + R"(","dataset":"riders","b64":")" +
                                     Engine::Base64::Encode(bytes) + R"("}])"},
                     {"downloads", "[]"}});
    }
    static std::string Bytes(const fs::path& file) { return ReadText(file); }

    TempDir secondData{"tavrin-service"};
    // On SQLite the second process opens the first one's file.
    WebServicePeer second{TestDatabase::OnPostgres() ? secondData.Path() : serviceData.Path(),
                          databaseArgs};
};

TEST_F(SharedDatabaseTest, TwoProcessesServeTwoDevicesOfOneAccount) {
    const auto [id, authA] = Join("shared@example.org");
    PointAt(second);
    const auto [sameId, authB] = Login("shared@example.org", "secret1");
    ASSERT_EQ(sameId, id) << "the second process knows the account the first one made";

    // Each device plans and uploads through its own process, the two syncs interleaved.
    const std::string onA = "rider made on A", onB = "rider made on B";
    PointAtService();
    ASSERT_NE(Plan(authA, "device-a", "a", onA).data.find(R"("file":"a")"), std::string::npos);
    PointAt(second);
    ASSERT_NE(Plan(authB, "device-b", "b", onB).data.find(R"("file":"b")"), std::string::npos);
    PointAtService();
    const WebReply upA = Upload(authA, "device-a", "a", onA);
    EXPECT_TRUE(upA.Json()["errors"].empty()) << upA.data;
    PointAt(second);
    const WebReply upB = Upload(authB, "device-b", "b", onB);
    EXPECT_TRUE(upB.Json()["errors"].empty()) << upB.data;
    // A device's plan made by one process binds its uploads on the other too.
    PointAtService();
    Plan(authA, "device-a", "c", "asked for c");
    PointAt(second);
    EXPECT_EQ(Upload(authA, "device-a", "c", "not what was asked").Json()["errors"].size(), 1u);

    // The game's own sync of each device through the other process gets both files, and a key
    // made by one process works on the other.
    for (const auto& [peer, auth] : {std::pair{&second, authA}, std::pair{&service, authB}}) {
        TempDir device{"tavrin-device"};
        UseDevice(device);
        PointAt(*peer);
        ASSERT_TRUE(SyncAccount(id, auth).first);
        EXPECT_EQ(Bytes(FileOf(id, "riders", "a")), onA);
        EXPECT_EQ(Bytes(FileOf(id, "riders", "b")), onB);
    }
    UseDevice(*deviceA);
}

TEST_F(SharedDatabaseTest, GuessesSpreadOverBothProcessesShutTheAccountOutAtBoth) {
    const auto [id, auth] = Join("guessed@example.org");
    auto login = [&](const std::string& password) {
        return Post("/api/v1/login.php", {{"email", "guessed@example.org"},
                                          {"password", password},
                                          {"udid", "device"},
                                          {"version", "0.1"}})
            .Json();
    };
    // Three guesses at each process: neither alone has seen more than the free five.
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0)
            PointAtService();
        else
            PointAt(second);
        EXPECT_EQ(login("guess" + std::to_string(i))["error"], "Incorrect email or password");
    }
    for (const WebServicePeer* peer : {&service, &second}) {
        PointAt(*peer);
        const auto during = login("secret1");
        EXPECT_EQ(during["error"], "Incorrect email or password");
        EXPECT_FALSE(during.contains("auth"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    PointAt(second);
    EXPECT_EQ(login("secret1")["userId"], id);
    PointAtService();
}

TEST_F(SharedDatabaseTest, TheDatabasePasswordIsNeverLogged) {
    if (!TestDatabase::OnPostgres())
        GTEST_SKIP() << "SQLite has no password";
    const std::string url = databaseArgs.at(1);
    const std::string scheme = "postgresql://";
    const std::string credentials = url.substr(scheme.size(), url.find('@') - scheme.size());
    const std::string password = credentials.substr(credentials.find(':') + 1);
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(ReadText(serviceData.Path() / "service.log").find(password), std::string::npos);
    EXPECT_NE(ReadText(serviceData.Path() / "service.log").find("storage: PostgreSQL tavrin@"),
              std::string::npos);

    // A refused password ends the service with libpq's reason, the password nowhere in it.
    TempDir refusedData{"tavrin-service"};
    const std::string wrong = "wrong-password-7f3a";
    const std::string refusedUrl = scheme + "tavrin:" + wrong + url.substr(url.find('@'));
    EXPECT_ANY_THROW(WebServicePeer(refusedData.Path(), {"--database", refusedUrl}));
    const std::string log = ReadText(refusedData.Path() / "service.log");
    EXPECT_NE(log.find("cannot connect to PostgreSQL"), std::string::npos) << log;
    EXPECT_NE(log.find("password authentication failed"), std::string::npos) << log;
    EXPECT_EQ(log.find(wrong), std::string::npos) << log;
}

}  // namespace

TEST(DatabaseOption, OnlyAReachablePostgresqlUrlIsTaken) {
    auto exitCode = [](std::vector<std::string> args) {
        const int status = WebServicePeer::RunCommand(args, "new password\n");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(exitCode({"--database", "mysql://user@127.0.0.1/db"}), 2);
    EXPECT_EQ(exitCode({"--port", "0"}), 2) << "neither --data nor --database";
    // Nothing listens on port 1: the service says so and ends before it serves.
    EXPECT_EQ(exitCode({"--database", "postgresql://tavrin@127.0.0.1:1/none?connect_timeout=5",
                        "--reset-password", "a@example.org"}),
              1);
}
