/*
 * Turns a fetch into an HttpRequest on the runtime's client and copies its progress and outcome
 * into a FetchOperation. Fetch returns without waiting; the two callbacks fill the operation in
 * later, while the client polls.
 */
#include "engine/Net/HttpWebFetch.h"

#include "engine/Core/Runtime.h"
#include "engine/Net/HttpClient.h"
#include "engine/Services/AsciiText.h"

namespace Engine {

std::shared_ptr<FetchOperation> HttpWebFetch::Fetch(const FetchRequest& fetch) {
    auto operation = std::make_shared<FetchOperation>();
    auto request = fetch.method == FetchMethod::Head ? HttpRequest::Head(fetch.url)
                                                     : HttpRequest::Get(fetch.url);
    request->SetMaxBodyBytes(fetch.maxBytes);
    request->SetTimeout(fetch.timeoutSeconds);
    request->OnBytes([operation](HttpRequest& r) {
        operation->bytesReceived = r.BytesReceived();
        operation->progress = r.Progress().value_or(0.0f);
    });
    // The callback holds the request until it ends; the operation is what the reader keeps.
    request->OnDone([operation, request](HttpRequest& r) {
        operation->status = r.Status();
        // Lower-case names let a reader look headers up in one spelling; of repeated names the
        // last value stays.
        for (const auto& [name, value] : r.ResponseHeaders())
            operation->headers[AsciiText::ToLower(name)] = value;
        operation->body.assign(r.Body().begin(), r.Body().end());
        operation->bytesReceived = r.BytesReceived();
        // Narrower than Succeeded, which accepts a 304; here that ends in the last branch.
        if (r.Succeeded() && r.Status() >= 200 && r.Status() < 300) {
            operation->progress = 1.0f;
            operation->isDone = true;
        } else if (r.TimedOut()) {
            // Comes before the error test, since a timed-out request has an error text too.
            operation->Fail(r.Status(), "Request Timed Out");
        } else if (!r.Error().empty()) {
            operation->Fail(r.Status(), r.Error());
        } else {
            operation->Fail(r.Status(), "HTTP status " + std::to_string(r.Status()));
        }
    });
    // Request and callback hold each other until NotifyDone empties the callback.
    Runtime::Current().Http().Send(request);
    return operation;
}

}  // namespace Engine
