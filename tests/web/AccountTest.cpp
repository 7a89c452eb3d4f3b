// Registration, login, keys and account deletion through the game's web requests against
// the real local web service.
#include "web/WebFixture.h"

namespace {

class AccountTest : public WebTest {};

TEST_F(AccountTest, RegistersLogsInAndRefusesAWrongPassword) {
    const auto [id, auth] = Join("ada@example.org");
    EXPECT_GT(id, 0);
    // At four bits a character, as in hexadecimal, 32 characters carry 128 bits.
    EXPECT_GE(auth.size(), 32u) << "at least 128 random bits";

    const WebReply wrong = Post(
        "/api/v1/login.php",
        {{"email", "ada@example.org"}, {"password", "nope1"}, {"udid", "d"}, {"version", "0.1"}});
    // The refusal is told in the JSON body and not by a failed request, so the game can show the
    // message.
    EXPECT_TRUE(wrong.result) << "a refused login is a reply the game reads";
    EXPECT_EQ(wrong.Json()["error"], "Incorrect email or password");
    EXPECT_FALSE(wrong.Json().contains("auth"));

    // A second login gives a new key; both stay valid for a saved-account login.
    const auto [again, secondKey] = Login("ADA@example.org", "secret1");
    // The address was typed in capitals and still finds the same account.
    EXPECT_EQ(again, id);
    EXPECT_NE(secondKey, auth);
    for (const std::string& key : {auth, secondKey}) {
        // With isAuth set, the password field carries a key from an earlier login in place of the
        // password.
        const WebReply saved = Post("/api/v1/login.php", {{"email", "ada@example.org"},
                                                          {"password", key},
                                                          {"udid", "d"},
                                                          {"version", "0.1"},
                                                          {"isAuth", "true"}});
        EXPECT_EQ(saved.Json()["success"], true);
        EXPECT_EQ(saved.Json()["userId"], id);
    }
}

TEST_F(AccountTest, AResetPasswordRevokesEveryKey) {
    const auto [id, auth] = Join("bo@example.org");
    // The command below works on the service's own data, so the service is down while it runs and
    // is started again afterwards.
    service.Stop();
    auto command = [this](std::vector<std::string> args) {
        // Puts the data folder in front and the database options behind, so the command opens the
        // same store as the service. The new password is handed over as a line of input.
        args.insert(args.begin(), {"--data", serviceData.Path().string()});
        args.insert(args.end(), databaseArgs.begin(), databaseArgs.end());
        return WebServicePeer::RunCommand(args, "brand-new\n");
    };
    EXPECT_EQ(command({"--pbkdf2-iterations", "1000", "--reset-password", "bo@example.org"}), 0);
    // An unknown address must end with a non-zero exit code.
    EXPECT_NE(command({"--reset-password", "nobody@example.org"}), 0);
    service.Start();
    PointAtService();

    const WebReply saved = Post("/api/v1/login.php", {{"email", "bo@example.org"},
                                                      {"password", auth},
                                                      {"udid", "d"},
                                                      {"version", "0.1"},
                                                      {"isAuth", "true"}});
    EXPECT_TRUE(saved.Json().contains("error"));
    // Tells the game to ask for the password again, since the stored key will not work any more.
    // Sync with the same key fails by status 401 instead.
    EXPECT_EQ(saved.Json()["reauthenticate"], true);
    const WebReply sync = Post(
        "/api/v1/sync.php",
        {{"auth", auth}, {"udid", "d"}, {"utc", "now"}, {"manifest", "{}"}, {"version", "0.1"}});
    EXPECT_FALSE(sync.result);
    EXPECT_EQ(sync.status, 401);
    EXPECT_EQ(Login("bo@example.org", "brand-new").first, id);
}

TEST_F(AccountTest, RegistrationNamesTheStepOfABadAnswer) {
    struct Case {
        const char* field;
        const char* value;
        const char* step;
    };
    // Each case spoils one field of an otherwise valid form, so the step in the reply must be that
    // field's. 2001 was no leap year and has no 29 February, "7O" ends in the letter O, and "nan"
    // is text that number parsers may accept.
    const Case cases[] = {
        {"email", "not-an-address", "Email"},
        {"email", "a@b.", "Email"},
        {"lastName", "", "Names"},
        {"gender", "Robot", "Gender"},
        {"country", "Atlantis", "Country"},
        {"dob", "2001/02/29", "DateOfBirth"},
        {"dob", "9999/12/31", "DateOfBirth"},
        {"dob", "1899/12/31", "DateOfBirth"},
        {"weight", "200.5", "Weight"},
        {"weight", "7O", "Weight"},
        {"height", "99", "Height"},
        {"ftp", "nan", "Power"},
        {"password", "abc", "Password"},
    };
    for (const Case& c : cases) {
        WebForm form = JoinForm("case@example.org");
        // Bound by reference, so the value is replaced inside the form itself.
        for (auto& [name, value] : form) {
            if (name == c.field)
                value = c.value;
        }
        const WebReply reply = Post("/api/v1/join.php", form);
        EXPECT_EQ(reply.Json()["step"], c.step) << c.field << "=" << c.value;
        EXPECT_TRUE(reply.Json().contains("error"));
    }
    // Once this registers the address, the same one in different letter case is refused at the
    // email step.
    Join("case@example.org");
    const WebReply twice = Post("/api/v1/join.php", JoinForm("Case@Example.org"));
    EXPECT_EQ(twice.Json()["step"], "Email");
}

TEST_F(AccountTest, DeletingTheAccountNeedsItsPassword) {
    const auto [id, auth] = Join("cy@example.org");
    // A valid key is not enough to delete the account; the password is checked as well.
    const WebReply wrong =
        Post("/api/v1/delete-account.php", {{"auth", auth}, {"udid", "d"}, {"password", "wrong"}});
    EXPECT_FALSE(wrong.result);
    EXPECT_NE(wrong.status, 200);
    const WebReply right = Post("/api/v1/delete-account.php",
                                {{"auth", auth}, {"udid", "d"}, {"password", "secret1"}});
    EXPECT_TRUE(right.result);
    EXPECT_EQ(right.status, 200);
    // The address and password are those of the deleted account, so the login must now fail.
    const WebReply gone = Post(
        "/api/v1/login.php",
        {{"email", "cy@example.org"}, {"password", "secret1"}, {"udid", "d"}, {"version", "0.1"}});
    EXPECT_TRUE(gone.Json().contains("error"));
    // The address is free again.
    EXPECT_GT(Join("cy@example.org").first, id);
}

TEST_F(AccountTest, MalformedRequestsGetClearErrorsAndChangeNothing) {
    const auto [id, auth] = Join("dee@example.org");
    // Sends the body exactly as given. A form helper would encode the fields properly and so
    // repair the malformed input these cases need.
    auto raw = [&](Engine::HttpMethod method, const std::string& path, std::string body,
                   const std::string& type) {
        std::shared_ptr<Engine::HttpRequest> request;
        if (method == Engine::HttpMethod::Post)
            request =
                Engine::HttpRequest::Post(Vendor::CurrentHost() + path, std::move(body), type);
        else
            request = Engine::HttpRequest::Get(Vendor::CurrentHost() + path);
        runtime.Http().Send(request);
        EXPECT_TRUE(Pump([&] { return request->IsDone(); }));
        return request;
    };
    const std::string form = "application/x-www-form-urlencoded";
    // A well-formed deletion to which the cases append their fault: a repeated field, an escape
    // that is not hexadecimal, or the byte FF, which never occurs in UTF-8.
    const std::string good = "auth=" + auth + "&udid=d&file=X&dataset=riders";
    struct Case {
        Engine::HttpMethod method;
        std::string path;
        std::string body;
        std::string type;
        long status;
    };
    // The manifest cases give riders a number instead of an object, then an mtime of 2^64 - 1,
    // which does not fit a signed 64-bit integer, then -1. The hash in those two has the right
    // length of 40, which leaves the mtime as the fault. A wrong method, content type or path has
    // its own status.
    const Case cases[] = {
        {Engine::HttpMethod::Get, "/api/v1/sync.php", "", form, 405},
        {Engine::HttpMethod::Post, "/api/v1/delete.php", "auth=" + auth + "&udid=d", form, 400},
        {Engine::HttpMethod::Post, "/api/v1/delete.php", good + "&file=Y", form, 400},
        {Engine::HttpMethod::Post, "/api/v1/delete.php", good + "%G1", form, 400},
        {Engine::HttpMethod::Post, "/api/v1/delete.php", good + "%FF", form, 400},
        {Engine::HttpMethod::Post, "/api/v1/delete.php", good, "application/json", 415},
        {Engine::HttpMethod::Post, "/api/v1/sync.php",
         "auth=" + auth + "&udid=d&utc=x&version=1&manifest=%7B%22riders%22%3A1%7D", form, 400},
        {Engine::HttpMethod::Post, "/api/v1/sync.php",
         "auth=" + auth +
             "&udid=d&utc=x&version=1&manifest=%7B%22riders%22%3A%7B%22r%22%3A%7B%22mtime%22%3A"
             "18446744073709551615%2C%22sha1%22%3A%22" +
             std::string(40, 'a') + "%22%7D%7D%7D",
         form, 400},
        {Engine::HttpMethod::Post, "/api/v1/sync.php",
         "auth=" + auth +
             "&udid=d&utc=x&version=1&manifest=%7B%22riders%22%3A%7B%22r%22%3A%7B%22mtime%22%3A"
             "-1%2C%22sha1%22%3A%22" +
             std::string(40, 'a') + "%22%7D%7D%7D",
         form, 400},
        {Engine::HttpMethod::Post, "/api/v1/updown.php",
         "auth=" + auth + "&udid=d&uploads=nope&downloads=%5B%5D", form, 400},
        {Engine::HttpMethod::Post, "/api/v1/no-such.php", good, form, 404},
    };
    for (const Case& c : cases) {
        auto request = raw(c.method, c.path, c.body, c.type);
        EXPECT_EQ(request->Status(), c.status) << c.path << " " << c.body;
        // Errors must be JSON with a text under "error", even for an unknown path or method.
        auto body = Engine::Json::Parse(request->Body());
        ASSERT_TRUE(body) << request->Body();
        EXPECT_TRUE(body.Value()["error"].is_string());
    }
    // Still the seeded account: nothing was deleted.
    const auto [result, error] = SyncAccount(id, auth);
    EXPECT_TRUE(result);
    EXPECT_TRUE(std::filesystem::exists(FileOf(id, "player", "USERDATA")));
}

TEST(ServiceLimits, AnOversizedBodyIsRefused) {
    TempDir data{"tavrin-service"};
    // The body limit is 4096 bytes and the form exceeds 20000. It also carries no key, yet the
    // answer is 413 and not 401, so the size is what gets it refused.
    WebServicePeer small(data.Path(), {"--max-body", "4096"});
    Engine::Runtime runtime;
    auto request = Engine::HttpRequest::PostForm(small.BaseUrl() + "/api/v1/sync.php",
                                                 {{"manifest", std::string(20000, 'x')}});
    runtime.Http().Send(request);
    ASSERT_TRUE(RunFramesUntilReply(runtime, [&] { return request->IsDone(); }));
    EXPECT_EQ(request->Status(), 413);
}

TEST(ServiceLifetime, ATermSignalStopsItCleanly) {
    TempDir data{"tavrin-service"};
    WebServicePeer peer(data.Path());
    // Stop returns the raw wait status. WIFEXITED is true if the process ended by itself and was
    // not killed by the signal; only then does WEXITSTATUS mean anything.
    const int status = peer.Stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
