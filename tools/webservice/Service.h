#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/Net/FormEncoding.h"
#include "engine/Services/JsonReadContext.h"
#include "tools/webservice/AccountSeed.h"
#include "tools/webservice/Accounts.h"
#include "tools/webservice/Database.h"
#include "tools/webservice/ServiceOptions.h"

namespace WebService {

// The fields of a posted form; each name at most once.
class Form {
public:
    explicit Form(Engine::FormFields fields) : fields(std::move(fields)) {}
    const std::string* Find(std::string_view name) const;
    // The first of the names that is missing, or none.
    std::optional<std::string> Missing(std::initializer_list<std::string_view> names) const;

private:
    Engine::FormFields fields;
};

// A JSON reply and its status.
struct Reply {
    int status = 200;
    Engine::JsonNode body = Engine::JsonNode::object();

    static Reply Error(int status, std::string message);
};

// The local web service: an HTTP server on a thread pool with its accounts and files in
// SQLite. Endpoints are added by path; each request runs on one worker thread.
class Service {
public:
    using FormHandler = std::function<Reply(const Form&)>;

    explicit Service(ServiceOptions options);

    // A form post endpoint answering JSON: the body is size-checked and decoded before the
    // handler sees it, and any other method is refused.
    void AddFormEndpoint(const std::string& path, FormHandler handler);
    httplib::Server& Http() { return server; }

    // Binds the listening socket and returns its port (0 on failure).
    int Bind();
    // Serves until Stop.
    bool Run();
    // Safe from any thread, also before Run has started listening: Run then returns at once.
    void Stop();

    const ServiceOptions& Options() const { return options; }
    Database& Db() { return database; }
    const Accounts& Users() const { return accounts; }
    const AccountSeed& Seed() const { return seed; }

    static std::int64_t Now();
    static void SendJson(httplib::Response& response, const Reply& reply);

private:
    ServiceOptions options;
    Database database;
    Accounts accounts;
    AccountSeed seed;
    httplib::Server server;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> runEnded{false};
    std::set<std::string> formPaths;
};

}  // namespace WebService
