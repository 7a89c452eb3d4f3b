// What the sync client does with a transfer reply, against a service of the test's own that
// answers with fixed replies.
#include <httplib.h>

#include <thread>

#include "engine/Services/Base64.h"
#include "engine/Services/Gzip.h"
#include "web/WebFixture.h"

namespace {

namespace fs = std::filesystem;

// Makes one payload entry in the form the transfer reply uses: the JSON record is gzipped first
// and Base64 encoded second, so that the binary result can stand in a JSON string.
std::string PayloadEntry(const std::string& dataset, const std::string& file,
                         const std::string& json) {
    const auto bytes = Engine::Gzip::Compress(json);
    return Engine::Json::Dump(Engine::JsonNode{
        {"dataset", dataset}, {"file", file}, {"b64", Engine::Base64::Encode(bytes)}});
}

// The sync asks for riders/r1 only; the transfer reply also carries files nobody asked for.
class SyncPayloadTest : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        server.Post("/api/v1/sync.php", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(
                R"({"upload": [], "delete": [], "download": [{"dataset": "riders", "file": "r1"}]})",
                "application/json");
        });
        // The reply is the same whatever the request lists, so r2 and TUNER arrive although the
        // plan above names r1 alone.
        server.Post("/api/v1/updown.php", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("{\"errors\": [], \"payload\": [" +
                                  PayloadEntry("riders", "r1", R"({"firstName":"Asked"})") + "," +
                                  PayloadEntry("riders", "r2", R"({"firstName":"Unasked"})") + "," +
                                  PayloadEntry("misc", "TUNER", "{}") + "]}",
                              "application/json");
        });
        // Binding comes before the thread starts, so the port is known here and no request can be
        // sent to a server that has no address yet. A failed bind gives no positive port and ends
        // the set-up.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        setenv("TAVRIN_WEB_URL", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }
    void TearDown() override {
        server.stop();
        // stop() has to come first, since the thread stays in listen_after_bind until then. If the
        // set-up ended at the port check, no thread was started, and join() on it would throw.
        if (thread.joinable())
            thread.join();
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(SyncPayloadTest, OnlyTheFilesAskedForAreWritten) {
    Engine::LogCapture log;
    const auto [result, error] = SyncAccount(41, "key-41");
    ASSERT_TRUE(result) << error.value_or("");
    EXPECT_TRUE(fs::exists(FileOf(41, "riders", "r1")));
    EXPECT_FALSE(fs::exists(FileOf(41, "riders", "r2")));
    EXPECT_FALSE(fs::exists(FileOf(41, "misc", "TUNER")));
    EXPECT_TRUE(log.Contains("Ignoring r2 of dataset riders: it was not asked for"));
    EXPECT_TRUE(log.Contains("Ignoring TUNER of dataset misc: it was not asked for"));
    // Three entries came and one was written, so the log may report one download; a count of 3
    // would mean the entries were taken unchecked.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Downloaded "), 1);
}

}  // namespace
