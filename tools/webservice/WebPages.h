#pragma once

#include "tools/webservice/Service.h"

namespace WebService {

// The account pages opened in the browser: "/login" (log in), "/account" (change the
// password, delete the account, log out) and "/recovery" (how a password is reset). Plain
// HTML forms; a signed-in browser holds a random session cookie, and every form that changes
// something carries the session's own token.
void AddWebPages(Service& service);

}  // namespace WebService
