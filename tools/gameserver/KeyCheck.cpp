/*
 * Posts an e-mail and auth key to the web service as a form and turns the reply into either a user
 * id or a refusal text. The HTTP client lives only for one call, so checks share nothing but the
 * service's URL.
 */
#include "tools/gameserver/KeyCheck.h"

#include <httplib.h>

#include "engine/Services/Json.h"

namespace GameServer {

KeyCheck::KeyCheck(std::string webUrl) : webUrl(std::move(webUrl)) {}

KeyCheck::Outcome KeyCheck::Check(const std::string& email, const std::string& authKey) const {
    httplib::Client client(webUrl);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const httplib::Params form{{"email", email}, {"auth", authKey}};
    const auto reply = client.Post("/api/v1/check-key.php", form);
    if (!reply) {
        return {std::nullopt, "The login service cannot be reached."};
    }
    const auto parsed = Engine::Json::Parse(reply->body);
    if (reply->status != 200 || !parsed || !parsed.Value().is_object()) {
        return {std::nullopt, "The login service gave no answer."};
    }
    const auto& body = parsed.Value();
    // Both keys are tested for presence before they are read. A userId sent as the string "42" is
    // no integer, so it ends in the refusal below.
    if (body.contains("success") && body["success"] == true && body.contains("userId") &&
        body["userId"].is_number_integer()) {
        return {body["userId"].get<int>(), ""};
    }
    return {std::nullopt, "Your login has expired. Please log in again."};
}

}  // namespace GameServer
