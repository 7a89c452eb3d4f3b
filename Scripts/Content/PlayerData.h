#pragma once

#include <string>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/Gender.h"

namespace Kelm {

// The signed-in player's profile on this device.
class PlayerData : public DataItem {
public:
    // The web service's key for this account. A secret: it is kept out of the record's
    // JSON and stored on its own in a file only the owner can read (see Vendor).
    std::string auth;
    // The account's numeric id; stored, and the name of the account's folder.
    int id = 0;
    Gender gender = Gender::Male;
    std::string countryCode = "US";  // a key of the store's country list
    Campaign campaign;               // the career state

    static void Describe(Engine::JsonFields<PlayerData>& f) {
        f.Base<DataItem>();
        f.Add("id", &PlayerData::id);
        f.Add("gender", &PlayerData::gender);
        f.Add("countryCode", &PlayerData::countryCode);
        f.Add("campaign", &PlayerData::campaign);
    }
};

}  // namespace Kelm
