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
#include "tools/webservice/FairGate.h"
#include "tools/webservice/GuardedServer.h"
#include "tools/webservice/LoginThrottle.h"
#include "tools/webservice/ServiceOptions.h"

namespace WebService {

// The fields of a posted form; each name at most once.
class Form {
public:
    Form(Engine::FormFields fields, std::string address)
        : fields(std::move(fields)), address(std::move(address)) {}
    const std::string* Find(std::string_view name) const;
    // The first of the names that is missing, or none.
    std::optional<std::string> Missing(std::initializer_list<std::string_view> names) const;
    // The client's address.
    const std::string& Address() const { return address; }

private:
    Engine::FormFields fields;
    std::string address;
};

// A JSON reply and its status.
struct Reply {
    int status = 200;
    Engine::JsonNode body = Engine::JsonNode::object();

    static Reply Error(int status, std::string message);
};

// The one large field of a streamed form endpoint: its decoded bytes as they arrive, then the
// rest of the form once the body is in.
class StreamedField {
public:
    virtual ~StreamedField() = default;
    // False stops reading the body; Finish then gives the reply.
    virtual bool Write(std::string_view bytes) = 0;
    // fieldSeen: the form had the field (perhaps empty).
    virtual Reply Finish(const Form& form, bool fieldSeen) = 0;
};

// The local web service: an HTTP server with its accounts and files in its storage (SQLite
// or PostgreSQL). Each connection is read by a thread of its own under a deadline; at most
// --threads requests run at once.
class Service {
public:
    using FormHandler = std::function<Reply(const Form&)>;
    // Made when the streamed field begins, with the fields before it (or at the end when the
    // form has none).
    using StreamedFieldOpener = std::function<std::unique_ptr<StreamedField>(const Form& before)>;

    // Held while a request does its work (database, hashing): at most --threads at once.
    class WorkerSlot {
    public:
        explicit WorkerSlot(Service& service) : slots(service.workers) { slots.Enter(); }
        ~WorkerSlot() { slots.Leave(); }
        WorkerSlot(const WorkerSlot&) = delete;
        WorkerSlot& operator=(const WorkerSlot&) = delete;

    private:
        FairGate& slots;
    };

    explicit Service(ServiceOptions options);

    // A form post endpoint answering JSON: the body is size-checked and decoded before the
    // handler sees it, and any other method is refused.
    void AddFormEndpoint(const std::string& path, FormHandler handler);
    // A form post endpoint whose field `field` is never held whole: it goes to the
    // StreamedField as the body arrives, the other fields are kept as AddFormEndpoint keeps
    // them. The StreamedField takes worker slots for its own work.
    void AddStreamingFormEndpoint(const std::string& path, std::string field,
                                  StreamedFieldOpener open);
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
    LoginThrottle& Throttle() { return throttle; }
    const AccountSeed& Seed() const { return seed; }

    static std::int64_t Now();
    static void SendJson(httplib::Response& response, const Reply& reply);

private:
    // False (with the reply made) when the request is no form or announces too large a body.
    static bool AcceptForm(const httplib::Request& request, httplib::Response& response,
                           std::size_t cap);

    ServiceOptions options;
    Database database;
    Accounts accounts;
    AccountSeed seed;
    LoginThrottle throttle;
    GuardedServer server;
    // Requests run at once: the rest wait here in the order they came, their connections held
    // by their own threads.
    FairGate workers;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> runEnded{false};
    std::set<std::string> formPaths;
};

}  // namespace WebService
