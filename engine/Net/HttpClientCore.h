#pragma once

#include <curl/curl.h>

#include <map>

#include "engine/Net/HttpRequest.h"

namespace Engine {

// One libcurl easy handle and the request headers it points at.
struct HttpRequest::Easy {
    Easy() : handle(curl_easy_init()) {}
    ~Easy() {
        if (handle != nullptr)
            curl_easy_cleanup(handle);
        if (headers != nullptr)
            curl_slist_free_all(headers);
    }
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;
    CURL* handle;
    curl_slist* headers = nullptr;
};

// The multi handle and the requests in flight on it; requests hold it weakly so that either
// side may go first.
struct HttpClientCore {
    HttpClientCore();
    ~HttpClientCore();
    HttpClientCore(const HttpClientCore&) = delete;
    HttpClientCore& operator=(const HttpClientCore&) = delete;

    void Detach(HttpRequest& request);

    CURLM* multi = nullptr;
    // Not owning: a request leaves this map before it goes away.
    std::map<CURL*, HttpRequest*> active;
};

}  // namespace Engine
