/*
 * Runs HTTP requests side by side on one libcurl multi handle, without a thread of its own. Send
 * configures a request and adds it to the active map; after that, transfers move on only when Poll
 * or WaitAndPoll is called, and those calls also detect completion and timeouts. The map and the
 * multi handle must stay in step, so a request leaves both before its callback runs.
 */
#include "engine/Net/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Net/HttpClientCore.h"
#include "engine/Services/Device.h"

namespace Engine {

namespace {

void InitialiseCurlOnce() {
    static std::once_flag once;
    // Lets one thread run the global set-up while others wait. If it throws, the flag stays unset
    // and the next client tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not be initialised");
    });
}

}  // namespace

HttpClientCore::HttpClientCore() {
    InitialiseCurlOnce();
    multi = curl_multi_init();
    if (multi == nullptr)
        throw std::runtime_error("libcurl could not make a multi handle");
}

HttpClientCore::~HttpClientCore() {
    std::vector<std::shared_ptr<HttpRequest>> open;
    for (auto& [handle, request] : active) {
        curl_multi_remove_handle(multi, handle);
        // Holds a share in the request so that it outlives the callbacks below, even if one of
        // them drops the last other reference.
        open.push_back(request->shared_from_this());
    }
    active.clear();
    for (const auto& request : open) {
        request->error = "the HTTP client closed";
        request->done = true;
        request->NotifyDone();
    }
    // Comes last, after the easy handles have been taken out of the multi handle.
    curl_multi_cleanup(multi);
}

void HttpClientCore::Detach(HttpRequest& request) {
    // The erase count tells whether the request was still active, so a second call, or one for a
    // request that was never sent, does nothing.
    if (request.easy && active.erase(request.easy->handle) > 0)
        curl_multi_remove_handle(multi, request.easy->handle);
}

HttpClient::HttpClient() : core(std::make_shared<HttpClientCore>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::Send(const std::shared_ptr<HttpRequest>& request) {
    // A request object can be sent once; sending it again is ignored, even after it has finished.
    if (!request || request->sent)
        return;
    request->sent = true;
    request->easy = std::make_unique<HttpRequest::Easy>();
    CURL* handle = request->easy->handle;
    if (handle == nullptr) {
        request->done = true;
        request->error = "libcurl could not make a request";
        return;
    }
    HttpRequest& r = *request;
    curl_easy_setopt(handle, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed, so the caller gets the 3xx response itself.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // A local string is enough here, as libcurl copies the agent text.
    const std::string agent = "Tavrin/" + Device::AppVersion();
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
    switch (r.method) {
        case HttpMethod::Get:
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Head:
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::Post:
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            // libcurl does not copy these bytes, so requestBody must stay unchanged until the
            // transfer ends.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, r.requestBody.data());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(r.requestBody.size()));
            break;
    }
    // An entry with no value removes the header: libcurl then sends a large POST body without
    // first waiting for a "100 Continue".
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : r.requestHeaders)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // Kept with the request because libcurl reads the list during the transfer.
    r.easy->headers = headers;
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);

    if (curl_multi_add_handle(core->multi, handle) != CURLM_OK) {
        r.done = true;
        r.error = "libcurl could not start the request";
        return;
    }
    core->active.emplace(handle, &r);
    r.client = core;
    // Uses the caller's time from the last Poll, so the timeout is measured on the same clock that
    // Poll is given.
    r.sentAt = lastPoll;
}

void HttpClient::Poll(double now) {
    lastPoll = now;
    if (core->active.empty())
        return;
    int running = 0;
    curl_multi_perform(core->multi, &running);
    std::vector<std::shared_ptr<HttpRequest>> finished;
    std::vector<int> results;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(core->multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        auto found = core->active.find(message->easy_handle);
        if (found == core->active.end())
            continue;
        finished.push_back(found->second->shared_from_this());
        // Copied before the handle is removed, because the message is no longer valid after that.
        results.push_back(message->data.result);
        core->active.erase(found);
        curl_multi_remove_handle(core->multi, message->easy_handle);
    }
    std::vector<std::shared_ptr<HttpRequest>> expired;
    for (const auto& [handle, request] : core->active) {
        // A timeout of 0 means no limit. With 30 seconds and sentAt 100, the first Poll at 130 or
        // later ends the request. Those that finished in this same call have already left the map.
        if (request->timeoutSeconds > 0 &&
            now - request->sentAt >= static_cast<double>(request->timeoutSeconds))
            expired.push_back(request->shared_from_this());
    }
    // Callbacks run once the client's own lists are settled: they may send or drop requests.
    for (std::size_t i = 0; i < finished.size(); ++i)
        finished[i]->Finish(results[i]);
    for (const auto& request : expired) {
        core->Detach(*request);
        request->EndTimedOut();
    }
}

void HttpClient::WaitAndPoll(int timeoutMs) {
    // Returns early when there is network activity. With nothing in flight the wait is skipped, so
    // a caller's loop needs its own pause.
    if (!core->active.empty())
        curl_multi_poll(core->multi, nullptr, 0, timeoutMs, nullptr);
    Poll(
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::size_t HttpClient::InFlight() const {
    return core->active.size();
}

}  // namespace Engine
