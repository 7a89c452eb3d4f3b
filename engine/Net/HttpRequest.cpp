/*
 * Builds a request, gathers its reply from libcurl's callbacks and brings it to an end. While a
 * transfer runs, OnHeader and OnBody fill the headers, the announced length and the body; then
 * Finish, EndTimedOut or Abort sets done. The first two go on to NotifyDone, which hands the
 * request to its callback with the outcome already recorded. Abort drops the callbacks first, so
 * an aborted request ends silently.
 */
#include "engine/Net/HttpRequest.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <charconv>

#include "engine/Net/HttpClientCore.h"
#include "engine/Services/AsciiText.h"

namespace Engine {

HttpRequest::HttpRequest(HttpMethod method, std::string url)
    : method(method), url(std::move(url)) {}

// The client's map holds a plain pointer to this request, so an unfinished transfer has to be
// detached before the memory goes.
HttpRequest::~HttpRequest() {
    Abort();
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::make_shared<HttpRequest>(HttpMethod::Get, std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::Head(std::string url) {
    return std::make_shared<HttpRequest>(HttpMethod::Head, std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::PostForm(std::string url, const FormFields& fields) {
    return Post(std::move(url), FormEncoding::Encode(fields),
                "application/x-www-form-urlencoded; charset=utf-8");
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body,
                                               std::string contentType) {
    auto request = std::make_shared<HttpRequest>(HttpMethod::Post, std::move(url));
    request->requestBody = std::move(body);
    request->AddHeader("Content-Type", std::move(contentType));
    return request;
}

void HttpRequest::AddHeader(std::string name, std::string value) {
    requestHeaders.emplace_back(std::move(name), std::move(value));
}

bool HttpRequest::Succeeded() const {
    // Statuses 1 to 399 pass, so a 304 counts as success and a 404 does not. curlResult starts at
    // -1 and only Finish sets it, which is why a timed-out request fails here without a test of
    // its own.
    return done && !aborted && !tooLarge && curlResult == CURLE_OK && status > 0 && status < 400;
}

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    const std::string wanted = AsciiText::ToLower(name);
    for (auto it = responseHeaders.rbegin(); it != responseHeaders.rend(); ++it) {
        if (AsciiText::ToLower(it->first) == wanted)
            return it->second;
    }
    return std::nullopt;
}

std::optional<float> HttpRequest::Progress() const {
    if (done && Succeeded())
        return 1.0f;
    // A length of 0 would divide by zero; an empty reply reaches 1 only through the success test
    // above.
    if (!expectedBytes || *expectedBytes == 0)
        return std::nullopt;
    // 512 bytes of an announced 2048 give 0.25; the cap at 1 holds if the body outgrows the
    // announced length.
    return std::min(1.0f, static_cast<float>(static_cast<double>(body.size()) /
                                             static_cast<double>(*expectedBytes)));
}

void HttpRequest::Abort() {
    // Cleared before the early return, so that even an unsent or finished request lets go of
    // whatever its callbacks captured.
    onDone = nullptr;
    onBytes = nullptr;
    if (!sent || done)
        return;
    // The client may have gone first; then there is nothing left to detach from.
    if (auto core = client.lock())
        core->Detach(*this);
    done = true;
    aborted = true;
    error = "aborted";
}

std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    // Compares with the room left rather than adding, so the sum cannot overflow: with a cap of
    // 1000 and 900 bytes held, 100 more pass and 101 are refused. The inner min keeps the room at
    // 0 if the body is already over the cap.
    if (bytes > request.maxBodyBytes - std::min(request.maxBodyBytes, request.body.size())) {
        request.tooLarge = true;
        return 0;  // stops the transfer
    }
    request.body.append(data, bytes);
    if (request.onBytes)
        request.onBytes(request);
    return bytes;
}

std::size_t HttpRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new reply (after an interim one): its headers start afresh.
        request.responseHeaders.clear();
        request.expectedBytes.reset();
        return bytes;
    }
    const std::size_t colon = line.find(':');
    // The blank line that closes the headers has no colon; returning its full count tells libcurl
    // to carry on.
    if (colon == std::string_view::npos)
        return bytes;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    std::string name(line.substr(0, colon));
    if (AsciiText::ToLower(name) == "content-length") {
        std::uint64_t length = 0;
        auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value must be a number that fits 64 bits; "12, 12" or an overflowing one does
        // not set the length.
        if (problem == std::errc() && end == value.data() + value.size())
            request.expectedBytes = length;
    }
    request.responseHeaders.emplace_back(std::move(name), std::string(value));
    return bytes;
}

void HttpRequest::Finish(int curlCode) {
    curlResult = curlCode;
    long code = 0;
    curl_easy_getinfo(easy->handle, CURLINFO_RESPONSE_CODE, &code);
    status = code;
    // An announced length over the cap stops the transfer before any body byte.
    if (curlCode == CURLE_FILESIZE_EXCEEDED)
        tooLarge = true;
    // Tested before the curl code, because a transfer stopped by OnBody comes back as a general
    // write error that would hide the real reason.
    if (tooLarge) {
        error = fmt::format("the reply body is larger than {} bytes", maxBodyBytes);
    } else if (curlCode != CURLE_OK) {
        error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    }
    done = true;
    NotifyDone();
}

void HttpRequest::EndTimedOut() {
    timedOut = true;
    error = "timed out";
    done = true;
    NotifyDone();
}

void HttpRequest::NotifyDone() {
    // The callback may drop the last other reference to this request.
    auto keep = shared_from_this();
    // Moved to a local so that whatever it captured, even a reference to this request, is released
    // on return. It is declared after keep and so destroyed before it, which keeps the request
    // alive throughout.
    auto callback = std::move(onDone);
    onDone = nullptr;
    onBytes = nullptr;
    if (callback)
        callback(*this);
}

}  // namespace Engine
