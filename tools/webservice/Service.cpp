/*
 * Serves HTTP: it reads form posts within a size limit, hands them to registered handlers and
 * sends their replies as JSON. AddFormEndpoint collects a whole form before calling its handler;
 * AddStreamingFormEndpoint passes one field on piece by piece. Both start with AcceptForm, which
 * judges the headers before the body is read. Endpoints have to be added before Run, because
 * connection threads then read formPaths without a lock. Bind comes before Run, which serves until
 * Stop is called from another thread.
 */
#include "tools/webservice/Service.h"

#include <fmt/format.h>

#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "engine/Services/NumberFormat.h"
#include "tools/webservice/FormStream.h"

namespace WebService {

// Null means the field was not sent; a field sent empty is found. The pointer is into this form
// and lasts no longer than it does.
const std::string* Form::Find(std::string_view name) const {
    for (const auto& [key, value] : fields) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

std::optional<std::string> Form::Missing(std::initializer_list<std::string_view> names) const {
    for (const std::string_view name : names) {
        if (Find(name) == nullptr)
            return std::string(name);
    }
    return std::nullopt;
}

Reply Reply::Error(int status, std::string message) {
    Reply reply;
    reply.status = status;
    reply.body["error"] = std::move(message);
    return reply;
}

Service::Service(ServiceOptions given)
    : options(std::move(given)),
      database(Database::StorageAt(options.database.empty()
                                       ? (options.data / "webservice.sqlite").string()
                                       : options.database)),
      accounts(options.iterations,
               Accounts::Lifetimes{options.keyLifetimeSeconds, options.sessionLifetimeSeconds}),
      seed(options.content),
      throttle(database),
      workers(options.threads) {
    const int connections = options.connections;
    // These threads read requests and send replies; handlers of plain forms also need a worker
    // slot. The server owns the pool it is given.
    server.new_task_queue = [connections] { return new httplib::ThreadPool(connections); };
    server.SetRequestTimeout(std::chrono::seconds(options.requestTimeoutSeconds));
    // Form endpoints check their own size (to answer 413 in JSON); this bounds the rest.
    server.set_payload_max_length(options.maxBodyBytes + 1);
    // A connection thread serves one connection at a time: an idle kept-alive connection
    // would hold it from every other client, so each connection carries one request.
    server.set_keep_alive_max_count(1);
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        fmt::print(stderr, "{} {} {}\n", request.method, request.path, response.status);
    });
    // Runs before routing, where a GET on a form path would end as a 404. The body is left unread,
    // so the connection cannot carry another request and is closed.
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (formPaths.contains(request.path) && request.method != "POST") {
                response.set_header("Allow", "POST");
                response.set_header("Connection", "close");
                SendJson(response, Reply::Error(405, "Only POST is accepted here"));
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr e) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& error) {
                what = error.what();
            } catch (...) {
            }
            fmt::print(stderr, "error in {}: {}\n", request.path, what);
            SendJson(response, Reply::Error(500, "The service had an internal error"));
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A reply that already has a body, such as the JSON from AcceptForm, is kept; only bare
        // errors get a text here.
        if (response.body.empty()) {
            const char* text = response.status == 404   ? "Not found"
                               : response.status == 413 ? "The request is too large"
                               : response.status == 400 ? "The request could not be read"
                                                        : "The request was refused";
            SendJson(response, Reply::Error(response.status, text));
        }
    });
    if (options.staticFolder)
        server.set_mount_point("/static", options.staticFolder->string());
}

std::int64_t Service::Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Service::SendJson(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    // By default dump throws on text that is not valid UTF-8; replace puts U+FFFD in its place, so
    // such a reply still goes out.
    response.set_content(
        reply.body.dump(-1, ' ', false, Engine::JsonNode::error_handler_t::replace),
        "application/json");
}

bool Service::AcceptForm(const httplib::Request& request, httplib::Response& response,
                         std::size_t cap) {
    const std::string type = request.get_header_value("Content-Type");
    // Only the start is compared, so a parameter such as "; charset=UTF-8" may follow.
    if (type.rfind("application/x-www-form-urlencoded", 0) != 0) {
        response.set_header("Connection", "close");
        SendJson(response,
                 Reply::Error(415, "Expected a form (application/x-www-form-urlencoded)"));
        return false;
    }
    std::int64_t announced = 0;
    const std::string length = request.get_header_value("Content-Length");
    // A chunked request announces no length and passes here; the endpoints count its bytes as they
    // come. A length that is no number is refused like one too large.
    if (!length.empty() && (!Engine::NumberFormat::TryParseInt64(length, announced) ||
                            announced < 0 || static_cast<std::uint64_t>(announced) > cap)) {
        response.set_header("Connection", "close");
        SendJson(response, Reply::Error(413, "The request is too large"));
        return false;
    }
    return true;
}

