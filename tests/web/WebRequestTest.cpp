// The HTTP client and the game's web request routine against the real web service and a
// listener that never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "engine/Net/FormEncoding.h"
#include "engine/Net/HttpWebFetch.h"
#include "web/WebFixture.h"

namespace {

namespace fs = std::filesystem;

// A loopback port whose connections are taken by the kernel and never answered.
class SilentListener {
public:
    SilentListener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 8);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~SilentListener() { close(fd); }
    std::string url;

private:
    int fd = -1;
};

struct Outcome {
    int calls = 0;
    bool result = true;
    std::int64_t status = 0;
    std::string data;
};

class WebRequestTest : public WebTest {
protected:
    WebRequestTest() {
        fs::create_directories(staticFolder.Path());
        std::ofstream(staticFolder / "empty.txt");
        std::ofstream(staticFolder / "four-k.txt") << std::string(4096, 'k');
    }

    ReqDeligate Record(Outcome& outcome) {
        return [&outcome](bool result, std::int64_t status, std::string data) {
            ++outcome.calls;
            outcome.result = result;
            outcome.status = status;
            outcome.data = std::move(data);
        };
    }

    TempDir staticFolder{"tavrin-static"};
    TempDir staticData{"tavrin-service"};
    WebServicePeer files{staticData.Path(), {"--static", staticFolder.Path().string()}};
};

TEST(FormEncoding, EncodesInOrderAndDecodesStrictly) {
    EXPECT_EQ(Engine::FormEncoding::Encode({{"b", "x y"}, {"a", "é&="}, {"c", "*-._~"}}),
              "b=x+y&a=%C3%A9%26%3D&c=*-._%7E");
    const auto back = Engine::FormEncoding::Decode("b=x+y&a=%C3%A9%26%3D&flag");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (Engine::FormFields{{"b", "x y"}, {"a", "é&="}, {"flag", ""}}));
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "a=%FF", "a=%C3", "%C0%AF=1"})
        EXPECT_FALSE(Engine::FormEncoding::Decode(bad)) << bad;
}

TEST_F(WebRequestTest, ReadsStatusHeadersAndBodies) {
    const std::string base = files.BaseUrl();
    auto get = Engine::HttpRequest::Get(base + "/static/four-k.txt");
    auto head = Engine::HttpRequest::Head(base + "/static/four-k.txt");
    auto empty = Engine::HttpRequest::Get(base + "/static/empty.txt");
    auto capped = Engine::HttpRequest::Get(base + "/static/four-k.txt");
    capped->SetMaxBodyBytes(1000);
    auto missing = Engine::HttpRequest::Get(base + "/static/none.txt");
    for (const auto& request : {get, head, empty, capped, missing})
        runtime.Http().Send(request);
    ASSERT_TRUE(Pump([&] {
        return get->IsDone() && head->IsDone() && empty->IsDone() && capped->IsDone() &&
               missing->IsDone();
    }));
    EXPECT_TRUE(get->Succeeded());
    EXPECT_EQ(get->Status(), 200);
    EXPECT_EQ(get->Body(), std::string(4096, 'k'));
    EXPECT_EQ(get->BytesReceived(), 4096u);
    EXPECT_EQ(get->ExpectedBytes(), 4096u);
    EXPECT_EQ(get->Progress(), 1.0f);
    EXPECT_EQ(get->Header("content-type"), "text/plain");
    EXPECT_TRUE(head->Succeeded());
    EXPECT_TRUE(head->Body().empty());
    EXPECT_EQ(head->Header("Content-Length"), "4096");
    EXPECT_TRUE(empty->Succeeded());
    EXPECT_EQ(empty->Body(), "");
    EXPECT_FALSE(capped->Succeeded());
    EXPECT_TRUE(capped->BodyTooLarge());
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_EQ(missing->Status(), 404);
}

