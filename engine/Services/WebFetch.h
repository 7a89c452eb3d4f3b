#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class FetchMethod { Get, Head };

struct FetchRequest {
    std::string url;
    FetchMethod method = FetchMethod::Get;
    float timeoutSeconds = 10.0f;  // 0: none
    // A reply body longer than this fails the request instead of being received.
    std::size_t maxBytes = std::size_t{256} * 1024 * 1024;
};

// One request in flight. The transport updates it on the main thread (once per frame)
// until isDone; readers poll it.
struct FetchOperation {
    bool isDone = false;
    long status = 0;    // the HTTP status; 0 when no reply arrived
    std::string error;  // empty exactly when the request succeeded (a 2xx reply)
    std::vector<std::uint8_t> body;
    std::map<std::string, std::string> headers;  // names in lower case
    float progress = 0.0f;                       // 0..1
    std::uint64_t bytesReceived = 0;

    bool Succeeded() const { return isDone && error.empty(); }
    std::optional<std::string> Header(std::string_view name) const;
    // The "Content-Length" header when it reads as a whole number, else -1.
    std::int64_t ContentLength() const;
    void Fail(long replyStatus, std::string text);
};

// Fetches an address: the one call the game's downloads (content manifest, bundles,
// pictures) need of the HTTP client.
class WebFetch {
public:
    virtual ~WebFetch() = default;
    virtual std::shared_ptr<FetchOperation> Fetch(const FetchRequest& request) = 0;

    // The transport in use; until one is installed, every request fails with
    // "web requests are not available".
    static std::shared_ptr<WebFetch> Current();
    // nullptr goes back to the unavailable transport.
    static void Use(std::shared_ptr<WebFetch> transport);
};

// The transport of a build without an HTTP client.
class UnavailableWebFetch : public WebFetch {
public:
    static constexpr std::string_view Message = "web requests are not available";
    std::shared_ptr<FetchOperation> Fetch(const FetchRequest& request) override;
};

}  // namespace Engine
