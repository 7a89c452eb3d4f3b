#pragma once

#include "tools/webservice/Service.h"

namespace WebService {

// The web API the game speaks: login, registration, account deletion, record deletion, and
// the two steps of the file sync. Every request that names files is confined to the account
// of its auth key; no account id is ever taken from the client.
void AddApiEndpoints(Service& service);

}  // namespace WebService
