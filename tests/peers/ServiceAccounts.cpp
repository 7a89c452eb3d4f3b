/*
 * Creates a test account by posting a join form and then a login form to the web service. Post
 * starts each request as a routine in the game and runs frames until the callback has delivered
 * the body. Only the login reply is read; the join reply is dropped.
 */
#include "peers/ServiceAccounts.h"

#include <optional>

#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "engine/Engine.h"
#include "engine/Services/Json.h"
#include "support/FrameWait.h"

namespace {

std::string Post(Engine::Runtime& game, const std::string& url, WebForm form) {
    // Optional, so that an empty body still counts as an answer and ends the wait.
    std::optional<std::string> reply;
    Vendor::Instance()->StartRoutine(GameServerClient::PostURL(
        url, std::move(form),
        [&reply](bool, std::int64_t, std::string data) { reply = std::move(data); }, 10.0f));
    RunFramesUntilReply(game, [&] { return reply.has_value(); });
    return reply.value_or("");
}

}  // namespace

std::pair<int, std::string> EnrolOnWebService(Engine::Runtime& game, const std::string& baseUrl,
                                              const std::string& email,
                                              const std::string& firstName) {
    Post(game, baseUrl + "/api/v1/join.php",
         {{"email", email},
          {"password", "secret1"},
          {"firstName", firstName},
          {"lastName", "Lind"},
          {"gender", "Female"},
          {"country", "United Kingdom"},
          {"dob", "2000/02/29"},
          {"weight", "61.5"},
          {"height", "170"},
          {"ftp", "3.4"}});
    const auto login = Engine::Json::Parse(
        Post(game, baseUrl + "/api/v1/login.php",
             {{"email", email}, {"password", "secret1"}, {"udid", "device"}, {"version", "0.1"}}));
    if (!login)
        return {0, ""};
    // A reply that parses but lacks a field falls back to the same values as one that does not
    // parse.
    return {login.Value().value("userId", 0), login.Value().value("auth", std::string())};
}
