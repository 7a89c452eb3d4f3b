#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/PlayerData.h"
#include "tools/webservice/Accounts.h"

namespace WebService {

// The answers of a registration form, checked the way the game's registration steps check
// them; a refusal names the step to return to.
struct Registration {
    std::string error;  // empty when every answer is good
    std::string step;
    NewAccount account;
    Kelm::PlayerData profile;

    using Field = std::function<std::string(std::string_view name)>;
    static Registration Check(const Field& field, const std::vector<Kelm::Country>& countries);
    static bool IsValidEmail(std::string_view email);
};

}  // namespace WebService
