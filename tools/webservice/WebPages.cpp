/*
 * Serves the account pages as plain HTML forms on the service's HTTP server. A form post is
 * decoded into fields, and on the account forms it must carry both a live session cookie and that
 * session's csrf value before anything is changed. Password changes and account deletion run in
 * two steps: a read transaction checks the session and the password, then a write transaction
 * checks the session again and makes the change. Each handler ends in a full page or in a
 * redirect.
 */
#include "tools/webservice/WebPages.h"

#include <fmt/format.h>

#include "engine/Net/FormEncoding.h"
#include "engine/Services/AsciiText.h"
#include "tools/webservice/FileStore.h"

namespace WebService {

namespace {

// The login handler sets the cookie under this name and SessionToken looks it up, so both have to
// use the same one.
constexpr const char* SessionCookie = "tavrin_session";

// Works character by character, so the ampersands it writes are not escaped a second time. Quotes
// are covered too because AccountPage puts a result inside a quoted attribute.
std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// The title is escaped here, but body goes in as finished HTML, so callers must Escape whatever
// text they put into it.
void SendPage(httplib::Response& response, int status, std::string_view title,
              const std::string& body) {
    response.status = status;
    // With default-src 'none' the browser loads no scripts, styles or images, so a page that gains
    // any needs this policy widened. form-action does not fall back to default-src and has to be
    // named on its own.
    response.set_header("Content-Security-Policy", "default-src 'none'; form-action 'self'");
    response.set_header("X-Frame-Options", "DENY");
    // The account page holds an e-mail address and a csrf value, which should not stay in a
    // browser cache.
    response.set_header("Cache-Control", "no-store");
    response.set_content(fmt::format("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                     "<title>Tavrin - {0}</title></head>\n<body><h1>{0}</h1>\n"
                                     "{1}</body></html>\n",
                                     Escape(title), body),
                         "text/html; charset=utf-8");
}

void Redirect(httplib::Response& response, const char* to) {
    // 303 makes the browser fetch the target with GET even after a post, so reloading the page
    // does not send the form again.
    response.status = 303;
    response.set_header("Location", to);
}

// Walks the cookie header one semicolon at a time and returns the first match. For "a=1;
// tavrin_session=abc" the first part is passed over, the leading space of the second is dropped,
// and the result is "abc". No cookie and an empty cookie both give an empty string.
std::string SessionToken(const httplib::Request& request) {
    const std::string cookies = request.get_header_value("Cookie");
    const std::string wanted = std::string(SessionCookie) + "=";
    std::size_t start = 0;
    while (start < cookies.size()) {
        std::size_t end = cookies.find(';', start);
        if (end == std::string::npos)
            end = cookies.size();
        std::string_view cookie(cookies.data() + start, end - start);
        while (!cookie.empty() && cookie.front() == ' ')
            cookie.remove_prefix(1);
        // The equals sign in wanted keeps a longer name, such as tavrin_session2, from matching.
        // The value is copied out because the view points into the local header string.
        if (cookie.starts_with(wanted))
            return std::string(cookie.substr(wanted.size()));
        start = end + 1;
    }
    return {};
}

// The first field of that name wins, and a missing field cannot be told from an empty one.
std::string Field(const Engine::FormFields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

// An empty message leaves the notice out, which is how the first visit differs from a failed
// login.
std::string LoginForm(std::string_view message) {
    std::string html;
    if (!message.empty())
        html += "<p><strong>" + Escape(message) + "</strong></p>\n";
    html +=
        "<form method=\"post\" action=\"/login\">\n"
        "<p><label>Email <input type=\"email\" name=\"email\" required></label></p>\n"
        "<p><label>Password <input type=\"password\" name=\"password\" required></label></p>\n"
        "<p><button type=\"submit\">Log in</button></p>\n</form>\n"
        "<p><a href=\"/recovery\">Forgot your password?</a></p>\n";
    return html;
}

std::string AccountPage(const WebSession& session, std::string_view message) {
    // The same value goes into all three forms as a hidden field, and PostSession compares it when
    // one of them comes back.
    const std::string csrf = Escape(session.csrf);
    std::string html;
    if (!message.empty())
        html += "<p><strong>" + Escape(message) + "</strong></p>\n";
    html += "<p>Signed in as " + Escape(session.email) + "</p>\n";
    // Braces in this template are read by fmt, so a literal one would have to be doubled. Message
    // and e-mail are appended outside it, and braces in csrf do no harm since it is an argument.
    html += fmt::format(
        "<h2>Change password</h2>\n<form method=\"post\" action=\"/account/password\">\n"
        "<input type=\"hidden\" name=\"csrf\" value=\"{0}\">\n"
        "<p><label>Current password <input type=\"password\" name=\"current\" required>"
        "</label></p>\n"
        "<p><label>New password <input type=\"password\" name=\"password\" required>"
        "</label></p>\n"
        "<p><button type=\"submit\">Change password</button></p>\n</form>\n"
        "<p>Changing the password logs out every device.</p>\n"
        "<h2>Delete account</h2>\n<form method=\"post\" action=\"/account/delete\">\n"
        "<input type=\"hidden\" name=\"csrf\" value=\"{0}\">\n"
        "<p><label>Password <input type=\"password\" name=\"password\" required></label></p>\n"
        "<p><button type=\"submit\">Delete my account and all its data</button></p>\n</form>\n"
        "<form method=\"post\" action=\"/account/logout\">\n"
        "<input type=\"hidden\" name=\"csrf\" value=\"{0}\">\n"
        "<p><button type=\"submit\">Log out</button></p>\n</form>\n",
        csrf);
    return html;
}

// The signed-in session of a form post whose token matches, else none.
std::optional<WebSession> PostSession(Service& service, Transaction& tx,
                                      const httplib::Request& request,
                                      const Engine::FormFields& fields) {
    // The browser sends the cookie by itself, while the csrf field comes from a form this service
    // rendered, so both are required. The lookup runs in the caller's transaction, which ties the
    // check to the change made after it.
    auto session = service.Users().FindWebSession(tx, SessionToken(request), Service::Now());
    if (!session || Field(fields, "csrf") != session->csrf)
        return std::nullopt;
    return session;
}

}  // namespace

// The handlers keep a reference to service and run later, as requests come in, so service must
// outlive the serving loop.
void AddWebPages(Service& service) {
    httplib::Server& http = service.Http();
    http.Get("/login", [](const httplib::Request&, httplib::Response& response) {
        SendPage(response, 200, "Log in", LoginForm({}));
    });
    http.Post("/login", [&service](const httplib::Request& request, httplib::Response& response) {
        // A body that cannot be decoded is treated as a form without fields, so both lookups below
        // give empty text.
        const auto fields =
            Engine::FormEncoding::Decode(request.body).value_or(Engine::FormFields{});
        const std::string email = Field(fields, "email");
        const std::string password = Field(fields, "password");
        // Spellings that differ only in ASCII case share one throttle entry; CheckLogin still gets
        // the e-mail as typed.
        const std::string who = Engine::AsciiText::ToLower(email);
        // Stays empty both when the throttle refuses and when the login is wrong, so the two get
        // the same 401 answer and the page does not tell them apart.
        std::optional<std::string> token;
        if (service.Throttle().Allowed(who, request.remote_addr)) {
            const auto account = service.Users().CheckLogin(service.Db(), email, password);
            if (account) {
                service.Throttle().Succeeded(who);
                // Only opening the session needs the write transaction; the password was checked
                // before it began.
                token = service.Db().InTransaction(true, [&](Transaction& tx) {
                    return service.Users().OpenWebSession(tx, *account, Service::Now());
                });
            } else {
                service.Throttle().Failed(who, request.remote_addr);
            }
        }
        if (!token) {
            SendPage(response, 401, "Log in", LoginForm("Incorrect email or password"));
            return;
        }
        // HttpOnly hides the cookie from page scripts, SameSite=Strict keeps it off requests that
        // come from other sites, and Path=/ makes it reach every page here. With no expiry given,
        // it is a cookie for the browser session.
        response.set_header("Set-Cookie", std::string(SessionCookie) + "=" + *token +
                                              "; HttpOnly; SameSite=Strict; Path=/");
        Redirect(response, "/account");
    });
    http.Get("/account", [&service](const httplib::Request& request, httplib::Response& response) {
        // The session is returned out of the read transaction, and the page is built after that
        // has ended.
        const auto session = service.Db().InTransaction(false, [&](Transaction& tx) {
            return service.Users().FindWebSession(tx, SessionToken(request), Service::Now());
        });
        if (!session) {
            Redirect(response, "/login");
            return;
        }
        SendPage(response, 200, "Your account", AccountPage(*session, {}));
    });
    http.Post("/account/password", [&service](const httplib::Request& request,
                                              httplib::Response& response) {
        const auto fields =
            Engine::FormEncoding::Decode(request.body).value_or(Engine::FormFields{});
        const std::string password = Field(fields, "password");
        // The session and the current password first: nothing slow is done for a post
        // without them, and nothing slow runs under the write lock.
        std::optional<WebSession> kept;
        // The outcome is 0 for no valid session, 1 for a wrong current password, 2 for a refused
        // length and 3 to go ahead. kept is set for every value but 0, which the uses of it below
        // rely on.
        int outcome = service.Db().InTransaction(false, [&](Transaction& tx) -> int {
            kept = PostSession(service, tx, request, fields);
            if (!kept)
                return 0;
            if (!service.Users().CheckPassword(tx, kept->account, Field(fields, "current")))
                return 1;
            // size() counts bytes: three ASCII letters are refused and four pass. ResetPassword in
            // main.cpp applies the same limits, so change them together.
            if (password.size() <= 3 || password.size() > 1024)
                return 2;
            return 3;
        });
        if (outcome == 3) {
            const PasswordHash newHash = service.Users().HashNew(password);
            outcome = service.Db().InTransaction(true, [&](Transaction& tx) -> int {
                // The session may have been closed while the hash was computed, for instance by a
                // logout in another tab. Then the outcome falls back to 0 and no password is
                // written.
                if (!PostSession(service, tx, request, fields))
                    return 0;
                service.Users().SetPassword(tx, kept->account, newHash);
                return 3;
            });
        }
        if (outcome == 0) {
            Redirect(response, "/login");
        } else if (outcome == 3) {
            SendPage(response, 200, "Password changed",
                     "<p>Your password was changed. Every device has to log in again.</p>\n"
                     "<p><a href=\"/login\">Log in</a></p>\n");
        } else {
            // Shows the account page again with its csrf value, so the user can retry at once.
            SendPage(response, 400, "Your account",
                     AccountPage(*kept, outcome == 1 ? "The current password is not right"
                                                     : "Please enter a longer password"));
        }
    });
    http.Post("/account/delete", [&service](const httplib::Request& request,
                                            httplib::Response& response) {
        const auto fields =
            Engine::FormEncoding::Decode(request.body).value_or(Engine::FormFields{});
        std::optional<WebSession> kept;
        // The numbers differ from the password form: 0 is no valid session, 1 a wrong password and
        // 2 means delete.
        int outcome = service.Db().InTransaction(false, [&](Transaction& tx) -> int {
            kept = PostSession(service, tx, request, fields);
            if (!kept)
                return 0;
            return service.Users().CheckPassword(tx, kept->account, Field(fields, "password")) ? 2
                                                                                               : 1;
        });
        if (outcome == 2) {
            outcome = service.Db().InTransaction(true, [&](Transaction& tx) -> int {
                if (!PostSession(service, tx, request, fields))
                    return 0;
                // Files and user are removed in one transaction, so that neither is left without
                // the other.
                FileStore::DeleteAccount(tx, kept->account);
                service.Users().Delete(tx, kept->account);
                return 2;
            });
        }
        if (outcome == 0) {
            Redirect(response, "/login");
        } else if (outcome == 1) {
            SendPage(response, 400, "Your account",
                     AccountPage(*kept, "The password is not right"));
        } else {
            SendPage(response, 200, "Account deleted",
                     "<p>Your account and all its data were deleted.</p>\n");
        }
    });
    http.Post("/account/logout",
              [&service](const httplib::Request& request, httplib::Response& response) {
                  const auto fields =
                      Engine::FormEncoding::Decode(request.body).value_or(Engine::FormFields{});
                  // Check and close share one write transaction. A post that fails the check
                  // changes nothing and is still sent to the login page.
                  service.Db().InTransaction(true, [&](Transaction& tx) {
                      if (PostSession(service, tx, request, fields))
                          service.Users().CloseWebSession(tx, SessionToken(request));
                  });
                  Redirect(response, "/login");
              });
    http.Get("/recovery", [](const httplib::Request&, httplib::Response& response) {
        // Describes what ResetPassword in main.cpp does, including reading the password from
        // standard input, so the text has to follow changes to that command.
        SendPage(response, 200, "Forgotten password",
                 "<p>This web service runs on your own computer, so there is no e-mail to "
                 "send a reset link to. Whoever runs the service resets a password with its "
                 "own command, giving the new password on standard input:</p>\n"
                 "<pre>tavrin-webservice --data DATA-FOLDER --reset-password EMAIL</pre>\n"
                 "<p>The data folder is the one the service was started with (for the game's "
                 "own service: the folder \"webservice\" in the game's data folder). After the "
                 "reset every device has to log in again with the new password.</p>\n"
                 "<p><a href=\"/login\">Log in</a></p>\n");
    });
}

}  // namespace WebService