TEST_F(WebRequestTest, TheRoutineReportsStatusRules) {
    Outcome notFound, emptyOk, refused;
    store->StartRoutine(GameServerClient::PostURL(files.BaseUrl() + "/api/v1/sync.php",
                                                  {{"auth", "x"}}, Record(notFound), 10.0f));
    store->StartRoutine(
        GameServerClient::GetURL(files.BaseUrl() + "/static/empty.txt", Record(emptyOk), 10.0f));
    store->StartRoutine(GameServerClient::GetURL("http://127.0.0.1:1/", Record(refused), 10.0f));
    ASSERT_TRUE(Pump([&] { return notFound.calls && emptyOk.calls && refused.calls; }));
    EXPECT_FALSE(notFound.result);
    EXPECT_EQ(notFound.status, 400) << "a form without its fields";
    EXPECT_NE(notFound.data.find("\"error\""), std::string::npos) << "the error body is passed";
    EXPECT_TRUE(emptyOk.result);
    EXPECT_EQ(emptyOk.status, 200);
    EXPECT_EQ(emptyOk.data, "");
    EXPECT_FALSE(refused.result);
    EXPECT_EQ(refused.status, 0) << "no reply: never 200";
    runtime.RunFrames(5);
    EXPECT_EQ(notFound.calls + emptyOk.calls + refused.calls, 3);
}

TEST_F(WebRequestTest, ATimeOutIsReportedOnceAndWaitsWhileTheGameIsPaused) {
    SilentListener silent;
    Outcome outcome;
    Engine::LogCapture log;
    store->StartRoutine(GameServerClient::GetURL(silent.url, Record(outcome), 10.0f));
    runtime.Clock().timeScale = 0.0f;
    runtime.RunFrames(1200);  // 20 s of paused frames
    EXPECT_EQ(outcome.calls, 0);
    runtime.Clock().timeScale = 1.0f;
    runtime.RunFrames(599);  // just under 10 s on the game clock
    EXPECT_EQ(outcome.calls, 0);
    runtime.RunFrames(2);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.status, 408);
    EXPECT_EQ(outcome.data, "Request Timed Out");
    runtime.RunFrames(600);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Request timed out."), 1);
}

TEST_F(WebRequestTest, AbandonedWithItsComponentNoCallbackComes) {
    SilentListener silent;
    Outcome outcome;
    auto other = runtime.CreateObject("Screen");
    auto owner = other->AddComponent<Vendor>();
    owner->StartRoutine(GameServerClient::GetURL(silent.url, Record(outcome), 10.0f));
    runtime.Destroy(*other);
    runtime.RunFrames(1000);
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(runtime.Http().InFlight(), 0u) << "the request was aborted and released";
}

}  // namespace

namespace {

TEST_F(WebRequestTest, DownloadsGoOverTheHttpClientWithTheirOwnTimeOut) {
    Engine::HttpWebFetch transport;
    Engine::FetchRequest file{files.BaseUrl() + "/static/four-k.txt"};
    Engine::FetchRequest missing{files.BaseUrl() + "/static/none.txt"};
    SilentListener silent;
    Engine::FetchRequest slow{silent.url, Engine::FetchMethod::Get, 2.0f};
    auto got = transport.Fetch(file);
    auto notThere = transport.Fetch(missing);
    ASSERT_TRUE(Pump([&] { return got->isDone && notThere->isDone; }));
    EXPECT_TRUE(got->Succeeded());
    EXPECT_EQ(got->body.size(), 4096u);
    EXPECT_EQ(got->Header("Content-Type"), "text/plain");
    EXPECT_EQ(got->progress, 1.0f);
    EXPECT_FALSE(notThere->Succeeded());
    EXPECT_EQ(notThere->status, 404);

    auto waiting = transport.Fetch(slow);
    runtime.RunFrames(119);
    EXPECT_FALSE(waiting->isDone);
    runtime.RunFrames(2);
    EXPECT_TRUE(waiting->isDone);
    EXPECT_FALSE(waiting->Succeeded());
    EXPECT_EQ(waiting->error, "Request Timed Out");
}

}  // namespace

namespace {

TEST(WebServiceAddress, TheSettingIsABaseAddressOrTheLocalDefault) {
    const struct {
        const char* setting;
        const char* host;
    } cases[] = {
        {nullptr, "http://127.0.0.1:8080"},
        {"", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:5000/", "http://127.0.0.1:5000"},
        {"https://tavrin.example.org", "https://tavrin.example.org"},
        {"ftp://tavrin.example.org", "http://127.0.0.1:8080"},
        {"http://bad host", "http://127.0.0.1:8080"},
        {"http://h/?x=1", "http://127.0.0.1:8080"},
    };
    for (const auto& c : cases) {
        if (c.setting != nullptr)
            setenv("TAVRIN_WEB_URL", c.setting, 1);
        else
            unsetenv("TAVRIN_WEB_URL");
        EXPECT_EQ(Vendor::CurrentHost(), c.host) << (c.setting ? c.setting : "(unset)");
    }
    unsetenv("TAVRIN_WEB_URL");
}

}  // namespace
