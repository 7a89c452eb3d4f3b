// The account pages of the web service in the browser's place.
#include "web/WebFixture.h"

namespace {

// Plays the browser: it sends plain page requests to the local service and carries the cookie and
// form token from one reply to the next by hand.
class AccountPagesTest : public WebTest {
protected:
    // An empty form makes a GET, any other a form-encoded POST; the caller has to encode the
    // values itself, such as %40 for @. Runs frames until the reply is in. Redirects come back as
    // replies of their own, so tests can read Location.
    std::shared_ptr<Engine::HttpRequest> Page(const std::string& path, const std::string& form = {},
                                              const std::string& cookie = {}) {
        auto request = form.empty()
                           ? Engine::HttpRequest::Get(Vendor::CurrentHost() + path)
                           : Engine::HttpRequest::Post(Vendor::CurrentHost() + path, form,
                                                       "application/x-www-form-urlencoded");
        if (!cookie.empty())
            request->AddHeader("Cookie", cookie);
        runtime.Http().Send(request);
        EXPECT_TRUE(Pump([&] { return request->IsDone(); }));
        return request;
    }
    // Returns the text between the two marks, or an empty string if the first is absent. If only
    // the second is absent, the count becomes huge and substr cuts it to the rest of the text.
    static std::string Between(const std::string& text, const std::string& before,
                               const std::string& after) {
        const auto start = text.find(before);
        if (start == std::string::npos)
            return {};
        const auto from = start + before.size();
        return text.substr(from, text.find(after, from) - from);
    }
};

TEST_F(AccountPagesTest, LogInChangeThePasswordAndDeleteTheAccount) {
    const auto [id, auth] = Join("pages@example.org");
    auto loginPage = Page("/login");
    EXPECT_EQ(loginPage->Status(), 200);
    EXPECT_NE(loginPage->Body().find("<form method=\"post\" action=\"/login\">"),
              std::string::npos);
    auto recovery = Page("/recovery");
    EXPECT_EQ(recovery->Status(), 200);
    EXPECT_NE(recovery->Body().find("--reset-password"), std::string::npos);
    EXPECT_EQ(Page("/account")->Header("Location"), "/login") << "not signed in";

    EXPECT_EQ(Page("/login", "email=pages%40example.org&password=wrong")->Status(), 401);
    auto login = Page("/login", "email=pages%40example.org&password=secret1");
    ASSERT_EQ(login->Status(), 303);
    // Keeps the name and value and drops the attributes: "a=b; Path=/" gives "a=b". The added
    // semicolon ends the pair even when no attributes follow.
    const std::string cookie = Between(*login->Header("Set-Cookie") + ";", "", ";");
    ASSERT_FALSE(cookie.empty());
    EXPECT_NE(login->Header("Set-Cookie")->find("HttpOnly"), std::string::npos);

    auto account = Page("/account", {}, cookie);
    ASSERT_EQ(account->Status(), 200);
    EXPECT_NE(account->Body().find("pages@example.org"), std::string::npos);
    // The token is embedded in the account page as a form field and has to accompany each change,
    // in addition to the cookie.
    const std::string csrf = Between(account->Body(), "name=\"csrf\" value=\"", "\"");
    ASSERT_FALSE(csrf.empty());

    // Without the page's own token nothing changes.
    EXPECT_EQ(
        Page("/account/password", "current=secret1&password=another1", cookie)->Header("Location"),
        "/login");
    // With a valid token the request gets as far as the password check, so the answer is 400 and
    // not the redirect to the login page.
    EXPECT_EQ(Page("/account/password", "csrf=" + csrf + "&current=wrong&password=another1", cookie)
                  ->Status(),
              400);
    // The old password still logs in, so neither refused attempt changed it.
    EXPECT_EQ(Login("pages@example.org", "secret1").first, id);

    auto changed =
        Page("/account/password", "csrf=" + csrf + "&current=secret1&password=another1", cookie);
    EXPECT_EQ(changed->Status(), 200);
    // Uses the key issued at registration, before the password changed.
    const WebReply oldKey = Post(
        "/api/v1/sync.php",
        {{"auth", auth}, {"udid", "d"}, {"utc", "now"}, {"manifest", "{}"}, {"version", "0.1"}});
    EXPECT_EQ(oldKey.status, 401) << "a new password revokes every key";
    EXPECT_EQ(Page("/account", {}, cookie)->Header("Location"), "/login")
        << "and every web session";

    // The change ended the first session, so deletion needs a new login with its own cookie and
    // token.
    auto again = Page("/login", "email=pages%40example.org&password=another1");
    const std::string cookie2 = Between(*again->Header("Set-Cookie") + ";", "", ";");
    const std::string csrf2 =
        Between(Page("/account", {}, cookie2)->Body(), "name=\"csrf\" value=\"", "\"");
    // The session and token are valid here; the outdated password alone causes the refusal.
    EXPECT_EQ(Page("/account/delete", "csrf=" + csrf2 + "&password=secret1", cookie2)->Status(),
              400);
    EXPECT_EQ(Page("/account/delete", "csrf=" + csrf2 + "&password=another1", cookie2)->Status(),
              200);
    // The password that was right a moment ago now brings an error, because the account is gone.
    const WebReply gone = Post("/api/v1/login.php", {{"email", "pages@example.org"},
                                                     {"password", "another1"},
                                                     {"udid", "d"},
                                                     {"version", "0.1"}});
    EXPECT_TRUE(gone.Json().contains("error"));
}

TEST(SyncManifest, ListsTheThirteenDatasetsInOrderAndOnlyDataFiles) {
    TempDir data{"tavrin-device"};
    Engine::FileSystem::SetDataFolder(data.Path());
    const auto riders = Kelm::DataManagement::GetUserDataPath(5) / "riders";
    std::filesystem::create_directories(riders);
    ASSERT_TRUE(Engine::FileSystem::WriteText(riders / "r1", "abc"));
    // Same content as r1, so only the name can keep it out of the manifest.
    ASSERT_TRUE(Engine::FileSystem::WriteText(riders / "r1.tmp", "abc"));
    // The manifest contains the modification time, so it is pinned to let the whole text be
    // compared.
    ASSERT_TRUE(Engine::FileSystem::SetLastWriteUnixSeconds(riders / "r1", 1234567890));
    const std::string manifest = Kelm::DataManagement::MakeManifest(5);
    // Datasets without files still appear as empty objects, and the order is fixed. The hash is
    // the SHA-1 of "abc".
    EXPECT_EQ(manifest,
              R"({"player":{},"maps":{},"races":{},"riders":{"r1":{"mtime":1234567890,)"
              R"("sha1":"a9993e364706816aba3e25717850c26c9cd0d89d"}},"routes":{},"teams":{},)"
              R"("staff":{},"raceresults":{},"sponsors":{},"kititems":{},"workouts":{},)"
              R"("activities":{},"misc":{}})");
    // The data folder is a static setting that would otherwise still name the temporary folder in
    // later tests.
    Engine::FileSystem::SetDataFolder(std::nullopt);
}

}  // namespace
