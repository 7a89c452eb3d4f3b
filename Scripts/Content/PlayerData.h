#pragma once

#include <optional>
#include <string>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/Gender.h"
#include "engine/Services/DateTime.h"

namespace Kelm {

// The signed-in player's profile on this device.
class PlayerData : public DataItem {
public:
    // The web service's key for this account. A secret: it is kept out of the record's
    // JSON and stored on its own in a file only the owner can read (see Vendor).
    std::string auth;
    // The account's numeric id; stored, and the name of the account's folder.
    int id = 0;
    std::string username;  // the account's e-mail address
    std::string firstName;
    std::string lastName;
    Gender gender = Gender::Male;
    std::string countryCode = "US";  // a key of the store's country list
    double version = 0;              // the highest application version that used this profile
    Campaign campaign;               // the career state
    int weight = 80;                 // kg
    int height = 185;                // cm
    float ftp = 3;                   // W/kg
    int joined = 0;                  // the account's creation, Unix seconds (UTC)

    std::string FullName() const { return firstName + " " + lastName; }
    // joined as a UTC date and time.
    Engine::DateTime JoinedDate() const;

    // The stored auth key, or "NULL" when the account has none.
    std::string GetAuthKey() const { return auth.empty() ? "NULL" : auth; }
    // The stored value of the setting, else the setting's default; none for an id that
    // names no setting.
    std::optional<Engine::JsonNode> GetSetting(const std::string& id) const;
    // Removes every property whose key begins with the prefix.
    void PrunePropertiesStartingWith(const std::string& prefix);

    static void Describe(Engine::JsonFields<PlayerData>& f) {
        f.Base<DataItem>();
        f.Add("id", &PlayerData::id);
        f.Add("username", &PlayerData::username);
        f.Add("firstName", &PlayerData::firstName);
        f.Add("lastName", &PlayerData::lastName);
        f.Add("gender", &PlayerData::gender);
        f.Add("countryCode", &PlayerData::countryCode);
        f.Add("version", &PlayerData::version);
        f.Add("campaign", &PlayerData::campaign);
        f.Add("weight", &PlayerData::weight);
        f.Add("height", &PlayerData::height);
        f.Add("ftp", &PlayerData::ftp);
        f.Add("joined", &PlayerData::joined);
    }
};

}  // namespace Kelm
