#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Net/FormEncoding.h"

namespace Engine {

class HttpClient;
struct HttpClientCore;

enum class HttpMethod { Get, Post, Head };

// One HTTP exchange, sent through an HttpClient and finished by its Poll. Its reply (status,
// headers, body) is buffered whole in memory up to a cap. Dropping the last reference to a
// request that is still in flight aborts it.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    static constexpr std::size_t DefaultMaxBodyBytes = std::size_t{64} * 1024 * 1024;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    HttpRequest(HttpMethod method, std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    static std::shared_ptr<HttpRequest> Get(std::string url);
    static std::shared_ptr<HttpRequest> Head(std::string url);
    // A form post: the fields URL-encoded (UTF-8) in the order given.
    static std::shared_ptr<HttpRequest> PostForm(std::string url, const FormFields& fields);
    static std::shared_ptr<HttpRequest> Post(std::string url, std::string body,
                                             std::string contentType);

    // Settings, before the request is sent.
    void SetMaxBodyBytes(std::size_t bytes) { maxBodyBytes = bytes; }
    // Ends the request unanswered once this many seconds of the poll clock (the game clock
    // for the runtime's client) have passed since it was sent; 0: never.
    void SetTimeout(float seconds) { timeoutSeconds = seconds; }
    // Called once when the request ends (with a reply, a failure or the time-out), from the
    // client's Poll; not when it is aborted.
    void OnDone(std::function<void(HttpRequest&)> callback) { onDone = std::move(callback); }
    // Called from Poll as body bytes arrive.
    void OnBytes(std::function<void(HttpRequest&)> callback) { onBytes = std::move(callback); }
    void AddHeader(std::string name, std::string value);

    HttpMethod Method() const { return method; }
    const std::string& Url() const { return url; }
    bool IsSent() const { return sent; }
    bool IsDone() const { return done; }
    bool IsAborted() const { return aborted; }

    // The request completed, a reply arrived with a status below 400, and its body came
    // whole and within the cap.
    bool Succeeded() const;
    // The reply's HTTP status; 0 when no reply arrived.
    long Status() const { return status; }
    const std::string& Body() const { return body; }
    const Headers& ResponseHeaders() const { return responseHeaders; }
    // The last response header of that name, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
    // Why the transfer failed (connection, broken body, cap, abort); empty when it did not.
    const std::string& Error() const { return error; }
    bool BodyTooLarge() const { return tooLarge; }
    bool TimedOut() const { return timedOut; }

    // Body bytes received so far and the reply's announced length (when it gave one).
    std::uint64_t BytesReceived() const { return body.size(); }
    std::optional<std::uint64_t> ExpectedBytes() const { return expectedBytes; }
    // 0..1 of the announced length; nullopt while the length is unknown.
    std::optional<float> Progress() const;

    // Stops the transfer; the request ends without a reply. No effect once it is done.
    void Abort();

private:
    friend class HttpClient;
    friend struct HttpClientCore;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    void Finish(int curlCode);
    void EndTimedOut();
    void NotifyDone();

    HttpMethod method;
    std::string url;
    std::string requestBody;
    Headers requestHeaders;
    std::size_t maxBodyBytes = DefaultMaxBodyBytes;
    float timeoutSeconds = 0;
    double sentAt = 0;
    std::function<void(HttpRequest&)> onDone;
    std::function<void(HttpRequest&)> onBytes;

    struct Easy;
    std::unique_ptr<Easy> easy;
    std::weak_ptr<HttpClientCore> client;
    bool sent = false;
    bool done = false;
    bool aborted = false;
    bool tooLarge = false;
    bool timedOut = false;
    int curlResult = -1;
    long status = 0;
    std::string body;
    Headers responseHeaders;
    std::optional<std::uint64_t> expectedBytes;
    std::string error;
};

}  // namespace Engine
