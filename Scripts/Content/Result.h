#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/ResultType.h"
#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

class Rider;
struct OnlinePlayer;

// One row of a classification. Names, country and team are frozen when the rider is
// classified, so a result stays readable after the rider changes team or is deleted.
class Result {
public:
    std::string riderId;
    std::string firstName;
    std::string lastName;
    std::string countryCode;
    std::string teamName;
    std::string teamId;  // "" when the rider had no team
    ResultType type = ResultType::Individual;
    // In memory only: the rider object during a session, the online profile of an online row.
    Engine::Handle<Engine::GameObject> player;
    std::shared_ptr<OnlinePlayer> onlinePlayer;

    static void Describe(Engine::JsonFields<Result>& f) {
        f.Add("riderId", &Result::riderId);
        f.Add("firstName", &Result::firstName);
        f.Add("lastName", &Result::lastName);
        f.Add("countryCode", &Result::countryCode);
        f.Add("teamName", &Result::teamName);
        f.Add("teamId", &Result::teamId);
        f.Add("type", &Result::type);
    }

    // The stored rider of riderId; null when there is none.
    std::shared_ptr<Kelm::Rider> Rider() const;
    // The country of countryCode from the store's table; none for a code not in it.
    std::optional<Kelm::Country> Country() const;
    std::string FullName() const;
};

}  // namespace Kelm