void Service::AddFormEndpoint(const std::string& path, FormHandler handler) {
    formPaths.insert(path);
    const std::size_t cap = options.maxBodyBytes;
    server.Post(path, [this, handler = std::move(handler), cap](
                          const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader) {
        if (!AcceptForm(request, response, cap))
            return;
        std::string body;
        bool tooLarge = false;
        reader([&](const char* data, std::size_t length) {
            // The body never exceeds cap, so the subtraction cannot wrap, while adding the two
            // lengths could. With cap 10 and 8 bytes held, a piece of 3 is refused as 3 > 2.
            if (length > cap - body.size()) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge) {
            response.set_header("Connection", "close");
            SendJson(response, Reply::Error(413, "The request is too large"));
            return;
        }
        auto fields = Engine::FormEncoding::Decode(body);
        if (!fields) {
            SendJson(response, Reply::Error(400, "The form could not be read"));
            return;
        }
        body = std::string();
        std::set<std::string> names;
        for (const auto& field : *fields) {
            // Find would return only the first of two fields with one name, so a repeat is refused
            // rather than half ignored.
            if (!names.insert(field.first).second) {
                SendJson(response, Reply::Error(400, "A form field is given twice"));
                return;
            }
        }
        const Form form(std::move(*fields), request.remote_addr);
        // Taken only once the form is complete, so a slow client holds a connection thread but no
        // slot.
        const WorkerSlot slot(*this);
        SendJson(response, handler(form));
    });
}

void Service::AddStreamingFormEndpoint(const std::string& path, std::string field,
                                       StreamedFieldOpener open) {
    formPaths.insert(path);
    const std::size_t cap = options.maxBodyBytes;
    server.Post(path, [field = std::move(field), open = std::move(open), cap](
                          const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader) {
        if (!AcceptForm(request, response, cap))
            return;
        // Declared before form, whose sink refers to it, and so destroyed after it. On the early
        // returns below it goes without Finish, so a consumer has to undo unfinished work in its
        // destructor.
        std::unique_ptr<StreamedField> consumer;
        FormStream form(field, [&](const Engine::FormFields& before) -> FormStream::Sink {
            // The consumer is opened with only the fields sent before the streamed one; later ones
            // reach it through Finish.
            consumer = open(Form(before, request.remote_addr));
            return [&consumer](std::string_view bytes) { return consumer->Write(bytes); };
        });
        std::size_t received = 0;
        bool tooLarge = false;
        reader([&](const char* data, std::size_t length) {
            if (length > cap - received) {
                tooLarge = true;
                return false;
            }
            received += length;
            return form.Feed(std::string_view(data, length));
        });
        if (tooLarge) {
            response.set_header("Connection", "close");
            SendJson(response, Reply::Error(413, "The request is too large"));
            return;
        }
        // Finish can find a failure of its own, so the checks come after it. A failure other than
        // these two goes on to the consumer's Finish, which gives the reply.
        if (form.Failure() == FormStream::Error::None)
            form.Finish();
        if (form.Failure() == FormStream::Error::Malformed) {
            SendJson(response, Reply::Error(400, "The form could not be read"));
            return;
        }
        if (form.Failure() == FormStream::Error::Repeated) {
            SendJson(response, Reply::Error(400, "A form field is given twice"));
            return;
        }
        const Form all(form.Fields(), request.remote_addr);
        // No consumer yet means the streamed field was never begun; one is opened now so that
        // there is something to answer through.
        if (!consumer)
            consumer = open(all);
        SendJson(response, consumer->Finish(all, form.StreamedSeen()));
    });
}

int Service::Bind() {
    // The server library listens with a queue of only a few connections, so that a burst of
    // clients would wait for the kernel's one-second retry; the queue is widened once bound.
    int listening = -1;
    // Setting this replaces the library's own socket options, so address reuse has to be switched
    // on here. The callback refers to the local listening, so an empty one takes its place before
    // Bind returns.
    server.set_socket_options([&listening](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (listening < 0)
            listening = socket;
    });
    // A failed bind gives 0 for a fixed port and a negative number for any port, so only a result
    // above 0 is a port.
    const int port = options.port == 0
                         ? server.bind_to_any_port(options.host)
                         : (server.bind_to_port(options.host, options.port) ? options.port : 0);
    if (port > 0 && listening >= 0 && ::listen(listening, SOMAXCONN) != 0)
        fmt::print(stderr, "could not widen the connection queue\n");
    server.set_socket_options([](socket_t) {});
    return port;
}

bool Service::Run() {
    // A stop that came first makes Run return true without serving.
    const bool served = stopRequested || server.listen_after_bind();
    runEnded = true;
    return served;
}

// Needs a Run that is going on or still to come, or the wait below does not end. The request is
// set before waiting: Run either sees it and ends, or starts the loop that server.stop then ends.
void Service::Stop() {
    stopRequested = true;
    // The server ignores a stop before its loop runs, so a stop that comes between Bind and
    // the loop waits for the loop to start (or for Run to see the request and return).
    while (!runEnded && !server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!runEnded)
        server.stop();
}

}  // namespace WebService
